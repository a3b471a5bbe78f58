/*
 * Lists the rig's direct children as its cameras, so a camera id is simply a child index. Awake
 * builds that list, LockObjects switches its entries on and off, and the trigger handler passes a
 * tagged speed zone on to the mission component it carries.
 */
#include "game/world/CameraPlayerController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/serialize/Fields.h"
#include "game/missions/CameraViewTaskController.h"

namespace game {

CONVOY_REGISTER(CameraPlayerController)

void CameraPlayerController::Reflect(engine::TypeBuilder<CameraPlayerController>&) {}

void CameraPlayerController::Awake() {
    // LockObjects may have run this already; clearing first keeps the children from being listed
    // twice.
    cameraObjects.clear();
    for (int i = 0; i < transform().childCount(); ++i)
        cameraObjects.emplace_back(&transform().GetChild(i)->gameObject());
}

void CameraPlayerController::LockObjects(int objectId, bool shouldHideOthers) {
    // The task may choose before the rig has first been switched on.
    if (cameraObjects.empty()) Awake();
    if (objectId < 0 || objectId >= static_cast<int>(cameraObjects.size())) {
        engine::Log::Error("CameraPlayerController on '", gameObject().Path(), "': no camera ", objectId, " (",
                           cameraObjects.size(), " cameras)");
        return;
    }
    for (size_t i = 0; i < cameraObjects.size(); ++i) {
        engine::GameObject* camera = cameraObjects[i];
        // An empty entry keeps its slot, so the ids after it do not shift.
        if (!camera) continue;
        if (static_cast<int>(i) == objectId) camera->SetActive(true);
        else if (shouldHideOthers) camera->SetActive(false);
    }
}

void CameraPlayerController::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag(SpeedZoneTag)) return;
    if (auto* zone = other.GetComponent<ChangeCameraViewSpeed>()) zone->UpdateAll();
}

} // namespace game
