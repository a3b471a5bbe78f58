/*
 * Carries a pooled case through one flight. InitializeShell resets the state and sets the spin,
 * Update lets the case go and later recycles it, and the first collision makes its sound. The
 * references, the rigidbody above all, must be set before InitializeShell, which skips the spin
 * without one.
 */
#include "game/weapons/ArmouredShellEjection.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serialize/Fields.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "kits/weapons/Sound.h"

namespace game {

CONVOY_REGISTER(ArmouredShellEjection)

void ArmouredShellEjection::Reflect(engine::TypeBuilder<ArmouredShellEjection>& t) {
    using S = ArmouredShellEjection;
    t.Field("shellSounds", &S::shellSounds);
    t.Field("RBPoolIndex", &S::RBPoolIndex);
    t.Field("shellDuration", &S::shellDuration);
}

void ArmouredShellEjection::InitializeShell(float rotateUp, float rotateSide, int duration,
                                            engine::Transform* rideParent) {
    parentState = true;
    soundState = true;
    // An even coin toss picks the tumbling direction, so cases from one gun don't all spin alike.
    shellRotateUp = kits::weapons::Uniform(random_, 0.0f, 1.0f) < 0.5f ? -rotateUp : rotateUp;
    shellRotateSide = rotateSide;
    shellDuration = duration;
    startTime = engine::Time::Now();
    shellRemovalTime = startTime + static_cast<float>(duration);
    if (rideParent) transform().SetParent(rideParent, true);
    if (engine::Rigidbody* rb = RigidbodyComponent.get()) {
        rb->SetMaxAngularVelocity(100.0f);
        // A reused body may still carry the motion of its last flight, so both velocities are
        // cleared before the new spin is added.
        rb->SetVelocity({});
        rb->SetAngularVelocity({});
        rotateAmt = 0.1f;
        rb->AddRelativeTorque({0, kits::weapons::Uniform(random_, 0.1f, 0.175f) * shellRotateSide, 0},
                              engine::ForceMode::Impulse);
        rb->AddRelativeTorque({kits::weapons::Uniform(random_, 0.4f, 0.6f) * shellRotateUp, 0, 0},
                              engine::ForceMode::Impulse);
    }
}

void ArmouredShellEjection::Update() {
    float now = engine::Time::Now();
    // With a start at 10 s and a duration of 5, the case is let go after 10.5 s, or 10.07 s in
    // bulletTime, and recycled after 15 s.
    if (parentState && now - startTime > (bulletTime ? 0.07f : 0.5f)) {
        // Let go, carrying on at the speed of what the gun rides on.
        transform().SetParent(nullptr, true);
        parentState = false;
        if (engine::Rigidbody* rb = RigidbodyComponent.get())
            if (engine::Rigidbody* carrier = PlayerRigidbodyComponent.get())
                rb->AddForce(carrier->velocity(), engine::ForceMode::VelocityChange);
    }
    if (now > shellRemovalTime) {
        // A very short duration can run out before the case was let go, so it is unparented here
        // too.
        if (transform().parent()) transform().SetParent(nullptr, true);
        int entry = WeaponBehaviorComponent ? WeaponBehaviorComponent->shellRBPoolIndex : RBPoolIndex;
        if (kits::weapons::ObjectPool* pool = kits::weapons::ObjectPool::instance.get())
            pool->RecyclePooledObject(entry, &gameObject());
        else
            gameObject().SetActive(false);
    }
}

void ArmouredShellEjection::OnCollisionEnter(const engine::Collision&) {
    // One sound per flight, however often the case bounces; InitializeShell arms it again.
    if (!soundState) return;
    soundState = false;
    kits::weapons::PlayClipAt(kits::weapons::PickClip(shellSounds, random_), transform().position(), 0.75f, 1.0f);
}

} // namespace game
