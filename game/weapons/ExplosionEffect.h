#pragma once

#include "engine/core/Component.h"
#include "kits/weapons/ObjectPool.h"

namespace engine {
class Light;
}

namespace game {

// The look and feel of a blast, on the pooled effect that every explosion spawns: its fireball,
// smoke and debris (child particle systems that burst each time it is spawned), a flash of light
// that dies away, and a shake of the first-person view that grows as the blast comes closer. It goes
// off when the pool hands it out (not on activation: the pool builds it switched on, away from the
// blast).
class ExplosionEffect : public engine::Behaviour, public kits::weapons::Pooled {
    CONVOY_COMPONENT(ExplosionEffect, engine::Behaviour)
public:
    engine::Ref<engine::Light> flash;
    float flashIntensity = 8.0f;
    float flashTime = 0.4f;    // seconds for the flash to die away
    float shakeRadius = 30.0f; // metres within which the view shakes
    float shakeDegrees = 4.0f; // the first jolt right at the blast
    float shakeTime = 0.6f;    // seconds of ever smaller jolts

    // How hard a blast `distance` metres away shakes the view, 0..1.
    float ShakeAt(float distance) const;
    // The flash's intensity `seconds` after the blast.
    float FlashAt(float seconds) const;

    // Flash and shake for a blast where the effect stands now.
    void Go();

    void OnSpawned() override { Go(); }
    void Update() override;

    static void Reflect(engine::TypeBuilder<ExplosionEffect>& t);

private:
    engine::Sequence Shake(float strength);

    float startTime_ = 0;
};

} // namespace game
