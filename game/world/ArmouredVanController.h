#pragma once

#include "engine/core/Component.h"
#include "engine/core/RandomSeed.h"

#include <random>
#include <vector>

namespace engine {
class NavMeshAgent;
}

namespace game {

class ArmouredInputControl;
class ArmouredRigidbody;
class LevelsUIManager;
class PlayerController;

// The AI-driven armoured van of a convoy battle. It takes over from the driven van where that one
// stood, waits on the robbers-attack pop-up, then circles the van route on its navigation agent
// with the shooter on its roof, while the robbers' cars (the children of enemyParent) chase it at
// staggered distances and open fire 3 s after it sets off. When the last of them is dead the task's
// blink panel shows; the van drives on.
class ArmouredVanController : public engine::Behaviour {
    CONVOY_COMPONENT(ArmouredVanController, engine::Behaviour)
public:
    engine::Ref<LevelsUIManager> m_levelUIManager;
    engine::Ref<PlayerController> m_playerController;
    engine::Ref<engine::Transform> FPSTransform;
    engine::Ref<engine::Transform> FPSTargetParent;
    engine::Ref<engine::Transform> fpsCamera;
    engine::Ref<engine::Transform> waypointManagerParent;
    int currentWaypointIndex = 0;
    engine::Ref<engine::Transform> currentWaypoint;
    int direction = 1;
    float stoppingDistance = 2;
    engine::Ref<engine::NavMeshAgent> agent;
    // The shooter's movement body, its camera object and its input, once it is on the roof.
    engine::Ref<ArmouredRigidbody> m_fpsRigidbodyWalker;
    engine::Ref<engine::GameObject> FPSCameraObj;
    engine::Ref<ArmouredInputControl> m_InputControl;
    int nextPoint = 0;
    engine::Ref<engine::Transform> enemyParent;
    std::vector<engine::Ref<engine::NavMeshAgent>> enemyAgents;
    float firstEnemyStoppingDistance = 20;
    bool hasInitialized = false;
    int range = 5;

    // Bound to the robbers-attack pop-up's button.
    void StartAttack();
    void SetSound();
    void ActivateEnemyAttack();
    // The waypoint to start from, nearest of those within `range` of nextPoint, and the way round.
    int getNextPoint();
    void MoveOnWaypoints();
    void ChangeDestination();
    void ChangeEnemyDestination(int enemyIndex);

    int WaypointCount() const;
    // Whether the blink panel has been asked for (once, when the last robber is found dead).
    bool allEnemiesDown() const { return allDown_; }

    void Start() override;
    void Update() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<ArmouredVanController>& t);

private:
    engine::Sequence ActivatingAttack();
    engine::Sequence Move();
    engine::Sequence activateFPSPlayer();
    void RestaggerEnemies();
    void AllEnemiesDown();
    engine::Transform* Waypoint(int index) const;
    // The shooter's body and camera leave the roof for their own player object again, once a later
    // task has switched that player off.
    void ReleaseRider();
    void Park();

    bool allDown_ = false;
    // What the roof holds of the shooter, and where each part came from.
    struct Carried {
        engine::Ref<engine::GameObject> part;
        engine::Ref<engine::Transform> home;
        bool obstacleOn = false;
    };
    std::vector<Carried> carried_;
    engine::Ref<engine::GameObject> rider_;
    std::mt19937 random_{engine::NextRandomSeed()};
};

} // namespace game
