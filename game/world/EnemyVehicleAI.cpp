/*
 * Drives a car through its navigation agent in two phases: a sequence that patrols the waypoints
 * while polling the distance to the target, then a chase that Update renews each frame. The
 * sequence hands over by setting chasing_, which only a knock-out clears. ApplyDamage ends both
 * phases, and knockedOut_ is not reset here.
 */
#include "game/world/EnemyVehicleAI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/serialize/Fields.h"
#include "engine/physics/Collision.h"
#include "game/missions/ShootingTaskController.h"
#include "game/weapons/ExplosiveObject.h"
#include "game/world/PlayerHits.h"

#include <limits>

namespace game {

CONVOY_REGISTER(EnemyVehicleAI)

void EnemyVehicleAI::Reflect(engine::TypeBuilder<EnemyVehicleAI>& t) {
    using E = EnemyVehicleAI;
    t.Field("m_target", &E::m_target);
    t.Field("WaypointGroup", &E::WaypointGroup);
    t.Field("waypoints", &E::waypoints);
    t.Field("currentWaypointIndex", &E::currentWaypointIndex);
    t.Field("currentWaypoint", &E::currentWaypoint);
    t.Field("targetRotation", &E::targetRotation);
    t.Field("listeningRange", &E::listeningRange);
    t.Field("speed", &E::speed);
    t.Field("m_transform", &E::m_transform);
    t.Field("agent", &E::agent);
    t.Field("stoppingDistance", &E::stoppingDistance);
    t.Field("stoppingDistanceFromPlayer", &E::stoppingDistanceFromPlayer);
    t.Operation("ApplyDamage", &E::ApplyDamage);
    t.Operation("MoveVehicle", &E::MoveVehicle);
}

void EnemyVehicleAI::Start() {
    m_transform = &transform();
    agent = GetComponent<engine::NavMeshAgent>();
    // A target set beforehand wins over the player. If neither exists, DistanceToTarget stays
    // infinite and the car keeps patrolling.
    if (!m_target)
        if (engine::GameObject* player = PlayerHits::Target()) m_target = &player->transform();
    if (!agent) {
        engine::Log::Warning("EnemyVehicleAI on ", gameObject().Path(), ": no navigation agent; it stays put");
        return;
    }
    agent->speed = speed;
    // The list is rebuilt from WaypointGroup's children; without a group it ends up empty and the
    // car waits where it is.
    waypoints.clear();
    if (engine::Transform* group = WaypointGroup)
        for (engine::Transform* w : group->children())
            waypoints.emplace_back(w);
    targetRotation = transform().rotation();
    StartSequence("MoveVehicle", MoveVehicle());
}

// The first range check comes before any wait, so a player already in range is chased at once.
// Arrival at a waypoint is polled at the same 3 s step, so the car may stand there briefly before
// it drives on.
engine::Sequence EnemyVehicleAI::MoveVehicle() {
    ChangeDestination();
    while (!knockedOut_ && DistanceToTarget() > listeningRange) {
        MoveOnWaypoints();
        co_await engine::WaitSeconds(3);
    }
    // The loop also ends on a knock-out, which must not start a chase.
    chasing_ = !knockedOut_;
}

float EnemyVehicleAI::DistanceToTarget() const {
    engine::Transform* t = m_target;
    if (!t) return std::numeric_limits<float>::infinity();
    return engine::Vector3::Distance(transform().position(), t->position());
}

void EnemyVehicleAI::ChangeDestination() {
    if (waypoints.empty()) return; // nothing to patrol: it waits where it is for the player
    // Steps before it drives: with 4 waypoints and index 0 the first goal is waypoint 1, and after
    // 3 comes 0 again.
    currentWaypointIndex = (currentWaypointIndex + 1) % static_cast<int>(waypoints.size());
    currentWaypoint = waypoints[currentWaypointIndex];
    engine::Transform* w = currentWaypoint;
    if (!w) return;
    if (engine::NavMeshAgent* a = agent) a->SetDestination(w->position());
    engine::Vector3 toward = w->position() - transform().position();
    // A direction needs some length; the squared limit of 1e-6 skips goals closer than 0.001
    // units.
    if (toward.SqrMagnitude() > 1e-6f) targetRotation = engine::Quaternion::LookRotation(toward);
}

void EnemyVehicleAI::MoveOnWaypoints() {
    engine::NavMeshAgent* a = agent;
    if (a && a->remainingDistance() < stoppingDistance) ChangeDestination();
}

void EnemyVehicleAI::FollowPlayer() {
    engine::Transform* t = m_target;
    engine::NavMeshAgent* a = agent;
    if (!t || !a) return;
    // The player moves, so the goal is set anew on each call.
    a->SetDestination(t->position());
    engine::Vector3 toward = t->position() - transform().position();
    if (toward.SqrMagnitude() > 1e-6f) targetRotation = engine::Quaternion::LookRotation(toward);
    // ranOver_ stays set, so one car runs the player over at most once, however long it stays
    // close.
    if (!ranOver_ && DistanceToTarget() < stoppingDistanceFromPlayer) {
        ranOver_ = true;
        PlayerHits::RunOver(t->gameObject(), &transform());
    }
}

void EnemyVehicleAI::Update() {
    if (knockedOut_) return;
    // The agent turns the car along its path; targetRotation only records where it means to go.
    if (chasing_) FollowPlayer();
}

void EnemyVehicleAI::OnCollisionEnter(const engine::Collision& collision) {
    if (engine::GameObject* other = collision.gameObject)
        if (auto* explosive = other->GetComponent<ExplosiveObject>()) explosive->isGrenade = false;
}

void EnemyVehicleAI::ApplyDamage() {
    // A second hit must not take the car off the task's list again or repeat the crash.
    if (knockedOut_) return;
    knockedOut_ = true;
    chasing_ = false;
    StopSequence("MoveVehicle");
    if (engine::NavMeshAgent* a = agent) a->Stop();
    // Only a car that belongs to a shooting task is counted off and crashes; any other just stops.
    if (ShootingTaskController* task = ShootingTaskController::Above(gameObject())) {
        task->RemoveEnemy(&gameObject());
        if (auto* crash = GetComponent<CrashController>()) crash->Crash();
    }
}

} // namespace game
