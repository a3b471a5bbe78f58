/*
 * Flies the player object along a list of waypoints and then moves the mission on. OnEnable starts
 * Fly, which waits until the game controller and player are ready, collects the waypoints and
 * calls Move once per pass until currentPath runs off the end of the list; TaskComplete follows
 * after a delay. ChangeCameraViewSpeed writes straight into the speed, rotationSpeed and
 * stoppingDistance of the task above it, and since those fields are read again on each pass, a
 * change takes effect in mid-flight.
 */
#include "game/missions/CameraViewTaskController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/serialize/Fields.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/world/PathStep.h"
#include "game/world/PlayerConfig.h"
#include "game/world/PlayerController.h"
#include "kits/vehicle/VehicleCameraController.h"
#include "kits/vehicle/VehicleViewConfig.h"


namespace game {

CONVOY_REGISTER(CameraViewTaskController)
CONVOY_REGISTER(ChangeCameraViewSpeed)

void CameraViewTaskController::Reflect(engine::TypeBuilder<CameraViewTaskController>& t) {
    t.Field("cameraObjectId", &CameraViewTaskController::cameraObjectId);
    t.Field("speed", &CameraViewTaskController::speed);
    t.Field("rotationSpeed", &CameraViewTaskController::rotationSpeed);
    t.Field("taskCompleteTime", &CameraViewTaskController::taskCompleteTime);
    t.Field("stoppingDistance", &CameraViewTaskController::stoppingDistance);
    t.Field("moveDelay", &CameraViewTaskController::moveDelay);
    t.Operation("TaskComplete", &CameraViewTaskController::TaskComplete);
    t.Operation("Move", &CameraViewTaskController::Move);
}

void CameraViewTaskController::OnEnable() { StartSequence("Fly", Fly()); }

engine::Sequence CameraViewTaskController::Fly() {
    // The task can be enabled before the game controller exists, so this looks again each frame
    // instead of giving up.
    while (!GameController::instance)
        co_await engine::NextFrame();
    auto* config = GetComponent<PlayerConfig>();
    while (config && !config->hasPlayerInitialized)
        co_await engine::NextFrame();

    PlayerController* players = GameController::instance->m_playerController;
    engine::GameObject* player = players ? players->m_player() : nullptr;
    if (!player) {
        engine::Log::Error("CameraViewTaskController on '", gameObject().Path(), "': no player to fly");
        co_return;
    }
    cameraTarget = &player->transform();
    paths.clear();
    // The second child holds the waypoints, in flying order. With none, the loop below sets
    // taskComplete on its first pass, and the mission still moves on after taskCompleteTime.
    pathParent = transform().childCount() > 1 ? transform().GetChild(1) : nullptr;
    if (pathParent)
        for (int i = 0; i < pathParent->childCount(); ++i)
            paths.emplace_back(pathParent->GetChild(i));
    else
        engine::Log::Warning("CameraViewTaskController on '", gameObject().Path(),
                             "': no path (second child); the view ends at once");

    for (;;) {
        // Reached one pass after the flag is set below. The sequence ends here and Invoke carries
        // the remaining delay, 12 s by default.
        if (taskComplete) {
            Invoke("TaskComplete", taskCompleteTime);
            co_return;
        }
        if (currentPath < static_cast<int>(paths.size())) {
            Move();
            engine::Transform* point = paths[static_cast<size_t>(currentPath)];
            if (point && cameraTarget) {
                const float distance = engine::Vector3::Distance(cameraTarget->position(), point->position());
                // A speed of 0 or less holds the flight at this waypoint even when the distance
                // matches. A trigger with speed 0 and keepSpeedForTime 3 therefore holds it for 3
                // s, if the speed before was positive.
                if (WaypointReached(distance, stoppingDistance) && speed > 0) ++currentPath;
            } else {
                ++currentPath; // a waypoint removed from the scene is passed over
            }
        } else {
            taskComplete = true;
        }
        co_await engine::WaitSeconds(moveDelay);
    }
}

void CameraViewTaskController::Move() {
    if (!cameraTarget || currentPath < 0 || currentPath >= static_cast<int>(paths.size())) return;
    engine::Transform* point = paths[static_cast<size_t>(currentPath)];
    if (!point) return;
    StepToward(*cameraTarget, point->position(), speed, rotationSpeed, engine::Time::DeltaTime());
}

void CameraViewTaskController::TaskComplete() {
    GameController* gc = GameController::instance;
    if (!gc) return;
    // The follow mode is set before ChangeTask, so that a camera mode chosen by the next task is
    // not overwritten here.
    if (kits::VehicleCameraController* cam = gc->vehicleCamera) cam->mode = kits::VehicleCameraController::SmoothFollow;
    if (LevelsController* levels = gc->m_levelController) levels->ChangeTask();
}

void ChangeCameraViewSpeed::Reflect(engine::TypeBuilder<ChangeCameraViewSpeed>& t) {
    t.Field("speed", &ChangeCameraViewSpeed::speed);
    t.Field("keepSpeedForTime", &ChangeCameraViewSpeed::keepSpeedForTime);
    t.Field("rotationSpeed", &ChangeCameraViewSpeed::rotationSpeed);
    t.Field("stoppingDistance", &ChangeCameraViewSpeed::stoppingDistance);
    t.Operation("UpdateAll", &ChangeCameraViewSpeed::UpdateAll);
    t.Operation("ChangeSpeed", &ChangeCameraViewSpeed::ChangeSpeed);
    t.Operation("ChangeStoppingDistance", &ChangeCameraViewSpeed::ChangeStoppingDistance);
    t.Operation("ChangeRotationSpeed", &ChangeCameraViewSpeed::ChangeRotationSpeed);
}

void ChangeCameraViewSpeed::Awake() {
    m_cameraViewController = GetComponentInParent<CameraViewTaskController>(true);
    if (!m_cameraViewController)
        engine::Log::Warning("ChangeCameraViewSpeed on '", gameObject().Path(),
                             "': no CameraViewTaskController above it; it changes nothing");
}

void ChangeCameraViewSpeed::UpdateAll() {
    ChangeSpeed();
    ChangeStoppingDistance();
    ChangeRotationSpeed();
}

void ChangeCameraViewSpeed::ChangeSpeed() {
    CameraViewTaskController* task = m_cameraViewController;
    if (!task) return;
    // The old speed is read before it is overwritten; the other order would restore the trigger's
    // own value. With a task speed of 1, speed 2 and keepSpeedForTime 5, the task runs at 2 for 5
    // s and then returns to 1.
    if (keepSpeedForTime >= 0) StartSequence(RestoreSpeedLater(task->speed));
    task->speed = speed;
}

engine::Sequence ChangeCameraViewSpeed::RestoreSpeedLater(float previous) {
    co_await engine::WaitSeconds(keepSpeedForTime);
    if (CameraViewTaskController* task = m_cameraViewController) task->speed = previous;
}

// Unlike the speed, this stays until something else changes it; keepSpeedForTime does not apply.
void ChangeCameraViewSpeed::ChangeStoppingDistance() {
    if (CameraViewTaskController* task = m_cameraViewController) task->stoppingDistance = stoppingDistance;
}

void ChangeCameraViewSpeed::ChangeRotationSpeed() {
    if (CameraViewTaskController* task = m_cameraViewController) task->rotationSpeed = rotationSpeed;
}

} // namespace game
