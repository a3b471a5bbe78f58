/*
 * Watches a health value that other code writes and forwards it to the level's HUD only when it
 * differs from the last one sent. Start looks up the HUD and the level's full health, which Update
 * then passes along with each change.
 */
#include "game/fps/HealthText.h"

#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Text.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"

#include <cmath>
#include <string>

namespace game {

CONVOY_REGISTER(HealthText)

void HealthText::Reflect(engine::TypeBuilder<HealthText>& t) {
    t.Field("textColor", &HealthText::textColor);
    t.Field("fontScale", &HealthText::fontScale);
    t.Field("showNegativeHP", &HealthText::showNegativeHP);
    t.Field("totalHealth", &HealthText::totalHealth);
    t.Field("text", &HealthText::text);
}

void HealthText::Start() {
    if (engine::Text* t = text) t->color = textColor;
    // A starting value unlike ordinary health makes the first Update send the bar its initial
    // state.
    oldHealthGui = -512.0f;
    m_levelUIManager = LevelsUIManager::instance;
    GameController* gc = GameController::instance;
    LevelsController* levels = gc ? gc->m_levelController.get() : nullptr;
    float health = 0.0f;
    // If the lookup fails, totalHealth keeps its reflected value.
    if (levels && levels->LevelHealthOf(levels->currentLevel, health)) totalHealth = health;
}

void HealthText::Update() {
    if (healthGui == oldHealthGui) return;
    if (engine::Text* t = text) t->SetText("");
    const float shown = !showNegativeHP && healthGui < 0.0f ? 0.0f : healthGui;
    if (LevelsUIManager* ui = m_levelUIManager) ui->SetHealth(shown, totalHealth);
    // The current health is truncated but the total is rounded, so 49.9 of 99.9 logs as 49 of 100.
    engine::EventLog::Write("health " + std::to_string(static_cast<int>(shown)) + " of " +
                            std::to_string(static_cast<int>(std::nearbyint(totalHealth))));
    oldHealthGui = healthGui;
}

} // namespace game
