#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "kits/weapons/Damage.h"
#include "kits/weapons/ObjectPool.h"

#include <memory>

namespace engine {
class AudioClip;
class Rigidbody;
} // namespace engine

namespace kits::weapons {

// A thrown grenade: it bounces about on its body until the fuse runs out, then goes off. An
// explosive on the same object (the explosives' own blast and effects) is set off by damage; a
// grenade without one makes its own blast. Back to the pool afterwards.
class Grenade : public engine::Behaviour, public Pooled {
    CONVOY_COMPONENT(Grenade, engine::Behaviour)
public:
    float fuseTime = 2.0f; // seconds left, set by the thrower
    float radius = 6.0f;
    float blastDamage = 250.0f;
    float blastForce = 800.0f;
    engine::LayerMask blastMask = engine::LayerMask::DefaultRaycastLayers();
    std::shared_ptr<engine::AudioClip> bounceSound;
    std::shared_ptr<engine::AudioClip> blastSound;
    int poolIndex = -1;
    int explosionPoolIndex = -1;
    engine::Transform* thrower = nullptr;

    bool exploded() const { return exploded_; }
    void Explode();

    void OnSpawned() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<Grenade>& t);

private:
    float armedAt_ = 0.0f;
    bool exploded_ = false;
    bool bounced_ = false;
};

// An arrow or bolt: it flies on its body, pointing along its flight, deals its damage to what it
// strikes by the weapon hit rules, sticks there, and goes back to the pool after a while. An arrow
// that is released (it fell out of a body) drops as a loose prop that can be picked up.
class Arrow : public engine::Behaviour, public Pooled {
    CONVOY_COMPONENT(Arrow, engine::Behaviour)
public:
    float damage = 60.0f;
    float addedDamage = 0.0f;     // the draw's bonus for this flight
    float baseAddedDamage = 40.0f; // bonus of a full draw
    float velFactor = 1.0f;       // how hard it was drawn, 0..1
    float visibleDelay = 0.0f;    // seconds before it shows (it leaves from inside the bow)
    float stickTime = 10.0f;      // seconds it stays stuck before going back to the pool
    std::shared_ptr<engine::AudioClip> hitSound;
    int poolIndex = -1;
    engine::Transform* shooter = nullptr;
    bool fromPlayer = true;

    void InitializeProjectile();
    // Lets go of whatever it is stuck in and falls as a loose prop.
    void Release();

    bool stuck() const { return stuck_; }
    bool falling() const { return falling_; }
    const HitResult& lastHit() const { return lastHit_; }

    void OnSpawned() override { InitializeProjectile(); }
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<Arrow>& t);

private:
    void Recycle();
    float startTime_ = 0.0f;
    bool stuck_ = false;
    bool falling_ = false;
    HitResult lastHit_;
};

// A rocket: it flies straight along its nose at `speed`, and where it first strikes something (or
// at the end of its range) it leaves the pooled blast `blastPoolIndex`, which does the damage, and
// goes back to its pool. It sweeps its path every step, so nothing thin is flown through.
class Rocket : public engine::Behaviour, public Pooled {
    CONVOY_COMPONENT(Rocket, engine::Behaviour)
public:
    float speed = 45.0f;
    float range = 300.0f;
    engine::LayerMask hitMask = engine::LayerMask::DefaultRaycastLayers();
    int poolIndex = -1;
    int blastPoolIndex = -1;
    engine::Transform* shooter = nullptr; // its own body is flown through

    bool struck() const { return struck_; }
    engine::Vector3 strikePoint() const { return strikePoint_; }

    void OnSpawned() override;
    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<Rocket>& t);

private:
    void Strike(engine::Vector3 at, engine::GameObject* what);
    float flown_ = 0.0f;
    bool struck_ = false;
    engine::Vector3 strikePoint_;
};

} // namespace kits::weapons
