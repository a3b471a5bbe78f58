/*
 * Offers a box's rounds to one fitting weapon on the player and removes the box once some are
 * taken. Each refusal in PickUpItem returns before the log, the sound and the Destroy call, so the
 * box stays as it was.
 */
#include "kits/weapons/AmmoPickup.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "kits/weapons/Sound.h"

namespace kits::weapons {

CONVOY_REGISTER(AmmoPickup)

void AmmoPickup::Reflect(engine::TypeBuilder<AmmoPickup>& t) {
    t.Field("weaponNumber", &AmmoPickup::weaponNumber);
    t.Field("amount", &AmmoPickup::amount);
    t.Field("pickupSound", &AmmoPickup::pickupSound);
    t.Field("pickupVolume", &AmmoPickup::pickupVolume);
    t.Operation("PickUpItem", &AmmoPickup::PickUpItem);
}

void AmmoPickup::Awake() { gameObject().SetTag("Usable"); }

bool AmmoPickup::PickUpItem(engine::GameObject* player) {
    if (!player || amount <= 0) return false;
    AmmoReceiver* taker = nullptr;
    // Weapons not in hand are inactive, so look at them too.
    for (AmmoReceiver* r : player->GetComponentsInChildren<AmmoReceiver>(true)) {
        // The search ends at the first weapon that fits; if that one is full, no other is tried.
        bool fits = weaponNumber < 0 ? r->ammoWeaponSelected() : r->ammoWeaponNumber() == weaponNumber;
        if (fits) {
            taker = r;
            break;
        }
    }
    if (!taker) return false;
    // The weapon may take fewer than offered: with 60 offered and 20 taken, the log says 20 and
    // the whole box still goes.
    int took = taker->TakeAmmo(amount);
    if (took <= 0) return false;
    engine::EventLog::Write("picked up " + std::to_string(took) + " rounds for weapon " +
                            std::to_string(taker->ammoWeaponNumber()));
    PlayClipAt(pickupSound, transform().position(), pickupVolume, 1.0f);
    engine::Engine::Current().Destroy(&gameObject());
    return true;
}

} // namespace kits::weapons
