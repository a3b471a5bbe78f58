#pragma once

#include "engine/core/Component.h"

namespace game {

class PlayerController;

// On a driving task: keeps the van route's waypoint track on or off for the task, and on a task that
// leads into the robbers' attack hands the driven van over to the convoy after `drivingTimer`
// seconds (the traffic leaves the streets for the battle).
class DrivingTaskController : public engine::Behaviour {
    CONVOY_COMPONENT(DrivingTaskController, engine::Behaviour)
public:
    bool shouldBattle = false;
    bool shouldKeepWaypointsTrack = false;
    float drivingTimer = 10.0f;
    engine::Ref<PlayerController> m_PlayerController;

    engine::Sequence StartAttack();

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<DrivingTaskController>& t);
};

} // namespace game
