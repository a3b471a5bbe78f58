/*
 * Finds the Damageable components that a hit or a blast should reach and reports what happened to
 * them. DeliverHit picks them by layer and kind, DeliverBlast takes all of those on one object,
 * and Explode calls DeliverBlast for the objects in a sphere. Damage is applied and counted in
 * Give, whichever way it came.
 */
#include "kits/weapons/Damage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <set>

#include <initializer_list>

namespace kits::weapons {

const char* TargetKindName(TargetKind kind) {
    switch (kind) {
    case TargetKind::Player: return "player";
    case TargetKind::NpcHealth: return "npc";
    case TargetKind::NpcBodyPart: return "body part";
    case TargetKind::Robber: return "robber";
    case TargetKind::Breakable: return "breakable";
    case TargetKind::FallingProp: return "falling prop";
    case TargetKind::Explosive: return "explosive";
    case TargetKind::Mine: return "mine";
    }
    return "target";
}

namespace {

Damageable* First(engine::GameObject& o, TargetKind kind) {
    for (Damageable* d : o.GetComponents<Damageable>())
        if (d->targetKind() == kind) return d;
    return nullptr;
}

// The player's health may sit above the collider that was struck.
Damageable* PlayerAbove(engine::GameObject& o) {
    // Climbs from the struck object to the root and stops at the nearest player target, the struck
    // object included.
    for (engine::GameObject* at = &o; at;
         at = at->transform().parent() ? &at->transform().parent()->gameObject() : nullptr)
        if (Damageable* d = First(*at, TargetKind::Player)) return d;
    return nullptr;
}

// Accepts null, so callers can pass the result of First or PlayerAbove straight in. A missing or
// refusing target leaves the result untouched.
void Give(Damageable* d, const Damage& damage, HitResult& result) {
    if (!d || !d->AcceptsDamage()) return;
    d->ApplyDamage(damage);
    if (result.targets++ == 0) result.firstTarget = TargetKindName(d->targetKind());
    if (d->IsFinished()) result.killed = true;
}

} // namespace

HitResult DeliverHit(engine::GameObject& target, const Damage& damage) {
    HitResult result;
    switch (target.layer()) {
    case layers::Characters:
        // Each kind present gets the full damage and counts separately, so an object with both NPC
        // health and a body part adds 2 to targets.
        for (TargetKind k : {TargetKind::NpcHealth, TargetKind::Robber, TargetKind::NpcBodyPart})
            Give(First(target, k), damage, result);
        break;
    case layers::Breakables:
        Give(First(target, TargetKind::Breakable), damage, result);
        break;
    case layers::Default:
        // The falling prop does not end the case: an object that is also breakable takes the blow
        // twice, once as each. The loop below stops at the first kind present, even if that target
        // refuses the damage.
        Give(First(target, TargetKind::FallingProp), damage, result);
        for (TargetKind k : {TargetKind::Breakable, TargetKind::Explosive, TargetKind::Mine})
            if (Damageable* d = First(target, k)) {
                Give(d, damage, result);
                break;
            }
        break;
    case layers::PlayerBody:
    case layers::PlayerAsTarget:
        // The player's own shots never hurt it; anyone else's do.
        if (!damage.fromPlayer) Give(PlayerAbove(target), damage, result);
        break;
    default:
        break;
    }
    return result;
}

HitResult DeliverBlast(engine::GameObject& target, const Damage& damage) {
    HitResult result;
    for (Damageable* d : target.GetComponents<Damageable>())
        Give(d, damage, result);
    return result;
}

HitResult Explode(const Blast& b) {
    HitResult total;
    // Each object once, however many colliders it has.
    std::set<engine::GameObject*> seen{b.spared};
    std::set<engine::Rigidbody*> pushed;
    // The lower bound keeps the division by r below from dividing by zero.
    float r = std::max(b.radius, 0.01f);
    for (engine::Collider* c : engine::Physics::OverlapSphere(b.center, r, b.mask)) {
        engine::GameObject& o = c->gameObject();
        if (&o == b.spared) continue;
        // Bodies are tracked apart from objects because colliders on several objects can share one
        // body, which must be thrown only once. The push comes before the damage checks, so a body
        // whose object takes no damage is still thrown.
        if (engine::Rigidbody* rb = c->attachedRigidbody(); rb && pushed.insert(rb).second)
            rb->AddExplosionForce(b.force, b.center, r, 1.0f, engine::ForceMode::Impulse);
        if (!seen.insert(&o).second) continue;
        Damage d;
        d.point = o.transform().position();
        // The falloff is measured to the object's origin, not to its collider. With radius 5 and
        // damage 200, an origin 2 m away takes 200 * (1 - 0.4) = 120; one 5 m or more away takes 0
        // and is skipped below, even if its collider reaches into the sphere.
        d.amount = b.damage * std::clamp(1.0f - (d.point - b.center).Magnitude() / r, 0.0f, 1.0f);
        d.direction = (d.point - b.center).Normalized();
        d.attackerPosition = b.center;
        d.attacker = b.attacker;
        d.fromPlayer = b.fromPlayer;
        d.explosion = true;
        if (d.amount <= 0.0f) continue;
        HitResult h = DeliverBlast(o, d);
        total.targets += h.targets;
        total.killed = total.killed || h.killed;
        if (!total.firstTarget) total.firstTarget = h.firstTarget;
    }
    return total;
}

} // namespace kits::weapons
