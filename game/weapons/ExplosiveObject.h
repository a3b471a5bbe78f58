#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RandomSeed.h"
#include "kits/weapons/Damage.h"

#include <random>

namespace engine {
class AudioSource;
class Collider;
class Rigidbody;
} // namespace engine

namespace game {

class ArmouredWeaponEffects;

// The game's explosive: a thrown grenade, the rocket's blast, a gas bottle or barrel in a level.
// When its hit points run out it goes off after a short delay, hurts and throws what lies within
// its radius (less toward the rim), then goes back to its pool or is removed.
class ExplosiveObject : public engine::Behaviour, public kits::weapons::Damageable {
    CONVOY_COMPONENT(ExplosiveObject, engine::Behaviour)
public:
    static constexpr float RocketGrace = 0.5f;     // a rocket's blast spares the player this long
    static constexpr float UpwardsModifier = 3.0f; // bodies are thrown up as well as out
    // A blast sound that never ends (looping, or far too long) is waited for at most this long
    // past its clip's length.
    static constexpr float SoundGrace = 1.0f;

    engine::Ref<ArmouredWeaponEffects> WeaponEffectsComponent;
    float hitPoints = 100;
    float initialHitPoints = 100;
    float explosionDamage = 200;
    float damageDelay = 0.2f;
    float explosionDamageAmt = 0;
    float blastForce = 15;
    float radius = 7;
    engine::LayerMask blastMask = engine::LayerMask::DefaultRaycastLayers();
    engine::LayerMask obstructionMask = engine::LayerMask::DefaultRaycastLayers();
    engine::Ref<engine::Transform> myTransform;
    bool detonated = false;
    bool audioPlayed = false;
    // The object-pool entry this explosive came from; -1 when it is not pooled.
    int objectPoolIndex = -1;
    engine::Ref<engine::AudioSource> aSource;
    engine::Ref<engine::Collider> hitCollider;
    engine::Ref<engine::Rigidbody> hitRigidbody;
    engine::Ref<engine::GameObject> smokeEmitter;
    // A grenade waits to be set off and its blast needs a clear line; anything else goes off the
    // moment it is switched on and blasts through walls.
    bool isGrenade = true;
    bool shouldLaunchRocket = false;
    float startTime = 0;
    bool isInitialized = false;

    void ApplyDamage(float damage);
    void ResetExplosiveObject();

    // The damage interface.
    kits::weapons::TargetKind targetKind() const override { return kits::weapons::TargetKind::Explosive; }
    bool AcceptsDamage() const override { return true; }
    void ApplyDamage(const kits::weapons::Damage& damage) override { ApplyDamage(damage.amount); }
    bool IsFinished() const override { return detonated; }

    void Start() override;
    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<ExplosiveObject>& t);

private:
    engine::Sequence ResetRocket();
    engine::Sequence Detonate();
    engine::Sequence DetectDestroyed();
    void Blast();
    void HitByLayer(engine::GameObject& target);
    void ShowMesh(bool visible);
    bool SoundPlaying() const;

    std::mt19937 random_{engine::NextRandomSeed()};
};

// On the rocket launcher: the round seen loaded in it, and the hand-back of the weapon the player
// held before the rocket task. A moment after each launch the launcher is re-armed while the task's
// target stands; once the target is down, the previous weapon comes back.
class RocketConfig : public engine::Behaviour {
    CONVOY_COMPONENT(RocketConfig, engine::Behaviour)
public:
    static constexpr float HandBackDelay = 2.0f;
    static constexpr float ArmDelay = 1.0f;

    engine::Ref<engine::GameObject> Rocket;
    engine::Ref<class LevelsUIManager> m_levelUIManager;
    int prevWeapon = 0;

    void ShowRocket();
    void HideRocket();
    bool rocketShown() const;
    // Hosted by the level UI, so that a launcher switched off by the hand-back is still re-armed.
    engine::Sequence ReplaceRocketWithPrevWeapon();
    // The launcher's own steps: a shot closes the level UI's fire gate; a launch hides the rocket
    // and starts the hand-back; a launcher taken in hand opens the gate a second later.
    void BeforeShot();
    void Launched();
    engine::Sequence Armed();
    // A rocket task hands the launcher over (again after each launch while its target stands). A
    // task never leaves the player without a round to fire.
    void HandedOver();
    // The task's target is down: the previous weapon comes back after the hand-back delay.
    void TargetDestroyed();
    bool targetDestroyed() const { return targetDown_; }

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<RocketConfig>& t);

private:
    bool targetDown_ = false;
    bool handBackPending_ = false;
};

// A rocket task's target: a blast on it sets it burning (its crash controller), hides its marker
// and ends the task through the blink panel.
class DestroyWithRocketLauncher : public engine::Behaviour {
    CONVOY_COMPONENT(DestroyWithRocketLauncher, engine::Behaviour)
public:
    float blastForce = 10;
    engine::Ref<engine::GameObject> indicator;
    engine::Ref<engine::GameObject> explosionParticles;

    void ApplyDamage();

    static void Reflect(engine::TypeBuilder<DestroyWithRocketLauncher>& t);

private:
    bool destroyed_ = false;
};

// An effect object that clears itself away after two seconds.
class DestroyEffect : public engine::Behaviour {
    CONVOY_COMPONENT(DestroyEffect, engine::Behaviour)
public:
    static constexpr float Lifetime = 2.0f;

    void Start() override;

    static void Reflect(engine::TypeBuilder<DestroyEffect>&) {}
};

} // namespace game
