/*
 * Removes objects from the world after a delay: BodyRemover checks the time itself every frame
 * while enabled, and WeaponPickup hands its delay to the engine's Destroy.
 */
#include "kits/fps/BodyRemoval.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/serialize/Fields.h"

namespace kits::fps {

CONVOY_REGISTER(BodyRemover)
CONVOY_REGISTER(WeaponPickup)

void BodyRemover::Reflect(engine::TypeBuilder<BodyRemover>& t) {
    t.Field("bodyStayTime", &BodyRemover::bodyStayTime);
}

// Enabling again restarts the full wait. With the default of 15 seconds, a body enabled at 100
// goes at 115.
void BodyRemover::OnEnable() { enabledAt_ = engine::Time::Now(); }

// The stay time counts from when it was switched on, whenever it was set.
void BodyRemover::Update() {
    if (engine::Time::Now() >= enabledAt_ + bodyStayTime) engine::Destroy(&gameObject());
}

void WeaponPickup::Reflect(engine::TypeBuilder<WeaponPickup>& t) {
    t.Field("weaponNumber", &WeaponPickup::weaponNumber);
    t.Operation("RemoveAfter", &WeaponPickup::RemoveAfter);
}

void WeaponPickup::RemoveAfter(float seconds) {
    // The guard matters because a delay of zero means "keep" here, not "remove now".
    if (seconds > 0) engine::Destroy(&gameObject(), seconds);
}

} // namespace kits::fps
