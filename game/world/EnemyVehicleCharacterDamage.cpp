/*
 * Takes blows off a robber's hit points and plays out his death in one of two ways. With at most
 * one rigid body he goes through Die, which puts a replacement body in his place; with more he
 * falls where he stands through RagDollDie, and Update then frees his limbs. Both ways push the
 * body using the attack data ApplyDamage stored. OnEnable has to gather the bodies first, because
 * their number picks the way.
 */
#include "game/world/EnemyVehicleCharacterDamage.h"

#include "engine/anim/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serialize/Fields.h"
#include "engine/serialize/Template.h"
#include "engine/ui/EventFields.h"
#include "game/core/SceneController.h"
#include "game/missions/ShootingTaskController.h"
#include "game/world/EnemyVehicleAttack.h"
#include "game/world/RobberSpawner.h"
#include "kits/fps/BodyRemoval.h"
#include "kits/weapons/Projectiles.h"
#include "kits/weapons/Sound.h"

#include <algorithm>

namespace game {

CONVOY_REGISTER(EnemyVehicleCharacterDamage)

void EnemyVehicleCharacterDamage::Reflect(engine::TypeBuilder<EnemyVehicleCharacterDamage>& t) {
    using D = EnemyVehicleCharacterDamage;
    t.Field("onDie", &D::onDie);
    t.Field("hitPoints", &D::hitPoints);
    t.Field("initialHitPoints", &D::initialHitPoints);
    t.Field("attackForce", &D::attackForce);
    t.Field("gunItem", &D::gunItem);
    t.Field("gunObj", &D::gunObj);
    t.Field("deadReplacement", &D::deadReplacement);
    t.Field("dieSound", &D::dieSound);
    t.Field("notParent", &D::notParent);
    t.Field("removeBody", &D::removeBody);
    t.Field("bodyStayTime", &D::bodyStayTime);
    t.Field("gunStayTime", &D::gunStayTime);
    t.Field("raymask", &D::raymask);
    t.Field("isDead", &D::isDead);
    t.Operation("ApplyDamage", &D::ApplyDamageAmount);
    t.Operation("Die", &D::Die);
}

void EnemyVehicleCharacterDamage::OnEnable() {
    myTransform = &transform();
    BodyRemoverComponent = GetComponent<kits::fps::BodyRemover>();
    // The remover stays off while he lives; the death paths switch it on when removeBody is set.
    if (removeBody && BodyRemoverComponent) BodyRemoverComponent->SetEnabled(false);
    initialHitPoints = hitPoints;
    bodies.clear();
    for (engine::Rigidbody* rb : GetComponentsInChildren<engine::Rigidbody>(true))
        bodies.emplace_back(rb);
}

void EnemyVehicleCharacterDamage::ApplyDamage(const kits::weapons::Damage& d) {
    // A point at the exact origin counts as not given, and StruckPart then judges by the line of
    // attack. Blows after death leave the stored point alone, since the delayed push belongs to
    // the fatal one.
    if (hitPoints > 0) attackPoint2 = d.point == engine::Vector3{} ? std::nullopt : std::optional(d.point);
    ApplyDamage(d.amount, d.direction, d.attackerPosition, d.attacker, d.fromPlayer, d.explosion, d.hitBody,
                d.bodyForce);
}

void EnemyVehicleCharacterDamage::ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                                              engine::Transform*, bool, bool isExplosion,
                                              engine::Rigidbody* hitBody, float bodyForce) {
    // Hit points stop at exactly 0, so any later blow ends here and neither onDie nor the death
    // itself runs twice.
    if (hitPoints <= 0) {
        isDead = true;
        return;
    }
    attackerPos2 = attackerPos;
    attackDir2 = attackDir;
    hitPoints = std::max(hitPoints - damage, 0.0f);
    explosionCheck = isExplosion;
    if (hitPoints > 0) return;

    // Listeners run while isDead is still false and the robber's object is still whole.
    onDie.Invoke();
    isDead = true;
    // A dead gunman fires no more.
    if (auto* gun = GetComponent<EnemyVehicleAttack>()) gun->SetEnabled(false);
    engine::EventLog::Write("robber down " + gameObject().Path());
    if (bodies.size() <= 1) Die();
    else if (!ragdollActive) RagDollDie(hitBody, bodyForce);
}

void EnemyVehicleCharacterDamage::PlayDieSound() const {
    if (dieSound) kits::weapons::PlayClipAt(dieSound, transform().position(), 1.0f, 1.0f, 500.0f);
}

// Placing the blast's centre below the attacker's position tilts the push upwards as well as
// outwards.
engine::Vector3 EnemyVehicleCharacterDamage::AwayFromBlast() const {
    return (transform().position() - (attackerPos2 - engine::Vector3{0, BlastCentreDepth, 0})).Normalized();
}

void EnemyVehicleCharacterDamage::Die() {
    PlayDieSound();
    if (!deadReplacement) {
        // No body to leave: the robber stays as he is, but his fight still counts him off.
        TellTheScene();
        return;
    }

    // Arrows stuck in him are his children and would be destroyed along with him at the end.
    for (kits::weapons::Arrow* arrow : GetComponentsInChildren<kits::weapons::Arrow>(true))
        arrow->Release();

    engine::GameObject* body = engine::Instantiate(deadReplacement, transform().position(), transform().rotation());
    if (!body) return;
    dead = &body->transform();
    BodyRemoverComponent = body->GetComponent<kits::fps::BodyRemover>();
    // The replacement takes on his pose before it is pushed, so it falls from the stance he died
    // in.
    CopyTransformsRecurse(transform(), body->transform());

    engine::RaycastHit hit;
    const bool struck = engine::Physics::SphereCast(attackerPos2, PushCastRadius, attackDir2, hit, PushCastRange,
                                                    raymask);
    if (struck && hit.rigidbody && attackDir2.x != 0) {
        hit.rigidbody->AddForce(attackDir2 * ReplacementPush, engine::ForceMode::Impulse);
    } else {
        // When the cast branch is not taken, an explosion throws every part with its own random
        // strength, while any other blow pushes only the part named Chest, straight away from the
        // attacker.
        for (engine::Rigidbody* rb : body->GetComponentsInChildren<engine::Rigidbody>(true)) {
            if (explosionCheck) {
                rb->AddForce(AwayFromBlast() * kits::weapons::Uniform(random_, 4.5f, 7.5f), engine::ForceMode::Impulse);
            } else if (rb->gameObject().name() == "Chest") {
                const engine::Vector3 away = (transform().position() - attackerPos2).Normalized();
                rb->AddForce(away * ReplacementPush, engine::ForceMode::Impulse);
            }
        }
    }
    // This is the remover of the replacement body, looked up above, not the robber's own.
    if (kits::fps::BodyRemover* remover = BodyRemoverComponent) {
        remover->bodyStayTime = bodyStayTime;
        remover->SetEnabled(removeBody);
    }
    // Told before Destroy, because the fight is given this object and is found through its
    // parents.
    TellTheScene();
    engine::Transform* parent = transform().parent();
    // With notParent set, the object holding the robber goes too, along with everything else under
    // it.
    engine::Destroy(notParent && parent ? &parent->gameObject() : &gameObject());
}

// Both death paths tell the fight: a ragdoll's fall would otherwise leave its task waiting.
void EnemyVehicleCharacterDamage::TellTheScene() {
    // A nonzero modeNumber means the robber is counted by the spawner above him, otherwise by his
    // shooting task; only one of the two is told.
    const bool freeMode = SceneController::instance && SceneController::instance->modeNumber != 0;
    if (freeMode) {
        engine::Transform* parent = transform().parent();
        if (RobberSpawner* spawner = parent ? parent->GetComponentInParent<RobberSpawner>(true) : nullptr)
            spawner->RemoveEnemy(&gameObject());
        return;
    }
    if (ShootingTaskController* task = ShootingTaskController::Above(gameObject())) task->RemoveEnemy(&gameObject());
}

// The struck part is chosen now, but the push waits in ApplyForce, because the limbs are still
// kinematic until Update sees ragdollActive.
void EnemyVehicleCharacterDamage::RagDollDie(engine::Rigidbody* hitBody, float) {
    ragdollActive = true;
    PlayDieSound();
    GoLimp();
    StartSequence("ApplyForce", ApplyForce(engine::Ref<engine::Rigidbody>(StruckPart(hitBody))));
    if (kits::fps::BodyRemover* remover = BodyRemoverComponent) {
        remover->bodyStayTime = bodyStayTime;
        remover->SetEnabled(removeBody);
    }
    TellTheScene();
}

engine::Sequence EnemyVehicleCharacterDamage::ApplyForce(engine::Ref<engine::Rigidbody> body) {
    // A kinematic body does not answer to forces, so this short wait gives Update the chance to
    // free the limbs first.
    co_await engine::WaitSeconds(0.02);
    if (explosionCheck) {
        for (engine::Rigidbody* rb : bodies)
            if (rb) rb->AddForce(AwayFromBlast() * kits::weapons::Uniform(random_, 2.5f, 4.5f), engine::ForceMode::Impulse);
    } else if (engine::Rigidbody* rb = body) {
        rb->AddForce(attackDir2 * attackForce, engine::ForceMode::Impulse);
    }
}

// Parents are set before their children, since moving a parent carries its children along.
// Children are matched by name and the first match wins; one without a counterpart keeps its own
// local pose.
void EnemyVehicleCharacterDamage::CopyTransformsRecurse(engine::Transform& src, engine::Transform& dst) {
    dst.SetPosition(src.position());
    dst.SetRotation(src.rotation());
    for (int i = 0; i < dst.childCount(); ++i) {
        engine::Transform* child = dst.GetChild(i);
        for (int j = 0; j < src.childCount(); ++j)
            if (src.GetChild(j)->gameObject().name() == child->gameObject().name()) {
                CopyTransformsRecurse(*src.GetChild(j), *child);
                break;
            }
    }
}

bool EnemyVehicleCharacterDamage::IsPart(const engine::Rigidbody* rb) const {
    // The robber's own body is his living capsule, never a limb.
    return rb && &rb->gameObject() != &gameObject();
}

void EnemyVehicleCharacterDamage::SetRagdoll(bool active) {
    // Freeing applies to the limbs alone, while freezing takes in the robber's own body too, so
    // that body is never made dynamic here.
    for (engine::Rigidbody* rb : bodies)
        if (rb && (!active || IsPart(rb))) rb->SetIsKinematic(!active);
    ragdollState = active;
}

void EnemyVehicleCharacterDamage::GoLimp() {
    // A running animation would keep posing the limbs against the physics.
    for (engine::Animation* anim : GetComponentsInChildren<engine::Animation>(true))
        anim->SetEnabled(false);
    // This component must stay on, as its Update frees the limbs and its sequence pushes them; the
    // remover is left for RagDollDie to set.
    for (const auto& c : gameObject().components())
        if (auto* b = dynamic_cast<engine::Behaviour*>(c.get());
            b && b != this && b != static_cast<engine::Behaviour*>(BodyRemoverComponent.get()))
            b->SetEnabled(false);
    for (engine::Rigidbody* rb : bodies)
        if (IsPart(rb)) {
            // With every limb directly under the robber, none is dragged along by another limb's
            // transform.
            rb->transform().SetParent(&transform(), true);
            rb->gameObject().SetLayer(kits::weapons::layers::Ragdolls);
        }
}

// Picks the limb to push: the one reported as hit, else the one whose centre of mass lies nearest
// the hit point, or nearest the line of attack if no point is known.
engine::Rigidbody* EnemyVehicleCharacterDamage::StruckPart(engine::Rigidbody* hitBody) const {
    if (IsPart(hitBody)) return hitBody;
    engine::Rigidbody* best = nullptr;
    float bestScore = 0;
    const engine::Vector3 dir = attackDir2.Normalized();
    for (engine::Rigidbody* rb : bodies) {
        if (!IsPart(rb)) continue;
        const engine::Vector3 c = rb->worldCenterOfMass();
        float score;
        if (attackPoint2) {
            score = engine::Vector3::Distance(c, *attackPoint2);
        } else {
            const engine::Vector3 to = c - attackerPos2;
            // Takes away the part along the line, leaving the sideways distance. With the attacker
            // at the origin and dir (0,0,1), a centre at (1,0,5) scores 1 and one at (0.2,0,8)
            // scores 0.2, so the farther limb wins.
            score = (to - dir * engine::Vector3::Dot(to, dir)).Magnitude();
        }
        if (!best || score < bestScore) {
            best = rb;
            bestScore = score;
        }
    }
    // Without any limb this may be null, and ApplyForce then pushes nothing unless it was an
    // explosion.
    return best ? best : hitBody;
}

void EnemyVehicleCharacterDamage::Update() {
    if (bodies.size() <= 1) return;
    if (!ragdollActive) {
        // Runs on the first update, and again if ragdollActive is cleared after a fall: the bodies
        // are frozen, the gun is shown and the dropped one is removed.
        if (ragdollState || !initialised_) {
            SetRagdoll(false);
            if (engine::Transform* gun = gunObj) gun->gameObject().SetActive(true);
            if (engine::GameObject* dropped = gunInst) engine::Destroy(dropped);
            initialised_ = true;
        }
        return;
    }
    // SetRagdoll records the state, so the fall and the gun drop below happen once per death.
    if (ragdollState) return;
    SetRagdoll(true);
    engine::Transform* gun = gunObj;
    if (!gun) return;
    gun->gameObject().SetActive(false);
    if (!gunItem) return;
    engine::GameObject* item = engine::Instantiate(gunItem, gun->position(), gun->rotation());
    if (!item) return;
    gunInst = item;
    item->transform().Rotate({0, 180, 180});
    // The shift follows the robber's forward direction, not that of the item, which has just been
    // turned.
    item->transform().SetPosition(item->transform().position() + transform().forward() * GunDropAhead);
    // A gunStayTime of 0 or less sets no removal, so the gun stays.
    if (gunStayTime > 0)
        if (auto* pickup = item->GetComponent<kits::fps::WeaponPickup>()) pickup->RemoveAfter(gunStayTime);
}

} // namespace game
