/*
 * Gives scene objects their reactions to damage: breaking into pieces, falling, exploding or
 * dying. Damage enters through ApplyDamage; body parts scale it and pass it to a shared health,
 * and a mine can also be set off by contact. Each final reaction is guarded by a flag, so it
 * happens once however many hits arrive. Objects that break, explode or die are switched off, not
 * destroyed.
 */
#include "kits/weapons/Targets.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serialize/Fields.h"
#include "engine/serialize/Template.h"
#include "kits/weapons/ObjectPool.h"
#include "kits/weapons/Sound.h"


namespace kits::weapons {

CONVOY_REGISTER(BreakableObject)
CONVOY_REGISTER(FallingObject)
CONVOY_REGISTER(Mine)
CONVOY_REGISTER(NpcHealth)
CONVOY_REGISTER(NpcBodyPart)

// ---- BreakableObject ----

void BreakableObject::Reflect(engine::TypeBuilder<BreakableObject>& t) {
    t.Field("hitPoints", &BreakableObject::hitPoints);
    t.Field("brokenObject", &BreakableObject::brokenObject);
    t.Field("piecesForce", &BreakableObject::piecesForce);
    t.Field("breakSounds", &BreakableObject::breakSounds);
    t.Field("breakVolume", &BreakableObject::breakVolume);
}

// Damage adds up over hits: 100 points survive hits of 60 and 39 and break on the next one of 1 or
// more.
void BreakableObject::ApplyDamage(const Damage& damage) {
    if (broken_) return;
    hitPoints -= damage.amount;
    if (hitPoints <= 0.0f) Break(damage);
}

void BreakableObject::Break(const Damage& damage) {
    broken_ = true;
    engine::Vector3 at = transform().position();
    PlayClipAt(PickClip(breakSounds, random_), at, breakVolume);
    engine::EventLog::Write("broke " + gameObject().name());
    if (brokenObject) {
        if (engine::GameObject* pieces = engine::Instantiate(brokenObject, at, transform().rotation())) {
            for (engine::Rigidbody* rb : pieces->GetComponentsInChildren<engine::Rigidbody>()) {
                // Sums the way out from the centre and the way of the shot. A piece lying straight
                // along the shot gets twice piecesForce, one on the opposite side gets none, and
                // one exactly at the centre just follows the shot.
                engine::Vector3 out = (rb->transform().position() - at).Normalized() + damage.direction.Normalized();
                rb->AddForce(out * piecesForce, engine::ForceMode::Impulse);
            }
        }
    }
    gameObject().SetActive(false);
}

// ---- FallingObject ----

void FallingObject::Reflect(engine::TypeBuilder<FallingObject>& t) {
    t.Field("push", &FallingObject::push);
    t.Field("fallSound", &FallingObject::fallSound);
}

// Held in place until the first hit, whatever the scene set on the body.
void FallingObject::Awake() {
    if (auto* rb = GetComponent<engine::Rigidbody>()) rb->SetIsKinematic(true);
}

// Any hit knocks it down; the amount is not looked at.
void FallingObject::ApplyDamage(const Damage& damage) {
    if (fallen_) return;
    fallen_ = true;
    if (auto* rb = GetComponent<engine::Rigidbody>()) {
        // The body must be dynamic before the push, since forces do not move a kinematic one.
        rb->SetIsKinematic(false);
        rb->SetUseGravity(true);
        rb->WakeUp();
        // Applied at the point of the hit, so an off-centre hit also makes the object turn.
        rb->AddForceAtPosition(damage.direction.Normalized() * push, damage.point, engine::ForceMode::Impulse);
    }
    PlayClipAt(fallSound, transform().position(), 1.0f);
    engine::EventLog::Write("knocked down " + gameObject().name());
}

// ---- Mine ----

void Mine::Reflect(engine::TypeBuilder<Mine>& t) {
    t.Field("radius", &Mine::radius);
    t.Field("blastDamage", &Mine::blastDamage);
    t.Field("blastForce", &Mine::blastForce);
    t.Field("blastMask", &Mine::blastMask);
    t.Field("triggeredByContact", &Mine::triggeredByContact);
    t.Field("blastSound", &Mine::blastSound);
    t.Field("explosionPoolIndex", &Mine::explosionPoolIndex);
    t.Operation("Detonate", &Mine::Detonate);
}

void Mine::ApplyDamage(const Damage& damage) {
    // Noted before detonating, because the blast takes its attacker from these fields.
    lastAttacker_ = damage.attacker;
    lastFromPlayer_ = damage.fromPlayer;
    Detonate();
}

void Mine::OnTriggerEnter(engine::Collider& other) {
    // Only colliders attached to a rigidbody count, so static scenery touching the trigger does
    // not set it off.
    if (triggeredByContact && other.attachedRigidbody()) Detonate();
}

void Mine::Detonate() {
    if (exploded_) return;
    // Set before the blast, so damage that comes back to this mine, say from a second mine it sets
    // off, cannot detonate it again.
    exploded_ = true;
    engine::Vector3 at = transform().position();
    engine::EventLog::Write("mine " + gameObject().name() + " went off");
    PlayClipAt(blastSound, at, 1.0f, 5.0f);
    if (ObjectPool* pool = ObjectPool::instance.get(); pool && explosionPoolIndex >= 0)
        pool->SpawnPooledObject(explosionPoolIndex, at, engine::Quaternion::Identity());
    Blast b;
    b.center = at;
    b.radius = radius;
    b.damage = blastDamage;
    b.force = blastForce;
    b.mask = blastMask;
    // A mine set off by contact has no attacker on record and names itself.
    b.attacker = lastAttacker_ ? lastAttacker_ : &transform();
    b.fromPlayer = lastFromPlayer_;
    b.spared = &gameObject();
    Explode(b);
    gameObject().SetActive(false);
}

// ---- NpcHealth ----

void NpcHealth::Reflect(engine::TypeBuilder<NpcHealth>& t) {
    t.Field("hitPoints", &NpcHealth::hitPoints);
    t.Field("m_ai", &NpcHealth::m_ai);
    t.Field("deadReplacement", &NpcHealth::deadReplacement);
    t.Field("dieSound", &NpcHealth::dieSound);
}

// Refuses damage once dead or while the linked behaviour is disabled; with no behaviour linked,
// being alive is enough.
bool NpcHealth::AcceptsDamage() const {
    if (dead_) return false;
    engine::Behaviour* ai = m_ai.get();
    return !ai || ai->enabled();
}

void NpcHealth::ApplyDamage(const Damage& damage) {
    if (!AcceptsDamage()) return;
    hitPoints -= damage.amount;
    if (hitPoints <= 0.0f) Die(damage);
}

void NpcHealth::Die(const Damage&) {
    // Marked dead first, so further hits are refused from here on.
    dead_ = true;
    engine::Vector3 at = transform().position();
    PlayClipAt(dieSound, at, 1.0f);
    engine::EventLog::Write("npc " + gameObject().name() + " died");
    if (deadReplacement) engine::Instantiate(deadReplacement, at, transform().rotation());
    gameObject().SetActive(false);
}

// ---- NpcBodyPart ----

void NpcBodyPart::Reflect(engine::TypeBuilder<NpcBodyPart>& t) {
    t.Field("m_health", &NpcBodyPart::m_health);
    t.Field("damageMultiplier", &NpcBodyPart::damageMultiplier);
}

// Without a linked health the hit is dropped.
void NpcBodyPart::ApplyDamage(const Damage& damage) {
    NpcHealth* h = m_health.get();
    if (!h) return;
    // Scaled on a copy, as the caller's damage is const: 40 with a multiplier of 2.5 arrives as
    // 100. The health may still refuse it.
    Damage scaled = damage;
    scaled.amount *= damageMultiplier;
    // Names this part's own rigidbody as the one struck, null if it has none.
    scaled.hitBody = GetComponent<engine::Rigidbody>();
    h->ApplyDamage(scaled);
}

} // namespace kits::weapons
