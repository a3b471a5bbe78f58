#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class Text;
}

namespace game {

class ArmouredWeaponBehaviour;
class PlayerWeapons;

// The HUD's readout of the weapon in the on-foot player's hands: its name over the rounds in it and
// the rounds in reserve, "RELOADING" while it reloads. With empty hands the panel is hidden.
class AmmoCounter : public engine::Behaviour {
    CONVOY_COMPONENT(AmmoCounter, engine::Behaviour)
public:
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> countText;
    engine::Ref<engine::GameObject> panel; // shown while a weapon is out
    engine::Ref<PlayerWeapons> m_weapons;  // found in the scene when unset

    // What the counter reads for a weapon: "12 | 48", or "RELOADING".
    static std::string CountOf(const ArmouredWeaponBehaviour& weapon);

    void Update() override;

    static void Reflect(engine::TypeBuilder<AmmoCounter>& t);
};

} // namespace game
