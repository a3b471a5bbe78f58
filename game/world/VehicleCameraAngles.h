#pragma once

#include "engine/core/Component.h"
#include "game/world/CameraAngles.h"

namespace game {

// A player vehicle's set of camera viewpoints. Its front viewpoint can slide from one point to
// another (the rescue view of the jeep).
class VehicleCameraAngles : public engine::Behaviour {
    CONVOY_COMPONENT(VehicleCameraAngles, engine::Behaviour)
public:
    engine::Ref<engine::Transform> startTransform;
    engine::Ref<engine::Transform> endTransform;
    CameraAngles m_cameraAngles;

    // Puts the front-forward viewpoint at the start and moves it to the end, 0.02 m a frame.
    engine::Sequence MoveTransform();

    static constexpr float SlideStep = 0.02f;

    static void Reflect(engine::TypeBuilder<VehicleCameraAngles>& t);
};

} // namespace game
