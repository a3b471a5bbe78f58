#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {
class NavMeshAgent;
}

namespace game {

// A robbers' car on its own: patrols its loop of waypoints, checking every 3 s whether the player
// on foot has come within listening range; from then on it chases the player for good and runs the
// player over when it gets close.
class EnemyVehicleAI : public engine::Behaviour {
    CONVOY_COMPONENT(EnemyVehicleAI, engine::Behaviour)
public:
    engine::Ref<engine::Transform> m_target;
    engine::Ref<engine::Transform> WaypointGroup;
    std::vector<engine::Ref<engine::Transform>> waypoints;
    int currentWaypointIndex = 0;
    engine::Ref<engine::Transform> currentWaypoint;
    engine::Quaternion targetRotation;
    float listeningRange = 40;
    float speed = 10;
    engine::Ref<engine::Transform> m_transform;
    engine::Ref<engine::NavMeshAgent> agent;
    float stoppingDistance = 2;
    float stoppingDistanceFromPlayer = 10;

    // Knocked out: the car stops where it is and hunts no more.
    void ApplyDamage();
    bool isChasing() const { return chasing_; }
    bool isKnockedOut() const { return knockedOut_; }

    void Start() override;
    void Update() override;
    // A grenade that bounces off the car goes off as an explosive, not as a thrown grenade.
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<EnemyVehicleAI>& t);

private:
    engine::Sequence MoveVehicle();
    void ChangeDestination();
    void MoveOnWaypoints();
    void FollowPlayer();
    float DistanceToTarget() const;

    bool chasing_ = false;
    bool knockedOut_ = false;
    bool ranOver_ = false;
};

} // namespace game
