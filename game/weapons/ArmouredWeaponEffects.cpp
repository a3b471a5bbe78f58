/*
 * Turns hits, shots and explosions into pooled effects, decals, tracers and sounds. Impacts and
 * marks first resolve the struck object's tag to a surface record, which supplies the pool entries
 * and clips to use. Spawning goes through the shared ObjectPool instance, fetched anew on each
 * call, and is skipped while there is none. Selecting a weapon links it with this component in
 * both directions, and that link later decides impact loudness and the choice of tracer.
 */
#include "game/weapons/ArmouredWeaponEffects.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/serialize/Fields.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "kits/weapons/Damage.h"
#include "kits/weapons/FadingDecal.h"
#include "kits/weapons/ObjectPool.h"
#include "kits/weapons/PooledEffect.h"
#include "kits/weapons/Sound.h"

#include <algorithm>
#include <array>

namespace game {

CONVOY_REGISTER(ArmouredWeaponEffects)

void SurfaceEffect::Reflect(engine::RecordBuilder<SurfaceEffect>& r) {
    r.Field("tag", &SurfaceEffect::tag);
    r.Field("impactPoolIndex", &SurfaceEffect::impactPoolIndex);
    r.Field("reaim", &SurfaceEffect::reaim);
    r.Field("marks", &SurfaceEffect::marks);
    r.Field("meleeMarks", &SurfaceEffect::meleeMarks);
    r.Field("hitSounds", &SurfaceEffect::hitSounds);
    r.Field("meleeSounds", &SurfaceEffect::meleeSounds);
}

void ArmouredWeaponEffects::Reflect(engine::TypeBuilder<ArmouredWeaponEffects>& t) {
    using E = ArmouredWeaponEffects;
    // Only settings and the weapon link are registered; the last hit sound, its volume and the
    // random generator stay runtime state.
    t.Field("WeaponBehaviorComponent", &E::WeaponBehaviorComponent);
    t.Field("surfaces", &E::surfaces);
    t.Field("defaultSurface", &E::defaultSurface);
    t.Field("tracerPoolIndex", &E::tracerPoolIndex);
    t.Field("npcTracerPoolIndex", &E::npcTracerPoolIndex);
    t.Field("bubblePoolIndex", &E::bubblePoolIndex);
    t.Field("explosionPoolIndex", &E::explosionPoolIndex);
}

// A null weapon, or one without the behaviour, clears the link, so the other methods test it
// before use.
void ArmouredWeaponEffects::OnWeaponSelected(engine::GameObject* weapon, int) {
    WeaponBehaviorComponent = weapon ? weapon->GetComponent<ArmouredWeaponBehaviour>() : nullptr;
    if (WeaponBehaviorComponent) WeaponBehaviorComponent->WeaponEffectsComponent = this;
}

// An exact tag match wins, then the default surface, then the first entry, so null comes back only
// for an empty list. The pointer refers into surfaces and must not be kept across a change to that
// list.
const SurfaceEffect* ArmouredWeaponEffects::SurfaceOf(const std::string& tag) const {
    for (const SurfaceEffect& s : surfaces)
        if (s.tag == tag) return &s;
    for (const SurfaceEffect& s : surfaces)
        if (s.tag == defaultSurface) return &s;
    return surfaces.empty() ? nullptr : &surfaces.front();
}

void ArmouredWeaponEffects::ImpactEffects(engine::Collider* hitcol, engine::Vector3 hitPoint, bool NpcAttack,
                                          bool meleeAttack, engine::Vector3 rayNormal) {
    // A hit without a collider still gets an effect, through the same fallbacks.
    const SurfaceEffect* s = SurfaceOf(hitcol ? hitcol->gameObject().tag() : std::string());
    if (!s) return;
    const auto& sounds = meleeAttack && !s->meleeSounds.empty() ? s->meleeSounds : s->hitSounds;
    if (auto clip = kits::weapons::PickClip(sounds, random_)) hitSound = clip;
    kits::weapons::ObjectPool* pool = kits::weapons::ObjectPool::instance.get();
    // Without a pool or a valid index only the visual is skipped; the sound below still plays.
    if (pool && s->impactPoolIndex >= 0) {
        // A zero normal gives LookRotation no direction, so up stands in for it.
        engine::Vector3 n = rayNormal == engine::Vector3::Zero() ? engine::Vector3::Up() : rayNormal;
        if (engine::GameObject* burst =
                pool->SpawnPooledObject(s->impactPoolIndex, hitPoint, engine::Quaternion::LookRotation(n)))
            if (auto* e = burst->GetComponent<kits::weapons::PooledEffect>()) {
                e->poolIndex = s->impactPoolIndex;
                // A pooled burst keeps the flag from its previous use. Burst runs again only when
                // this surface needs the other setting.
                if (e->sprayAlongForward != s->reaim) {
                    e->sprayAlongForward = s->reaim;
                    e->Burst();
                }
            }
    }
    // Quieter for each pellet of a charge, full for single shots and blows.
    ArmouredWeaponBehaviour* w = WeaponBehaviorComponent.get();
    // Order matters: with projectileCount 8 each pellet plays at 0.2, but a blow with that same
    // weapon plays at 1.0. With no linked weapon, a non-NPC hit gets 0.8.
    if (NpcAttack || (w && w->meleeActive))
        hitVolumeAmt = 1.0f;
    else if (w && w->projectileCount > 1)
        hitVolumeAmt = 0.2f;
    else if (w && w->semiAuto)
        hitVolumeAmt = 1.0f;
    else
        hitVolumeAmt = 0.8f;
    kits::weapons::PlayClipAt(hitSound, hitPoint, hitVolumeAmt, 3.0f, 500.0f);
}

void ArmouredWeaponEffects::BulletMarks(const engine::RaycastHit& hit, bool meleeAttack) {
    if (!hit.collider) return;
    engine::GameObject& o = hit.collider->gameObject();
    if (o.layer() == kits::weapons::layers::NoMarks || o.layer() == kits::weapons::layers::Characters) return;
    for (const char* tag : {"NoHitMark", "PickUp", "Flesh", "Usable", "Water"})
        if (o.CompareTag(tag)) return;
    const SurfaceEffect* s = SurfaceOf(o.tag());
    if (!s) return;
    const std::vector<int>& marks = meleeAttack && !s->meleeMarks.empty() ? s->meleeMarks : s->marks;
    kits::weapons::ObjectPool* pool = kits::weapons::ObjectPool::instance.get();
    // This must precede the draw below, because size() - 1 on an empty list would wrap to a huge
    // index.
    if (marks.empty() || !pool) return;
    // Both bounds are inclusive, so three marks draw 0 to 2; listing an entry twice doubles its
    // odds.
    int entry = marks[std::uniform_int_distribution<size_t>(0, marks.size() - 1)(random_)];
    engine::GameObject* mark = pool->SpawnPooledObject(entry, hit.point, engine::Quaternion::Identity());
    if (!mark) return;
    auto* decal = mark->GetComponent<kits::weapons::FadingDecal>();
    if (!decal) return;
    decal->poolIndex = entry;
    float spin = meleeAttack ? static_cast<float>(std::uniform_int_distribution<int>(-70, 69)(random_))
                             : static_cast<float>(std::uniform_int_distribution<int>(-50, 49)(random_));
    // Bullet marks vary in width from about 0.75 to 1.25 while their height stays 1; melee marks
    // keep their width.
    float widen = meleeAttack ? 0.0f : kits::weapons::Uniform(random_, -0.25f, 0.25f);
    decal->Stick(&o.transform(), hit.point, hit.normal, spin, {1.0f + widen, 1.0f});
}

void ArmouredWeaponEffects::BulletTracers(engine::Vector3 direction, engine::Vector3 position, float tracerDist,
                                          float tracerDistSwim, bool isPlayer, float distance, bool underWater) {
    kits::weapons::ObjectPool* pool = kits::weapons::ObjectPool::instance.get();
    if (!pool) return;
    // Under water bubbles replace the tracer, starting behind the position rather than ahead of
    // it. A negative bubble index shows nothing at all.
    if (underWater) {
        if (bubblePoolIndex < 0) return;
        pool->SpawnPooledObject(bubblePoolIndex, position - direction * tracerDistSwim,
                                engine::Quaternion::LookRotation(direction));
        return;
    }
    int entry = isPlayer && WeaponBehaviorComponent ? tracerPoolIndex : npcTracerPoolIndex;
    // Without an NPC entry the player's tracer is used; if that is negative too, none is drawn.
    if (entry < 0) entry = tracerPoolIndex;
    if (entry < 0) return;
    engine::Vector3 from = position + direction * tracerDist;
    engine::GameObject* o = pool->SpawnPooledObject(entry, from, engine::Quaternion::LookRotation(direction));
    if (!o) return;
    if (auto* t = o->GetComponent<kits::weapons::Tracer>()) {
        t->poolIndex = entry;
        // The flight is shortened by the head start: a hit at 50 with tracerDist 2 leaves 48. A
        // hit nearer than the offset gives 0, not a negative length.
        t->Launch(from, direction, std::max(0.0f, distance - tracerDist));
    }
}

void ArmouredWeaponEffects::ExplosionEffect(engine::Vector3 position) {
    // A negative index turns the explosion visual off.
    if (kits::weapons::ObjectPool* pool = kits::weapons::ObjectPool::instance.get(); pool && explosionPoolIndex >= 0)
        pool->SpawnPooledObject(explosionPoolIndex, position, engine::Quaternion::Identity());
}

} // namespace game
