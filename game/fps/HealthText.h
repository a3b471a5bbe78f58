#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Text;
}

namespace game {

class LevelsUIManager;

// The on-foot player's health display: it passes the health the player writes into `healthGui` on
// to the HUD health bar as a share of the level's starting health, whenever it changes.
class HealthText : public engine::Behaviour {
    CONVOY_COMPONENT(HealthText, engine::Behaviour)
public:
    float healthGui = 0.0f;
    float oldHealthGui = -512.0f;
    engine::Color textColor = engine::Color::White();
    float fontScale = 0.032f;
    bool showNegativeHP = true;
    engine::Ref<LevelsUIManager> m_levelUIManager;
    float totalHealth = 0.0f;
    // A text beside the bar; it is cleared, the bar alone shows the health.
    engine::Ref<engine::Text> text;

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<HealthText>& t);
};

} // namespace game
