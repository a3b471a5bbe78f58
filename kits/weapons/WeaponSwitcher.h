#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

namespace kits::weapons {

// A weapon the switcher can take out and put away.
class SwitchableWeapon {
public:
    virtual ~SwitchableWeapon() = default;
    // Taken out: it may fire from `readyAt` (game time) on.
    virtual void OnWeaponSelected(float readyAt) = 0;
    // About to be put away: a reload, a pull or a burst in progress ends here.
    virtual void OnWeaponDeselected() = 0;
};

// Told which weapon is in the player's hands after every switch (the player's health, sights and
// effects follow the selected weapon).
class WeaponSelectionListener {
public:
    virtual ~WeaponSelectionListener() = default;
    virtual void OnWeaponSelected(engine::GameObject* weapon, int number) = 0;
};

// Holds the player's weapons in `weaponOrder` and keeps exactly one of them out. Selecting puts the
// current one away, takes the new one out after `switchTime`, and tells the listeners on the
// player's object and its children.
class WeaponSwitcher : public engine::Behaviour {
    CONVOY_COMPONENT(WeaponSwitcher, engine::Behaviour)
public:
    std::vector<engine::Ref<engine::GameObject>> weaponOrder;
    int firstWeapon = 0;
    float switchTime = 0.35f; // seconds from taking a weapon out to its first shot
    engine::Ref<engine::GameObject> playerObj; // where the listeners are; this object when unset

    int currentWeapon() const { return current_; }
    engine::GameObject* currentWeaponObject() const;
    int previousWeapon() const { return previous_; }
    int weaponCount() const { return static_cast<int>(weaponOrder.size()); }

    // Switches to weapon `number`; an unknown number is logged and changes nothing. Selecting the
    // weapon already out does nothing.
    bool SelectWeapon(int number);
    // Back to the weapon that was out before this one.
    bool SelectPreviousWeapon() { return SelectWeapon(previous_); }

    void Start() override;

    static void Reflect(engine::TypeBuilder<WeaponSwitcher>& t);

private:
    int current_ = -1;
    int previous_ = 0;
};

} // namespace kits::weapons
