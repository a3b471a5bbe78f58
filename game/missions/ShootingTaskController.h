#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace game {

// A task that ends when every robber under the task's second child is down: each death takes its
// robber off the list, and the last one starts the blink panel.
class ShootingTaskController : public engine::Behaviour {
    CONVOY_COMPONENT(ShootingTaskController, engine::Behaviour)
public:
    // The on-foot player's weapon for the fight.
    static constexpr int TaskWeapon = 4;

    engine::Ref<engine::Transform> enemiesParent;
    std::vector<engine::Ref<engine::GameObject>> enemies;

    // The robber's own object, or a robber inside a listed group (which is down once none of its
    // robbers stands). Anything else changes nothing, but an empty list still starts the blink panel.
    void RemoveEnemy(engine::GameObject* enemyToRemove);

    // The task among the parents of `dying`, if any.
    static ShootingTaskController* Above(engine::GameObject& dying);

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<ShootingTaskController>& t);
};

// A rocket task: the player is handed the launcher for a target that ends the task when destroyed.
class RocketTaskController : public engine::Behaviour {
    CONVOY_COMPONENT(RocketTaskController, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> objectToDestroy;
    engine::Ref<engine::GameObject> indicatorMaterial;

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<RocketTaskController>& t);
};

// The burn-out of a destroyed vehicle: it stops where it is, catches fire, and leaves the minimap
// and the edge pointers; removed after a second unless told to stay burning.
class CrashController : public engine::Behaviour {
    CONVOY_COMPONENT(CrashController, engine::Behaviour)
public:
    engine::Ref<engine::Transform> body;
    engine::Ref<engine::GameObject> fire;
    bool shouldDestroyVehicle = true;

    void Crash();
    engine::Sequence waitGameOver();

    static void Reflect(engine::TypeBuilder<CrashController>& t);
};

// On the on-foot player: a hint when it walks into a zone that wants it to crouch.
class FPSTriggerController : public engine::Behaviour {
    CONVOY_COMPONENT(FPSTriggerController, engine::Behaviour)
public:
    static constexpr const char* CrouchZoneTag = "CrouchNotify";
    static constexpr const char* CrouchHint = "CROUCH TO GET IN";

    engine::Ref<class LevelsUIManager> m_levelUIManager;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<FPSTriggerController>& t);
};

} // namespace game
