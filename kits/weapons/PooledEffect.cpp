/*
 * Runs two kinds of pooled visuals, particle bursts and bullet streaks. A burst starts by itself
 * on spawn: it stamps its start time, emits from the particle systems below it, and is then polled
 * each frame until it is finished. A streak stays idle until Launch gives it a path, then advances
 * each frame until it has run out. Both leave through the same helper.
 */
#include "kits/weapons/PooledEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/serialize/Fields.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kits::weapons {

CONVOY_REGISTER(PooledEffect)
CONVOY_REGISTER(Tracer)

namespace {
// With no pool, or an index of -1, the object is merely switched off.
void GoBack(engine::GameObject& o, int poolIndex) {
    if (ObjectPool* pool = ObjectPool::instance.get(); pool && poolIndex >= 0)
        pool->RecyclePooledObject(poolIndex, &o);
    else
        o.SetActive(false);
}
} // namespace

int BurstParticles(engine::ParticleSystem& system, engine::Vector3 direction, bool spray, std::mt19937& random) {
    int count = static_cast<int>(std::nearbyint(system.emissionRate));
    if (count <= 0) return 0;
    system.Emit(count);
    if (!spray) return count;
    // Shared by all calls on the thread, so its contents mean something only within one call.
    static thread_local std::array<engine::Particle, PooledEffect::kParticleBuffer> buffer;
    int alive = system.GetParticles(buffer);
    // Only the newest, and never below the start of the buffer however many were asked for.
    int oldest = std::max(0, alive - count);
    float base = system.startSpeed.constant();
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    engine::Vector3 n = direction.Normalized();
    // Walks back from the end of the buffer, where the newest particles are taken to be, so those
    // of an earlier burst keep their course.
    for (int i = alive - 1; i >= oldest; --i) {
        // The draws are clamped, not rescaled, so speeds bunch at the limits. With a base of 10
        // the slow half gets 1 to 10 and the fast half 12.5 to 17.5.
        float speed = u(random) > 0.5f ? base * std::clamp(u(random), 0.1f, 1.0f)
                                       : base + base * std::clamp(u(random), 0.25f, 0.75f);
        buffer[static_cast<size_t>(i)].velocity = n * speed;
    }
    system.SetParticles(std::span<const engine::Particle>(buffer.data(), static_cast<size_t>(alive)));
    return count;
}

void PooledEffect::Reflect(engine::TypeBuilder<PooledEffect>& t) {
    t.Field("sprayAlongForward", &PooledEffect::sprayAlongForward);
    t.Field("lifetime", &PooledEffect::lifetime);
    t.Field("poolIndex", &PooledEffect::poolIndex);
    t.Operation("Burst", &PooledEffect::Burst);
}

void PooledEffect::OnSpawned() { Burst(); }

void PooledEffect::Burst() {
    startTime_ = engine::Time::Now();
    for (engine::ParticleSystem* s : GetComponentsInChildren<engine::ParticleSystem>()) {
        s->looping = false;
        BurstParticles(*s, transform().forward(), sprayAlongForward, random_);
    }
}

bool PooledEffect::finished() const {
    if (engine::Time::Now() - startTime_ > lifetime) return true;
    for (engine::ParticleSystem* s : GetComponentsInChildren<engine::ParticleSystem>())
        if (s->particleCount() > 0) return false;
    // In the very frame of the burst a count of zero does not yet mean it is over.
    return engine::Time::Now() > startTime_;
}

void PooledEffect::Update() {
    if (finished()) GoBack(gameObject(), poolIndex);
}

void Tracer::Reflect(engine::TypeBuilder<Tracer>& t) {
    t.Field("speed", &Tracer::speed);
    t.Field("length", &Tracer::length);
    t.Field("maxDistance", &Tracer::maxDistance);
    t.Field("poolIndex", &Tracer::poolIndex);
}

void Tracer::Launch(engine::Vector3 from, engine::Vector3 direction, float distance) {
    from_ = from;
    dir_ = direction.Normalized();
    // A zero direction would leave the streak standing at its origin, so it falls back to +Z.
    if (dir_ == engine::Vector3::Zero()) dir_ = {0, 0, 1};
    distance_ = std::clamp(distance, 0.0f, maxDistance);
    travelled_ = 0.0f;
    flying_ = true;
    transform().SetPosition(from);
    if (auto* line = GetComponent<engine::LineRenderer>()) {
        line->useWorldSpace = true;
        line->SetPositions({from, from});
        line->SetEnabled(true);
    }
}

void Tracer::Update() {
    if (!flying_) return;
    travelled_ += speed * engine::Time::DeltaTime();
    float head = std::min(travelled_, distance_);
    // The tail follows the clamped head. With distance 10 and length 3, a travel of 12 draws from
    // 7 to 10, and the streak rests there until the travel reaches 13.
    float tail = std::max(0.0f, head - length);
    if (auto* line = GetComponent<engine::LineRenderer>())
        line->SetPositions({from_ + dir_ * tail, from_ + dir_ * head});
    if (travelled_ - length >= distance_) {
        flying_ = false;
        GoBack(gameObject(), poolIndex);
    }
}

} // namespace kits::weapons
