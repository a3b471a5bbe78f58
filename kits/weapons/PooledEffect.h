#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RandomSeed.h"
#include "kits/weapons/ObjectPool.h"

#include <random>

namespace engine {
class ParticleSystem;
}

namespace kits::weapons {

// A short burst of particles from the pool (a puff of dirt, sparks, splinters, a splash): each
// particle system on the object or its children bursts its emission rate's worth of particles when
// spawned, optionally sprayed out along the object's forward axis (the surface normal), and the
// object goes back to the pool once its particles are gone.
class PooledEffect : public engine::Behaviour, public Pooled {
    CONVOY_COMPONENT(PooledEffect, engine::Behaviour)
public:
    bool sprayAlongForward = true;
    float lifetime = 1.5f; // seconds before it goes back, whatever is left
    int poolIndex = -1;

    // Bursts again where the object stands.
    void Burst();
    bool finished() const;

    void OnSpawned() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<PooledEffect>& t);

    // At most this many particles of a system are read and re-aimed per burst.
    static constexpr int kParticleBuffer = 256;

private:
    float startTime_ = 0.0f;
    std::mt19937 random_{engine::NextRandomSeed()};
};

// Bursts `system` by its emission rate (rounded half to even) and, when `spray` holds, sends the
// newest particles out along `direction`, each at its own speed of 0.1-1 or 1.25-1.75 times the
// system's start speed. Returns how many it emitted.
int BurstParticles(engine::ParticleSystem& system, engine::Vector3 direction, bool spray,
                   std::mt19937& random);

// A bullet's streak: a short bright line that flies from the muzzle along the shot and fades.
class Tracer : public engine::Behaviour, public Pooled {
    CONVOY_COMPONENT(Tracer, engine::Behaviour)
public:
    float speed = 300.0f; // metres per second
    float length = 3.0f;  // metres of streak
    float maxDistance = 150.0f;
    int poolIndex = -1;

    // Starts the streak at `from` along `direction`, ending at `distance` at most.
    void Launch(engine::Vector3 from, engine::Vector3 direction, float distance);
    bool flying() const { return flying_; }

    void Update() override;

    static void Reflect(engine::TypeBuilder<Tracer>& t);

private:
    engine::Vector3 from_, dir_{0, 0, 1};
    float travelled_ = 0.0f, distance_ = 0.0f;
    bool flying_ = false;
};

} // namespace kits::weapons
