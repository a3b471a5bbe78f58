/*
 * Eases the weapon's dip and its view-turn offset back to zero by the same fraction per frame.
 */
#include "kits/fps/WeaponPivot.h"

#include "engine/core/Time.h"
#include "engine/serialize/Fields.h"

namespace kits::fps {

CONVOY_REGISTER(WeaponPivot)

void WeaponPivot::Reflect(engine::TypeBuilder<WeaponPivot>& t) {
    using W = WeaponPivot;
    t.Field("deadzoneZooming", &W::deadzoneZooming);
    t.Field("jumpDip", &W::jumpDip);
    t.Field("landDip", &W::landDip);
    t.Field("dipRecovery", &W::dipRecovery);
    t.Field("viewSwayScale", &W::viewSwayScale);
}

void WeaponPivot::Update() {
    // At 6 and a 0.1 s frame this is 0.6; the clamp stops longer frames overshooting zero.
    const float settle = engine::Mathf::Clamp01(dipRecovery * engine::Time::DeltaTime());
    dip_ -= dip_ * settle;
    viewTarget_ -= viewTarget_ * settle;
}

} // namespace kits::fps
