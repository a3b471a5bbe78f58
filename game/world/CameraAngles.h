#pragma once

#include "engine/core/GameObject.h"

namespace engine {
template <class S>
class RecordBuilder;
}

namespace game {

class MyVehicleViewConfig;

// The six viewpoints of a vehicle, each an object carrying a MyVehicleViewConfig. The HUD also uses
// the record for the six "selected" marks of its camera buttons.
struct CameraAngles {
    engine::Ref<engine::GameObject> LeftCamera;
    engine::Ref<engine::GameObject> RightCamera;
    engine::Ref<engine::GameObject> FrontCameraReverse;
    engine::Ref<engine::GameObject> TopCamera;
    engine::Ref<engine::GameObject> FrontCameraForward;
    engine::Ref<engine::GameObject> BackCamera;

    // The view configuration on a viewpoint object; none when the object or its component is missing.
    static MyVehicleViewConfig* ConfigOf(const engine::Ref<engine::GameObject>& viewpoint);

    static void Reflect(engine::RecordBuilder<CameraAngles>& r);
};

} // namespace game
