#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/missions/HudWeaponTarget.h"
#include "kits/weapons/WeaponSwitcher.h"

namespace game {

class ArmouredGunController;
class ArmouredInputControl;
class ArmouredRigidbody;
class ArmouredWeaponBehaviour;

// The on-foot player's arsenal: it hands the HUD's weapon buttons to the weapon switcher, points
// the player's health, movement and sights at the weapon in hand after every switch, and gives that
// weapon the player's trigger, reload, melee and posture every frame.
class PlayerWeapons : public engine::Behaviour,
                      public HudWeaponTarget,
                      public kits::weapons::WeaponSelectionListener {
    CONVOY_COMPONENT(PlayerWeapons, engine::Behaviour)
public:
    engine::Ref<kits::weapons::WeaponSwitcher> m_switcher;
    engine::Ref<ArmouredGunController> m_player;
    engine::Ref<ArmouredInputControl> m_input;
    engine::Ref<ArmouredRigidbody> m_walker;
    int grenadeWeapon = 7; // the grenade's place in the switcher's order (0: empty hands, 1-6: the guns)

    ArmouredWeaponBehaviour* current() const;

    // HudWeaponTarget
    void SelectWeapon(int weaponNo) override;
    engine::Component* PrepareRocket(int index) override;
    int LauncherWeapon() const override;
    void SetCrouchHold(bool hold) override;
    // WeaponSelectionListener
    void OnWeaponSelected(engine::GameObject* weapon, int number) override;

    void Awake() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<PlayerWeapons>& t);

private:
    void SelectByKeys();
    bool grenadeHeld_ = false;
};

} // namespace game
