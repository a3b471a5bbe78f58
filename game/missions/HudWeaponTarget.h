#pragma once

namespace engine {
class Component;
}

namespace game {

// What the HUD's weapon and crouch buttons drive on the on-foot player: its weapon switcher and its
// input. The first-person player implements it on one of its components; the HUD finds it through
// the first-person camera (or in the scene) and, for crouching, among the current player's children.
class HudWeaponTarget {
public:
    virtual ~HudWeaponTarget() = default;
    // `weaponNo` becomes the switcher's first weapon and the switcher starts selecting it.
    virtual void SelectWeapon(int weaponNo) = 0;
    // Hands over the weapon at `index` of the switcher's weapon order as the rocket launcher: its
    // rocket is shown, and once its target is down the weapon in hand before comes back. Returns its
    // rocket configuration, none when the order has no such weapon.
    virtual engine::Component* PrepareRocket(int index) = 0;
    // Where the launcher sits in the switcher's weapon order; -1 when the order has none.
    virtual int LauncherWeapon() const { return -1; }
    // The crouch-hold flag of the player's input.
    virtual void SetCrouchHold(bool hold) = 0;
};

} // namespace game
