#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace game {

// On the camera rig that camera-view tasks fly: shows one of its child cameras, and hands the speed
// zones it flies into to the task.
class CameraPlayerController : public engine::Behaviour {
    CONVOY_COMPONENT(CameraPlayerController, engine::Behaviour)
public:
    static constexpr const char* SpeedZoneTag = "SpeedCheck";

    std::vector<engine::Ref<engine::GameObject>> cameraObjects;

    // Shows camera `objectId`; with `shouldHideOthers` the rest go dark. An id the rig does not
    // have is reported and changes nothing.
    void LockObjects(int objectId, bool shouldHideOthers);

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<CameraPlayerController>& t);
};

} // namespace game
