/*
 * Polls the player's current weapon every frame and mirrors it onto the HUD. The panel follows
 * whether a real weapon is out, and the name and CountOf's text are compared with what is already
 * shown, so the labels are set only on a change.
 */
#include "game/weapons/AmmoCounter.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Text.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "game/weapons/PlayerWeapons.h"

#include <algorithm>
#include <cctype>

namespace game {

CONVOY_REGISTER(AmmoCounter)

void AmmoCounter::Reflect(engine::TypeBuilder<AmmoCounter>& t) {
    t.Field("nameText", &AmmoCounter::nameText);
    t.Field("countText", &AmmoCounter::countText);
    t.Field("panel", &AmmoCounter::panel);
    t.Field("m_weapons", &AmmoCounter::m_weapons);
}

// Reloading wins over the numbers. Counts below zero read as 0, so 5 in the clip with -1 in
// reserve gives "5 | 0".
std::string AmmoCounter::CountOf(const ArmouredWeaponBehaviour& weapon) {
    if (weapon.reloading) return "RELOADING";
    // A weapon without a clip (the grenade) counts what is left to throw.
    if (!weapon.doReload) return std::to_string(std::max(0, weapon.ammo));
    return std::to_string(std::max(0, weapon.bulletsLeft)) + " | " + std::to_string(std::max(0, weapon.ammo));
}

void AmmoCounter::Update() {
    if (!m_weapons) m_weapons = engine::FindObjectOfType<PlayerWeapons>();
    const PlayerWeapons* weapons = m_weapons;
    const ArmouredWeaponBehaviour* weapon = weapons ? weapons->current() : nullptr;
    const bool armed = weapon && !weapon->unarmed;
    if (engine::GameObject* p = panel; p && p->activeSelf() != armed) p->SetActive(armed);
    if (!armed) return;
    std::string name = weapon->gameObject().name();
    // The lambda takes unsigned char because toupper is undefined for negative char values, which
    // non-ASCII names can hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    if (engine::Text* t = nameText; t && t->text != name) t->SetText(name);
    std::string count = CountOf(*weapon);
    if (engine::Text* t = countText; t && t->text != count) t->SetText(count);
}

} // namespace game
