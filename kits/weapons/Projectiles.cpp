/*
 * Drives three pooled projectiles, each with its own way of ending. A grenade counts down its fuse
 * and then sets off an explosive on its own object or makes a blast itself. An arrow is moved by
 * its rigidbody, delivers one hit on collision, sticks, and is recycled after a wait; Release
 * turns it into a loose prop. A rocket moves itself by raycast steps and leaves a pooled blast
 * where it ends. Since objects are reused, the spawn hooks must reset the state of the previous
 * flight.
 */
#include "kits/weapons/Projectiles.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/serialize/Fields.h"
#include "kits/weapons/Sound.h"

namespace kits::weapons {

CONVOY_REGISTER(Grenade)
CONVOY_REGISTER(Arrow)
CONVOY_REGISTER(Rocket)

// ---- Grenade ----

void Grenade::Reflect(engine::TypeBuilder<Grenade>& t) {
    t.Field("fuseTime", &Grenade::fuseTime);
    t.Field("radius", &Grenade::radius);
    t.Field("blastDamage", &Grenade::blastDamage);
    t.Field("blastForce", &Grenade::blastForce);
    t.Field("blastMask", &Grenade::blastMask);
    t.Field("bounceSound", &Grenade::bounceSound);
    t.Field("blastSound", &Grenade::blastSound);
    t.Field("poolIndex", &Grenade::poolIndex);
    t.Field("explosionPoolIndex", &Grenade::explosionPoolIndex);
    t.Operation("Explode", &Grenade::Explode);
}

// The fuse runs from the spawn, and both flags are cleared or a reused grenade would neither sound
// nor go off.
void Grenade::OnSpawned() {
    armedAt_ = engine::Time::Now();
    exploded_ = false;
    bounced_ = false;
}

void Grenade::Update() {
    if (!exploded_ && engine::Time::Now() >= armedAt_ + fuseTime) Explode();
}

void Grenade::OnCollisionEnter(const engine::Collision&) {
    // Only the first bounce is heard.
    if (bounced_) return;
    bounced_ = true;
    PlayClipAt(bounceSound, transform().position(), 0.6f, 1.0f);
}

void Grenade::Explode() {
    if (exploded_) return;
    // Set before any damage is dealt, so a call that comes back here during the blast does
    // nothing.
    exploded_ = true;
    engine::Vector3 at = transform().position();
    engine::EventLog::Write("grenade went off");
    // An explosive of its own does the blast, the effects and the sound.
    for (Damageable* d : gameObject().GetComponents<Damageable>())
        if (d->targetKind() == TargetKind::Explosive && d->AcceptsDamage()) {
            Damage set;
            set.amount = 1e9f;
            set.point = at;
            set.attacker = thrower;
            set.fromPlayer = thrower != nullptr;
            set.explosion = true;
            // It goes off after its delay and then goes back to its pool itself.
            d->ApplyDamage(set);
            // The first explosive that accepts the damage takes over completely; going on would
            // add a second blast.
            return;
        }
    PlayClipAt(blastSound, at, 1.0f, 5.0f);
    if (ObjectPool* pool = ObjectPool::instance.get(); pool && explosionPoolIndex >= 0)
        pool->SpawnPooledObject(explosionPoolIndex, at, engine::Quaternion::Identity());
    Blast b;
    b.center = at;
    b.radius = radius;
    b.damage = blastDamage;
    b.force = blastForce;
    b.mask = blastMask;
    b.attacker = thrower;
    b.fromPlayer = thrower != nullptr;
    b.spared = &gameObject();
    // Qualified because a plain Explode here would find the member function of the same name.
    weapons::Explode(b);
    ObjectPool::Return(gameObject(), poolIndex);
}

// ---- Arrow ----

void Arrow::Reflect(engine::TypeBuilder<Arrow>& t) {
    t.Field("damage", &Arrow::damage);
    t.Field("addedDamage", &Arrow::addedDamage);
    t.Field("baseAddedDamage", &Arrow::baseAddedDamage);
    t.Field("velFactor", &Arrow::velFactor);
    t.Field("visibleDelay", &Arrow::visibleDelay);
    t.Field("stickTime", &Arrow::stickTime);
    t.Field("hitSound", &Arrow::hitSound);
    t.Field("poolIndex", &Arrow::poolIndex);
    t.Operation("InitializeProjectile", &Arrow::InitializeProjectile);
    t.Operation("Release", &Arrow::Release);
}

// Reads visibleDelay to decide whether the arrow starts hidden, so a caller that changes the delay
// after the spawn must call this again.
void Arrow::InitializeProjectile() {
    startTime_ = engine::Time::Now();
    stuck_ = false;
    falling_ = false;
    lastHit_ = {};
    if (auto* rb = GetComponent<engine::Rigidbody>()) {
        rb->SetIsKinematic(false);
        rb->SetUseGravity(true);
    }
    // Undoes the tag that Release gives a dropped arrow.
    gameObject().SetTag("Untagged");
    for (engine::Renderer* r : GetComponentsInChildren<engine::Renderer>(true))
        r->SetEnabled(visibleDelay <= 0.0f);
}

void Arrow::Update() {
    // One clock serves both waits: it starts with the flight and is restarted when the arrow
    // sticks or is released.
    float age = engine::Time::Now() - startTime_;
    if (visibleDelay > 0.0f && age >= visibleDelay) {
        // Zeroed so the renderers are switched on once. The delay is used up by this flight and
        // has to be set again for the next.
        visibleDelay = 0.0f;
        for (engine::Renderer* r : GetComponentsInChildren<engine::Renderer>(true))
            r->SetEnabled(true);
    }
    if ((stuck_ || falling_) && age > stickTime) Recycle();
}

void Arrow::FixedUpdate() {
    if (stuck_ || falling_) return;
    // Point along the flight, as an arrow does.
    if (auto* rb = GetComponent<engine::Rigidbody>()) {
        engine::Vector3 v = rb->velocity();
        // The limit is on the squared speed, so it stands for 0.5: at 0.4 the square is 0.16 and
        // the arrow keeps its heading, at 0.6 it is 0.36 and the arrow turns. Near rest the
        // velocity gives no usable direction.
        if (v.SqrMagnitude() > 0.25f) transform().SetRotation(engine::Quaternion::LookRotation(v));
    }
}

void Arrow::OnCollisionEnter(const engine::Collision& collision) {
    // One hit per flight; a released arrow does no damage when it lands.
    if (stuck_ || falling_ || !collision.collider) return;
    engine::GameObject& hit = collision.collider->gameObject();
    Damage d;
    // A damage of 60 with an added 25 delivers 85.
    d.amount = damage + addedDamage;
    auto* rb = GetComponent<engine::Rigidbody>();
    d.direction = transform().forward();
    // Without contact points the arrow's own position stands in.
    d.point = collision.contacts.empty() ? transform().position() : collision.contacts.front().point;
    d.attacker = shooter;
    d.attackerPosition = shooter ? shooter->position() : d.point;
    d.fromPlayer = fromPlayer;
    lastHit_ = DeliverHit(hit, d);
    PlayClipAt(hitSound, d.point, 0.8f, 1.0f);
    // Stuck fast where it struck, riding with what it hit.
    stuck_ = true;
    startTime_ = engine::Time::Now();
    if (rb) {
        rb->SetVelocity({});
        rb->SetAngularVelocity({});
        rb->SetIsKinematic(true);
    }
    // The hit has already been delivered and may have switched the target off, as a broken object
    // does to itself. The arrow then stays unparented so that it does not vanish with it.
    transform().SetParent(hit.activeInHierarchy() ? &hit.transform() : nullptr, true);
}

void Arrow::Release() {
    transform().SetParent(nullptr, true);
    stuck_ = false;
    // Stops the steering and further hits, while Update still recycles the arrow after stickTime
    // on the restarted clock.
    falling_ = true;
    startTime_ = engine::Time::Now();
    if (auto* rb = GetComponent<engine::Rigidbody>()) {
        rb->SetIsKinematic(false);
        rb->SetUseGravity(true);
    }
    if (auto* box = GetComponent<engine::BoxCollider>()) box->SetIsTrigger(false);
    gameObject().SetTag("Usable");
}

// Detached first, so the arrow no longer hangs on what it struck when it goes back.
void Arrow::Recycle() {
    if (transform().parent()) transform().SetParent(nullptr, true);
    ObjectPool::Return(gameObject(), poolIndex);
}

// ---- Rocket ----

void Rocket::Reflect(engine::TypeBuilder<Rocket>& t) {
    t.Field("speed", &Rocket::speed);
    t.Field("range", &Rocket::range);
    t.Field("hitMask", &Rocket::hitMask);
    t.Field("poolIndex", &Rocket::poolIndex);
    t.Field("blastPoolIndex", &Rocket::blastPoolIndex);
}

void Rocket::OnSpawned() {
    flown_ = 0.0f;
    struck_ = false;
}

void Rocket::FixedUpdate() {
    if (struck_) return;
    const engine::Vector3 from = transform().position();
    const engine::Vector3 dir = transform().forward();
    // Capped at the range left: at speed 45 and a step of 0.02 s it moves 0.9, but with 299.5 of
    // 300 flown only 0.5. A negative speed counts as zero.
    const float step = std::min(std::max(speed, 0.0f) * engine::Time::FixedDeltaTime(), range - flown_);
    // Comparing roots skips every collider in the shooter's hierarchy, not just the one on the
    // shooter itself.
    const engine::Transform* own = shooter ? &shooter->root() : nullptr;
    // All hits are fetched because the rocket's and the shooter's own colliders have to be passed
    // over. The first one left ends the flight, so this counts on the nearest coming first.
    for (const engine::RaycastHit& h :
         engine::Physics::RaycastAll(from, dir, step, hitMask, engine::QueryTriggerInteraction::Ignore)) {
        if (!h.collider) continue;
        engine::GameObject& what = h.collider->gameObject();
        if (&what == &gameObject() || (own && &what.transform().root() == own)) continue;
        // Pulled back 0.2 along the flight so the blast starts in front of the surface and not
        // inside it.
        Strike(h.point - dir * 0.2f, &what);
        return;
    }
    transform().SetPosition(from + dir * step);
    flown_ += step;
    if (flown_ >= range) Strike(transform().position(), nullptr);
}

// Ends the flight once, with a null `what` when the range ran out. The rocket deals no damage
// here; that is left to the spawned blast.
void Rocket::Strike(engine::Vector3 at, engine::GameObject* what) {
    struck_ = true;
    strikePoint_ = at;
    engine::EventLog::Write(what ? "rocket struck " + what->name() : std::string("rocket flew out of range"));
    if (ObjectPool* pool = ObjectPool::instance.get(); pool && blastPoolIndex >= 0)
        pool->SpawnPooledObject(blastPoolIndex, at, transform().rotation());
    ObjectPool::Return(gameObject(), poolIndex);
}

} // namespace kits::weapons
