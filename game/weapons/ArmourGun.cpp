/*
 * Aims a mounted gun from the look input each frame and, while its fire flag is set, keeps asking
 * the weapon on the same object to fire. A shot the weapon really made is followed by a ray along
 * the mount's forward axis that damages what it finds.
 */
#include "game/weapons/ArmourGun.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/serialize/Fields.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "kits/touch/TouchControls.h"

#include <algorithm>
#include <cmath>

namespace game {

CONVOY_REGISTER(ArmourGun)

void ArmourGun::Reflect(engine::TypeBuilder<ArmourGun>& t) {
    t.Field("frame_rate", &ArmourGun::frame_rate);
    t.Field("shoot", &ArmourGun::shoot);
    t.Field("minXRot", &ArmourGun::minXRot);
    t.Field("maxXRot", &ArmourGun::maxXRot);
    t.Field("minYRot", &ArmourGun::minYRot);
    t.Field("maxYRot", &ArmourGun::maxYRot);
    t.Field("player", &ArmourGun::player);
    t.Field("bullet", &ArmourGun::bullet);
    t.Field("point", &ArmourGun::point);
    t.Field("muzzleEffect", &ArmourGun::muzzleEffect);
    t.Field("speed", &ArmourGun::speed);
    t.Operation("Shoot", &ArmourGun::Shoot);
}

// Wrapping comes first so that limits around zero work: 350 becomes -10, which fits -45 to 25,
// whereas clamping 350 directly would give 25. The caller must keep min no greater than max.
float ArmourGun::ClampAngle(float angle, float min, float max) {
    float a = std::fmod(angle, 360.0f);
    if (a < -180) a += 360;
    if (a > 180) a -= 360;
    return std::clamp(a, min, max);
}

void ArmourGun::Shoot(bool value) {
    shoot = value;
    StartSequence(waitForReShoot());
}

engine::Sequence ArmourGun::waitForReShoot() {
    while (shoot) {
        if (auto* weapon = GetComponent<ArmouredWeaponBehaviour>()) {
            // Fire reports nothing and may refuse, for an empty clip or a shot not yet due, so a
            // change in the shot tally is the sign that one went off.
            const int before = weapon->tally().shots;
            weapon->Fire();
            // Damage goes with shots, so the rate of fire (not the frame rate) sets it.
            if (weapon->tally().shots != before) HitLineOfFire();
        }
        co_await engine::WaitSeconds(frame_rate);
    }
}

void ArmourGun::HitLineOfFire() {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(transform().position(), transform().forward(), hit, LineOfFireRange,
                                  engine::LayerMask::DefaultRaycastLayers(), engine::QueryTriggerInteraction::Ignore))
        return;
    // The component is looked for on the collider's own object first, then on the object of the
    // hit's transform.
    engine::GameObject* struck = hit.collider ? &hit.collider->gameObject() : nullptr;
    auto* robber = struck ? struck->GetComponent<EnemyVehicleCharacterDamage>() : nullptr;
    if (!robber && hit.transform) robber = hit.transform->GetComponent<EnemyVehicleCharacterDamage>();
    if (robber)
        robber->ApplyDamage(ShotDamage, transform().forward(), transform().position(), &transform(), true, false,
                            nullptr, 0);
}

void ArmourGun::Update() {
    using Touch = kits::touch::TouchControls;
    const engine::Vector3 angles = transform().localEulerAngles();
    // The X limits bound the turn, which is the y angle, and the Y limits bound the tilt, which is
    // the x angle.
    const float turn = ClampAngle(angles.y + Touch::GetAxisRaw("Mouse X"), minXRot, maxXRot);
    const float tilt = ClampAngle(angles.x - Touch::GetAxisRaw("Mouse Y"), minYRot, maxYRot);
    transform().SetLocalEulerAngles({tilt, turn, angles.z});
}

} // namespace game
