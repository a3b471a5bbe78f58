/*
 * Simulates a pool of particles on the CPU and writes them as camera-facing quads into the frame's
 * dynamic geometry. Play rewinds the clock and the burst cursor; Simulate then ages and moves the
 * live particles, removes the expired ones and spawns new ones through Emit, which enforces
 * maxParticles. SpawnOne draws its random values from one generator state, so the number and order
 * of draws decide the whole sequence. Collect builds the quads for one view and uses bounds for
 * both culling and the sorting distance.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderCollector.h"
#include "engine/serialize/Fields.h"

#include <algorithm>

namespace engine {

template <>
struct FieldCodec<RandomRange> {
    // On anything but a number or a pair of numbers, out keeps its old value. A pair is stored as
    // given, without ordering min and max.
    static bool Read(const Json& j, RandomRange& out, ReadContext& ctx) {
        if (j.is_number()) {
            out = RandomRange(j.get<float>());
            return true;
        }
        if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
            out = RandomRange(j[0].get<float>(), j[1].get<float>());
            return true;
        }
        ctx.Error("expected a number or [min, max], got " + Describe(j));
        return false;
    }
    static Json Write(const RandomRange& r) {
        if (r.min == r.max) return r.min;
        return Json::array({r.min, r.max});
    }
};

CONVOY_REGISTER(ParticleSystem)

void ParticleBurst::Reflect(RecordBuilder<ParticleBurst>& r) {
    r.Field("time", &ParticleBurst::time);
    r.Field("count", &ParticleBurst::count);
}

// Only the authored settings are exposed; the runtime state (particles, clock, burst cursor,
// generator) is left to Awake and Play.
void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("duration", &ParticleSystem::duration);
    t.Field("looping", &ParticleSystem::looping);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    t.Field("endSizeScale", &ParticleSystem::endSizeScale);
    t.Field("gravityModifier", &ParticleSystem::gravityModifier);
    t.Field("emissionRate", &ParticleSystem::emissionRate);
    t.Field("bursts", &ParticleSystem::bursts);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Field("shape", &ParticleSystem::shape);
    t.Field("shapeAngle", &ParticleSystem::shapeAngle);
    t.Field("shapeRadius", &ParticleSystem::shapeRadius);
    t.Field("simulationSpace", &ParticleSystem::simulationSpace);
    t.Field("randomSeed", &ParticleSystem::randomSeed);
    t.Field("sortingFudge", &ParticleSystem::sortingFudge);
    t.Operation("Play", &ParticleSystem::Play);
    t.Operation("Stop", &ParticleSystem::Stop);
    t.Operation("Clear", &ParticleSystem::Clear);
    t.Operation("Emit", &ParticleSystem::Emit);
}

namespace {
constexpr float kGravity = 9.81f;
// A splitmix64 step. The arithmetic wraps modulo 2^64 and each operation can be undone, so two
// different states never merge into one; the addition also moves a zero state off zero.
uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}
} // namespace

// Keeps the top 24 bits, as many as a float holds exactly, so the result stays below 1: the
// largest is 16777215 / 16777216.
float ParticleSystem::Random01() {
    rng_ = Mix(rng_);
    return static_cast<float>(rng_ >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Awake() {
    // Without a fixed seed the state comes from the instance id, its index shifted above the
    // generation.
    rng_ = randomSeed ? randomSeed : (uint64_t(GetInstanceId().index) << 32 | GetInstanceId().generation);
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    // Each enable restarts the emission clock, but particles still alive are kept, since Play does
    // not clear them.
    if (playOnAwake) Play();
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

void ParticleSystem::Play() {
    // Reloading a fixed seed makes a replay draw the same numbers; with seed 0 the generator runs
    // on from where it was.
    if (randomSeed) rng_ = randomSeed;
    // Simulate walks the bursts with one cursor and stops at the first that is still to come, so
    // they must be in time order. Bursts with equal times keep their authored order.
    std::stable_sort(bursts.begin(), bursts.end(),
                     [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    playing_ = true;
    time_ = 0;
    emitDebt_ = 0;
    nextBurst_ = 0;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

// Clips count to the free room: with maxParticles 1000 and 990 alive, Emit(25) spawns 10. A
// negative count or an overfull pool spawns none. It works whether or not the system is playing.
void ParticleSystem::Emit(int count) {
    int room = std::max(0, maxParticles) - static_cast<int>(particles_.size());
    for (int i = 0, n = std::min(count, room); i < n; ++i)
        SpawnOne();
}

// The draws run in a fixed order: lifetime, size, speed, shape, rotation. Pick uses up a number
// even when min equals max, so widening a constant into a range does not shift the later draws;
// reordering these lines would change what a given randomSeed produces.
void ParticleSystem::SpawnOne() {
    Particle p;
    // The floor of 1 ms keeps startLifetime above zero, because Collect divides by it.
    float life = std::max(Pick(startLifetime), 1e-3f);
    p.startLifetime = p.remainingLifetime = life;
    p.startSize = std::max(0.0f, Pick(startSize));
    p.startColor = startColor;
    float speed = Pick(startSpeed);
    Vector3 dir{0, 0, 1}, at;
    switch (shape) {
    case ParticleShape::Cone: {
        float a = Random01() * Mathf::PI * 2;
        // The area of a disc grows with the square of its radius, so the root spreads particles
        // evenly: a quarter of the draws, those below 0.25, land within half the radius.
        float r = std::sqrt(Random01());
        at = Vector3(std::cos(a), std::sin(a), 0) * (r * shapeRadius);
        // Particles at the rim lean out by the full angle, those at the centre go straight.
        float tilt = Mathf::Clamp(shapeAngle, 0.0f, 90.0f) * Mathf::Deg2Rad * r;
        dir = Vector3(std::cos(a) * std::sin(tilt), std::sin(a) * std::sin(tilt), std::cos(tilt));
        break;
    }
    case ParticleShape::Sphere: {
        // A uniform z with a uniform angle covers the sphere evenly. The max keeps rounding from
        // putting a negative number under the root.
        float z = Random01() * 2 - 1, a = Random01() * Mathf::PI * 2,
              s = std::sqrt(std::max(0.0f, 1 - z * z));
        dir = {s * std::cos(a), s * std::sin(a), z};
        // The cube root evens out the volume: a draw of 0.125 lands at half the radius.
        at = dir * (shapeRadius * std::cbrt(Random01()));
        break;
    }
    case ParticleShape::Point:
        break;
    }
    p.rotation = Random01() * 360.0f;
    if (simulationSpace == SimulationSpace::World) {
        // World particles are placed once here and no longer follow the transform. Velocity takes
        // only the rotation, so the transform's scale does not change the speed.
        const Transform& t = transform();
        p.position = t.TransformPoint(at);
        p.velocity = t.rotation() * dir * speed;
    } else {
        p.position = at;
        p.velocity = dir * speed;
    }
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(seconds > 0)) return;
    Vector3 g{0, -kGravity * gravityModifier, 0};
    // Local particles live in the emitter's rotated frame, so gravity is turned into it; a tilted
    // emitter still drops them towards world down.
    if (simulationSpace == SimulationSpace::Local) g = Quaternion::Inverse(transform().rotation()) * g;
    for (Particle& p : particles_) {
        p.remainingLifetime -= seconds;
        p.velocity += g * seconds;
        p.position += p.velocity * seconds;
    }
    // Removing the dead before emitting frees their room for Emit in the same step.
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });

    // Emission, one loop cycle at a time so that bursts fire once per cycle.
    float cycle = std::max(duration, 0.01f);
    float remaining = seconds;
    // A long step is cut at the cycle's end: with duration 5, time_ 4.5 and 2 s to go, a looping
    // system makes passes of 0.5 s and 1.5 s. The guard limits one call to 1000 passes, and time
    // beyond that is dropped.
    for (int guard = 0; playing_ && remaining > 0 && guard < 1000; ++guard) {
        // If duration was lowered below time_ during play, the step becomes zero and the cycle
        // ends in this pass.
        float step = std::min(remaining, std::max(0.0f, cycle - time_));
        float end = time_ + step;
        // The comparison is inclusive, so a burst at time 0 fires in the first pass. The cursor
        // moves on even when the pool is full, so particles that do not fit are not made up for
        // later.
        while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= end)
            Emit(bursts[nextBurst_++].count);
        // Fractions carry over: 10 per second at 1/60 s adds about 0.167 a step, so a particle
        // appears about every sixth step.
        emitDebt_ += std::max(0.0f, emissionRate) * step;
        // A little slack, so that ten steps of 0.1 s at 10 per second make ten, not nine.
        int n = static_cast<int>(std::floor(emitDebt_ + 1e-4f));
        // All of n is paid off even if Emit was clipped, so a full pool builds up no backlog. The
        // slack can leave the debt just below zero, which later steps even out.
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
        time_ = end;
        remaining -= step;
        if (time_ >= cycle - 1e-6f) {
            if (looping) {
                // emitDebt_ is kept, so the rate stays steady across the loop.
                time_ = 0;
                nextBurst_ = 0;
            } else {
                time_ = cycle;
                playing_ = false;
            }
        }
    }
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
    size_t n = std::min(out.size(), particles_.size());
    std::copy_n(particles_.begin(), n, out.begin());
    return static_cast<int>(n);
}

void ParticleSystem::SetParticles(std::span<const Particle> in) {
    size_t n = std::min(in.size(), static_cast<size_t>(std::max(0, maxParticles)));
    particles_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });
}

Color ParticleSystem::ColorAt(float age) const {
    if (colorOverLifetime.empty()) return Color::White();
    if (colorOverLifetime.size() == 1) return colorOverLifetime[0];
    // With 3 keys, age 0.75 gives f = 1.5, halfway between keys 1 and 2. At age 1 the cap on i
    // keeps i + 1 in range and the blend factor becomes 1.
    float f = Mathf::Clamp01(age) * static_cast<float>(colorOverLifetime.size() - 1);
    size_t i = std::min(static_cast<size_t>(f), colorOverLifetime.size() - 2);
    return Color::Lerp(colorOverLifetime[i], colorOverLifetime[i + 1], f - static_cast<float>(i));
}

Bounds ParticleSystem::bounds() const {
    Matrix4x4 m =
        simulationSpace == SimulationSpace::Local ? transform().localToWorldMatrix() : Matrix4x4::Identity();
    if (particles_.empty()) return {transform().position(), {}};
    Bounds b{m.MultiplyPoint(particles_[0].position), {}};
    float reach = 0;
    for (const Particle& p : particles_) {
        b.Encapsulate(m.MultiplyPoint(p.position));
        reach = std::max(reach, p.startSize * std::max(1.0f, endSizeScale));
    }
    b.extents += Vector3(reach, reach, reach) * 0.5f;
    return b;
}

void ParticleSystem::Collect(RenderCollector& out) {
    if (particles_.empty()) return;
    Bounds b = bounds();
    if (!out.IsVisible(b)) return;
    const Material& material = MaterialFor(0, *Material::DefaultParticle());
    const RenderView& view = out.view();
    bool local = simulationSpace == SimulationSpace::Local;
    Matrix4x4 m = local ? transform().localToWorldMatrix() : Matrix4x4::Identity();
    size_t n = particles_.size();
    // One distance serves the whole system, so its particles are not sorted among themselves. The
    // span has to be filled before another AddDynamic call, which may move the buffers.
    auto span = out.AddDynamic(material, n * 4, n * 6, Vector3::Distance(b.center, view.position) + sortingFudge);
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = particles_[i];
        float age = 1.0f - p.remainingLifetime / p.startLifetime;
        float half = 0.5f * p.startSize * Mathf::LerpUnclamped(1.0f, endSizeScale, Mathf::Clamp01(age));
        Color c = p.startColor * ColorAt(age);
        Vector3 centre = local ? m.MultiplyPoint(p.position) : p.position;
        float s = std::sin(p.rotation * Mathf::Deg2Rad), co = std::cos(p.rotation * Mathf::Deg2Rad);
        // Turns the view's right and up axes by the particle's angle, so the quad spins in the
        // view plane.
        Vector3 r = (view.right * co + view.up * s) * half, u = (view.up * co - view.right * s) * half;
        DynamicVertex* v = span.vertices + i * 4;
        v[0] = {centre - r - u, {0, 0}, c};
        v[1] = {centre - r + u, {0, 1}, c};
        v[2] = {centre + r + u, {1, 1}, c};
        v[3] = {centre + r - u, {1, 0}, c};
        // Indices count from this system's own first vertex; RenderCollector::Finish adds the
        // offset.
        uint32_t base = static_cast<uint32_t>(i * 4);
        uint32_t* idx = span.indices + i * 6;
        idx[0] = base, idx[1] = base + 1, idx[2] = base + 2, idx[3] = base, idx[4] = base + 2,
        idx[5] = base + 3;
    }
    out.CountParticles(static_cast<int>(n));
}

} // namespace engine
