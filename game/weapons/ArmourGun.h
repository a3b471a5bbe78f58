#pragma once

#include "engine/core/Component.h"

namespace game {

// The armoured van's mounted gun: it turns and tilts with the look input within its limits, and
// while its fire control is held it fires the weapon on the same mount. Each shot that leaves the
// barrel hits the robber in its line of fire.
class ArmourGun : public engine::Behaviour {
    CONVOY_COMPONENT(ArmourGun, engine::Behaviour)
public:
    static constexpr float LineOfFireRange = 100.0f;
    static constexpr float ShotDamage = 100.0f;

    float frame_rate = 0.1f; // seconds between attempts while firing
    bool shoot = false;
    float minXRot = -360, maxXRot = 360; // turn about the vertical axis, degrees
    float minYRot = -45, maxYRot = 25;   // tilt, degrees
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> bullet;
    engine::Ref<engine::Transform> point;
    engine::Ref<engine::GameObject> muzzleEffect;
    float speed = 0;

    void Shoot(bool value);
    // The angle wrapped to (-180, 180] and held within [min, max].
    static float ClampAngle(float angle, float min, float max);

    void Update() override;

    static void Reflect(engine::TypeBuilder<ArmourGun>& t);

private:
    engine::Sequence waitForReShoot();
    // The robber in the barrel's line, hit by one shot.
    void HitLineOfFire();
};

} // namespace game
