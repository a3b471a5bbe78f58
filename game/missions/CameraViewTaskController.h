#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace game {

// A task that shows rather than asks: the camera rig flies along the waypoints under the task's
// second child, speed triggers on the way changing its pace, and the task ends a set time after the
// last waypoint.
class CameraViewTaskController : public engine::Behaviour {
    CONVOY_COMPONENT(CameraViewTaskController, engine::Behaviour)
public:
    int cameraObjectId = 0;
    engine::Ref<engine::Transform> cameraTarget;
    engine::Ref<engine::Transform> pathParent;
    std::vector<engine::Ref<engine::Transform>> paths;
    float speed = 1;
    float rotationSpeed = 1;
    float taskCompleteTime = 12;
    // A waypoint counts as reached when the distance to it, cut to whole units, equals this.
    float stoppingDistance = 0;
    float moveDelay = 0;
    int currentPath = 0;
    bool taskComplete = false;

    // Back to the follow camera, and on to the next task.
    void TaskComplete();
    // One step toward the current waypoint, turning to face it.
    void Move();

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<CameraViewTaskController>& t);

private:
    engine::Sequence Fly();
};

// A trigger on the camera's path that changes how the fly-through moves from there on (or for a
// while, then puts the speed back).
class ChangeCameraViewSpeed : public engine::Behaviour {
    CONVOY_COMPONENT(ChangeCameraViewSpeed, engine::Behaviour)
public:
    float speed = 2;
    float keepSpeedForTime = -1; // seconds; negative keeps it for good
    float rotationSpeed = 0.5f;
    float stoppingDistance = 0;
    engine::Ref<CameraViewTaskController> m_cameraViewController;

    void UpdateAll();
    void ChangeSpeed();
    void ChangeStoppingDistance();
    void ChangeRotationSpeed();

    void Awake() override;

    static void Reflect(engine::TypeBuilder<ChangeCameraViewSpeed>& t);

private:
    engine::Sequence RestoreSpeedLater(float previous);
};

} // namespace game
