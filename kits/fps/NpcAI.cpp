/*
 * Runs a non-player character as a state machine that Update steps once a frame. A follower trails
 * its target; a hostile looks for its target with CanSee, records the sighting in lastSeen_ and
 * lastSeenAt_, goes from Idle through Alerted to Fighting, and lets Fight choose between cover,
 * searching and bursts. Fight calls Shoot for each round, which passes hits to onShotHit. Update
 * must refresh the sighting before Fight runs, since Fight judges visibility from its age.
 */
#include "kits/fps/NpcAI.h"

#include "engine/anim/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/serialize/Fields.h"

#include <algorithm>
#include <cmath>

namespace kits::fps {

CONVOY_REGISTER(NpcAI)

void NpcAI::Reflect(engine::TypeBuilder<NpcAI>& t) {
    t.Field("factionNum", &NpcAI::factionNum);
    t.Field("followOnUse", &NpcAI::followOnUse);
    t.Field("following", &NpcAI::following);
    t.Field("target", &NpcAI::target);
    t.Field("sightRange", &NpcAI::sightRange);
    t.Field("reactionTime", &NpcAI::reactionTime);
    t.Field("burstMin", &NpcAI::burstMin);
    t.Field("burstMax", &NpcAI::burstMax);
    t.Field("shotInterval", &NpcAI::shotInterval);
    t.Field("burstPauseMin", &NpcAI::burstPauseMin);
    t.Field("burstPauseMax", &NpcAI::burstPauseMax);
    t.Field("accuracyNear", &NpcAI::accuracyNear);
    t.Field("accuracyFar", &NpcAI::accuracyFar);
    t.Field("damagePerShot", &NpcAI::damagePerShot);
    t.Field("spreadDegrees", &NpcAI::spreadDegrees);
    t.Field("coverSearchRadius", &NpcAI::coverSearchRadius);
    t.Field("strafeDistance", &NpcAI::strafeDistance);
    t.Field("engageRange", &NpcAI::engageRange);
    t.Field("eyeHeight", &NpcAI::eyeHeight);
    t.Field("huntRange", &NpcAI::huntRange);
    t.Field("shotMask", &NpcAI::shotMask);
    t.Field("shotSound", &NpcAI::shotSound);
    t.Operation("CommandFollow", &NpcAI::CommandFollow);
    t.Operation("SetCrouch", &NpcAI::SetCrouch);
    t.Operation("StandDown", &NpcAI::StandDown);
}

namespace {
// Looked up by name on each call; a scene without the manager gives null, and the character then
// just skips registration.
NpcRegistry* Registry() {
    engine::GameObject* manager = engine::GameObject::Find(NpcRegistry::ObjectName);
    return manager ? manager->GetComponent<NpcRegistry>() : nullptr;
}
} // namespace

void NpcAI::Awake() {
    // Bad tuning would divide by nothing or never end a burst.
    burstMin = std::max(burstMin, 1);
    // burstMin is fixed first because burstMax is raised to it: 5 and 2 become 5 and 5. Fight's
    // integer distribution needs min <= max.
    burstMax = std::max(burstMax, burstMin);
    shotInterval = std::max(shotInterval, 0.02f);
    sightRange = std::max(sightRange, 1.0f);
}

void NpcAI::OnEnable() {
    if (NpcRegistry* r = Registry()) r->Register(*this);
}

void NpcAI::OnDisable() {
    if (NpcRegistry* r = Registry()) r->Unregister(*this);
}

float NpcAI::Random(float lo, float hi) { return std::uniform_real_distribution<float>(lo, std::max(lo, hi))(random_); }

void NpcAI::Play(const char* clip) {
    auto* anim = GetComponentInChildren<engine::Animation>();
    // Update asks for the same clip every frame while following, so a clip already playing is left
    // alone rather than faded in again.
    if (anim && anim->HasClip(clip) && !anim->IsPlaying(clip)) anim->CrossFade(clip, 0.2f);
}

void NpcAI::CommandFollow(bool follow) {
    // Both are set: MoveFollowersTo reads the flag through followingPlayer, while Update acts on
    // the state.
    following = follow;
    state_ = follow ? State::Following : State::Idle;
}

bool NpcAI::IsBehind(engine::Vector3 point, float within) const {
    engine::Vector3 to = point - transform().position();
    to.y = 0;
    const float distance = to.Magnitude();
    if (distance > within || distance < 1e-4f) return false;
    engine::Vector3 forward = transform().forward();
    forward.y = 0;
    // Below -0.5 means more than 120 degrees from straight ahead, a cone reaching 60 degrees to
    // either side of directly behind.
    return engine::Vector3::Dot(forward.Normalized(), to / distance) < -0.5f;
}

void NpcAI::SetCrouch(bool crouch) {
    crouching_ = crouch;
    Play(crouch ? "crouch" : "idle");
}

void NpcAI::Alert() {
    if (state_ != State::Idle || factionNum != Hostile) return;
    // Only the place is set, not lastSeen_, so the character turns toward the target but Fight
    // holds fire until CanSee succeeds.
    if (engine::Transform* who = target) lastSeenAt_ = who->position();
    state_ = State::Alerted;
    nextShotAt_ = engine::Time::Now() + reactionTime;
    shotsLeftInBurst_ = 0;
}

void NpcAI::StandDown() {
    state_ = State::Idle;
    // Disabling this component stops Update but not the agent, which would carry on to its
    // destination.
    if (auto* agent = GetComponent<engine::NavMeshAgent>()) agent->isStopped = true;
    SetEnabled(false);
}

void NpcAI::MoveTo(engine::Vector3 point) {
    if (auto* agent = GetComponent<engine::NavMeshAgent>()) {
        // StandDown leaves the agent stopped, so it has to be released before a new destination
        // can move it.
        agent->isStopped = false;
        agent->SetDestination(point);
    }
}

bool NpcAI::CanSee(engine::Vector3 point) const {
    const engine::Vector3 eye = transform().position() + engine::Vector3{0, eyeHeight, 0};
    const engine::Vector3 to = point - eye;
    const float distance = to.Magnitude();
    if (distance > sightRange) return false;
    if (distance < 1e-3f) return true;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(eye, to / distance, hit, distance, shotMask,
                                  engine::QueryTriggerInteraction::Ignore))
        return true;
    // Its own body, or the target itself, does not hide the target.
    engine::Transform* struck = hit.transform;
    for (engine::Transform* t = struck; t; t = t->parent())
        if (t == &transform() || t == target.get()) return true;
    // Something struck within 0.3 m of the point does not hide it: at 10 m, a hit at 9.8 still
    // counts as seen and one at 9.5 does not.
    return hit.distance >= distance - 0.3f;
}

bool NpcAI::Hunting() const {
    const engine::Transform* who = target;
    return huntRange > 0 && who && engine::Vector3::Distance(who->position(), transform().position()) < huntRange;
}

void NpcAI::FindCover() {
    hasCover_ = false;
    // Starting at the radius makes one test do both jobs: spots at or beyond it are dropped, and
    // the nearest of the rest wins.
    float best = coverSearchRadius;
    for (engine::GameObject* spot : engine::GameObject::FindGameObjectsWithTag(CoverTag)) {
        const float d = engine::Vector3::Distance(spot->transform().position(), transform().position());
        if (d < best) {
            best = d;
            cover_ = spot->transform().position();
            hasCover_ = true;
        }
    }
}

void NpcAI::Update() {
    const float now = engine::Time::Now();
    engine::Transform* who = target;
    auto* agent = GetComponent<engine::NavMeshAgent>();

    if (state_ == State::Following) {
        if (who && agent && engine::Vector3::Distance(who->position(), transform().position()) > 3)
            MoveTo(who->position());
        Play(agent && agent->velocity().SqrMagnitude() > 0.5f ? "run" : "idle");
        return;
    }
    if (factionNum != Hostile || !who) return;

    // Looks at a point 1.2 m above the target's position; Shoot aims at the same height, so what
    // is seen is what is shot at.
    const engine::Vector3 aimAt = who->position() + engine::Vector3{0, 1.2f, 0};
    const bool seen = CanSee(aimAt);
    if (seen) {
        lastSeen_ = now;
        lastSeenAt_ = who->position();
    }
    switch (state_) {
    case State::Idle:
        if (!seen) {
            // Hunting: head for the target along the walkable mesh, looked for again every second.
            if (agent && now >= nextHuntAt_ && Hunting()) {
                MoveTo(who->position());
                Play("run");
                nextHuntAt_ = now + 1.0f;
            }
            return;
        }
        state_ = State::Alerted;
        nextShotAt_ = now + reactionTime;
        shotsLeftInBurst_ = 0;
        FindCover();
        if (hasCover_) MoveTo(cover_);
        Play(hasCover_ ? "run" : "aim");
        return;
    case State::Alerted:
        if (now >= nextShotAt_) state_ = State::Fighting;
        break;
    default:
        break;
    }
    if (state_ != State::Alerted) Fight(now);

    // Turn to face the fight.
    engine::Vector3 look = lastSeenAt_ - transform().position();
    look.y = 0;
    // A zero vector gives no direction to face. The turn covers a share of what is left, 16% in a
    // 0.02 s frame, and the cap stops overshoot in frames longer than 0.125 s.
    if (look.SqrMagnitude() > 1e-4f)
        transform().SetRotation(engine::Quaternion::Slerp(transform().rotation(), engine::Quaternion::LookRotation(look),
                                                          std::min(1.0f, 8.0f * engine::Time::DeltaTime())));
}

void NpcAI::Fight(float now) {
    auto* agent = GetComponent<engine::NavMeshAgent>();
    // Update stamps lastSeen_ with this same now when the target is visible, so the age is then
    // exactly zero.
    const bool seen = now - lastSeen_ < 0.05f;
    // The agent halts stoppingDistance short of its goal, so the arrival radius grows with it: a
    // stopping distance of 2 gives 2.5 m.
    if (hasCover_ && !inCover_ && agent &&
        engine::Vector3::Distance(transform().position(), cover_) < std::max(1.0f, agent->stoppingDistance + 0.5f)) {
        inCover_ = true;
        SetCrouch(true);
    }
    if (!seen) {
        if (now - lastSeen_ > 3 && agent && Hunting()) {
            // A hunter does not wait where the target was: it leaves cover and walks the mesh to where
            // the target is now, until it comes into view again.
            if (inCover_) SetCrouch(false);
            // FindCover runs only on leaving Idle, so from here the rest of this fight is in the
            // open.
            inCover_ = hasCover_ = false;
            if (now >= nextHuntAt_) {
                MoveTo(target->position());
                Play("run");
                nextHuntAt_ = now + 1.0f;
            }
        } else if (now - lastSeen_ > 3 && agent && !inCover_) {
            // Lost the target for a while: go and look where it was.
            MoveTo(lastSeenAt_);
        }
        return;
    }
    if (now < nextShotAt_) return;
    if (shotsLeftInBurst_ <= 0) {
        shotsLeftInBurst_ = std::uniform_int_distribution<int>(burstMin, burstMax)(random_);
        // Up from cover to shoot; or a side-step before the burst when there is none.
        const engine::Vector3 toTarget = lastSeenAt_ - transform().position();
        if (inCover_) {
            SetCrouch(false);
        } else if (agent && engageRange > 0 && toTarget.Magnitude() > engageRange) {
            MoveTo(transform().position() + toTarget.Normalized() * 6.0f);
        } else if (agent && strafeDistance > 0) {
            // The sign flips first, so with a distance of 3 successive bursts step 3 m left, then
            // 3 m right.
            strafeSide_ = -strafeSide_;
            MoveTo(transform().position() + transform().right() * (strafeSide_ * strafeDistance));
        }
        Play("aim");
    }
    Shoot();
    // With the defaults a burst of three fires at about 0, 0.16 and 0.32 s, then waits 1.0 to 2.2
    // s, crouching again if in cover.
    if (--shotsLeftInBurst_ > 0) {
        nextShotAt_ = now + shotInterval;
    } else {
        nextShotAt_ = now + Random(burstPauseMin, burstPauseMax);
        if (inCover_) SetCrouch(true);
    }
}

void NpcAI::Shoot() {
    engine::Transform* who = target;
    if (!who) return;
    ++shotsFired_;
    if (shotSound)
        if (auto* source = GetComponent<engine::AudioSource>()) source->PlayOneShot(shotSound);
    const engine::Vector3 eye = transform().position() + engine::Vector3{0, eyeHeight, 0};
    const engine::Vector3 aimAt = who->position() + engine::Vector3{0, 1.2f, 0};
    const float distance = engine::Vector3::Distance(eye, aimAt);
    const float t = std::clamp(distance / sightRange, 0.0f, 1.0f);
    // Linear between the two: with the defaults at 22.5 m, t is 0.5 and the chance is 0.75 - 0.65
    // * 0.5 = 0.425.
    const float chance = accuracyNear + (accuracyFar - accuracyNear) * t;
    engine::Vector3 dir = (aimAt - eye).Normalized();
    if (Random(0, 1) >= chance) {
        // A miss goes wide: past the target to one side or over it.
        const float yaw = Random(1, spreadDegrees + 1) * (Random(0, 1) < 0.5f ? -1.0f : 1.0f);
        // With the default spread of 4, yaw is 1 to 5 degrees to either side and pitch 0.5 to 2.5;
        // the added offsets keep even a zero spread off the line.
        const float pitch = Random(0.5f, spreadDegrees * 0.5f + 0.5f);
        dir = engine::Quaternion::Euler(-pitch, yaw, 0) * dir;
    }
    // A miss is still traced and may strike something else; the reach of 1.5 times sightRange lets
    // it land behind the target.
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(eye, dir, hit, sightRange * 1.5f, shotMask, engine::QueryTriggerInteraction::Ignore))
        return;
    for (engine::Transform* tr = hit.transform; tr; tr = tr->parent())
        if (tr == &transform()) return; // its own body
    if (onShotHit) onShotHit(hit, damagePerShot);
}

} // namespace kits::fps
