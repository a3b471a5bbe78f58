/*
 * Takes one weapon of an ordered list out at a time by switching game objects on and off. A
 * selection runs in a fixed order: the old weapon hears that it is deselected and goes inactive,
 * the index moves, the new one goes active and gets its ready time, then the listeners are told.
 * The start-up step hides the other weapons and goes through the same selection, so the first
 * weapon is announced like a later one.
 */
#include "kits/weapons/WeaponSwitcher.h"

#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/serialize/Fields.h"

#include <string>

namespace kits::weapons {

CONVOY_REGISTER(WeaponSwitcher)

void WeaponSwitcher::Reflect(engine::TypeBuilder<WeaponSwitcher>& t) {
    t.Field("weaponOrder", &WeaponSwitcher::weaponOrder);
    t.Field("firstWeapon", &WeaponSwitcher::firstWeapon);
    t.Field("switchTime", &WeaponSwitcher::switchTime);
    t.Field("playerObj", &WeaponSwitcher::playerObj);
    t.Operation("SelectWeapon", &WeaponSwitcher::SelectWeapon);
    t.Operation("SelectPreviousWeapon", &WeaponSwitcher::SelectPreviousWeapon);
}

engine::GameObject* WeaponSwitcher::currentWeaponObject() const {
    if (current_ < 0 || current_ >= weaponCount()) return nullptr;
    return weaponOrder[static_cast<size_t>(current_)].get();
}

void WeaponSwitcher::Start() {
    // Only the first weapon starts out.
    for (int i = 0; i < weaponCount(); ++i)
        if (engine::GameObject* w = weaponOrder[static_cast<size_t>(i)].get(); w && i != firstWeapon)
            w->SetActive(false);
    if (current_ < 0) SelectWeapon(firstWeapon);
}

bool WeaponSwitcher::SelectWeapon(int number) {
    if (number < 0 || number >= weaponCount() || !weaponOrder[static_cast<size_t>(number)]) {
        engine::Log::Warning("WeaponSwitcher: no weapon ", number, " (", weaponCount(), " in the order)");
        return false;
    }
    if (number == current_) return true;
    // On the first selection nothing is out, so this is skipped and previous_ keeps its 0. Later,
    // going from 0 to 2 stores 0, so selecting the previous weapon twice ends at 2 again.
    if (engine::GameObject* old = currentWeaponObject()) {
        for (SwitchableWeapon* w : old->GetComponents<SwitchableWeapon>())
            w->OnWeaponDeselected();
        old->SetActive(false);
        previous_ = current_;
    }
    current_ = number;
    engine::GameObject* now = weaponOrder[static_cast<size_t>(number)].get();
    now->SetActive(true);
    // With the default 0.35, a weapon taken out at 10.0 may fire from 10.35.
    float readyAt = engine::Time::Now() + switchTime;
    for (SwitchableWeapon* w : now->GetComponents<SwitchableWeapon>())
        w->OnWeaponSelected(readyAt);
    engine::GameObject* player = playerObj ? playerObj.get() : &gameObject();
    for (WeaponSelectionListener* l : player->GetComponentsInChildren<WeaponSelectionListener>(true))
        l->OnWeaponSelected(now, number);
    engine::EventLog::Write("weapon " + std::to_string(number) + " " + now->name() + " out");
    return true;
}

} // namespace kits::weapons
