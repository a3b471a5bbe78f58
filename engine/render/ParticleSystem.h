#pragma once

#include "engine/render/Renderer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

template <class S>
class RecordBuilder;

// A value picked at random between min and max for each particle; authored as one number or [min, max].
struct RandomRange {
    float min = 0, max = 0;
    constexpr RandomRange() = default;
    constexpr RandomRange(float v) : min(v), max(v) {}
    constexpr RandomRange(float lo, float hi) : min(lo), max(hi) {}
    float constant() const { return max; }
};

struct Particle {
    Vector3 position; // in the simulation space
    Vector3 velocity;
    float startLifetime = 1;
    float remainingLifetime = 1;
    float startSize = 1;
    Color startColor = Color::White();
    float rotation = 0; // degrees, around the view axis
};

struct ParticleBurst {
    float time = 0;
    int count = 10;
    static void Reflect(RecordBuilder<ParticleBurst>& r);
};

enum class ParticleShape { Cone, Sphere, Point };
enum class SimulationSpace { Local, World };

// Camera-facing sprites emitted over time and in bursts, moved by their speed and gravity, fading
// through colourOverLifetime. Plays on activation when playOnAwake; a fixed randomSeed makes the
// emission repeat exactly.
class ParticleSystem : public Renderer {
    CONVOY_COMPONENT(ParticleSystem, Renderer)
public:
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    RandomRange startLifetime{5.0f};
    RandomRange startSpeed{5.0f};
    RandomRange startSize{1.0f};
    Color startColor = Color::White();
    // Evenly spaced keys over a particle's life, multiplied with its start colour; empty: no change.
    std::vector<Color> colorOverLifetime;
    float endSizeScale = 1.0f; // size at the end of life relative to the start
    float gravityModifier = 0.0f;
    float emissionRate = 10.0f; // particles per second while playing
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25.0f; // cone half angle, degrees
    float shapeRadius = 1.0f;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    uint32_t randomSeed = 0; // 0: a different sequence for each system
    // Metres added to the system's distance when see-through draws are sorted far to near: a
    // system that must stay behind another one at the same place (smoke behind its fireball) gets
    // more, whatever the spread of its particles.
    float sortingFudge = 0.0f;

    void Play();
    // Stops emitting; live particles run out their lives (Clear removes them).
    void Stop();
    void Clear();
    void Emit(int count);
    // Advances by `seconds` (the frame does this with the scaled delta).
    void Simulate(float seconds);

    bool isPlaying() const { return playing_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }

    // Copies up to out.size() live particles; returns how many.
    int GetParticles(std::span<Particle> out) const;
    // Replaces the live particles (at most maxParticles).
    void SetParticles(std::span<const Particle> in);
    const std::vector<Particle>& particles() const { return particles_; }

    Bounds bounds() const override;
    void Collect(RenderCollector& out) override;

    void Update() override;

    static void Reflect(TypeBuilder<ParticleSystem>& t);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void SpawnOne();
    float Random01();
    float Pick(const RandomRange& r) { return r.min + (r.max - r.min) * Random01(); }
    Color ColorAt(float age01) const;

    std::vector<Particle> particles_;
    bool playing_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
    size_t nextBurst_ = 0;
    uint64_t rng_ = 0;
};

} // namespace engine
