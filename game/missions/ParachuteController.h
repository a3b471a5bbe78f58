#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Animation;
}
namespace kits {
class VehicleCameraController;
}

namespace game {

// A parachutist gliding down to a landing spot while the vehicle camera watches from a viewpoint,
// then the landing played with the camera closing in; the blink panel ends the task.
class ParachuteController : public engine::Behaviour {
    CONVOY_COMPONENT(ParachuteController, engine::Behaviour)
public:
    static constexpr float GlideStep = 0.25f;    // metres per frame
    static constexpr float OffsetDrift = 0.01f;  // per evaluation of the landing view
    // A landing clip that loops (or never ends) is cut off after its length and this much more.
    static constexpr float LandingGrace = 1.0f;

    engine::Ref<engine::Animation> anim;
    engine::Ref<kits::VehicleCameraController> m_vehicleCamera;
    engine::Ref<engine::Transform> m_camera;
    float speed = 0.1f; // the camera's largest move per frame while landing
    engine::Ref<engine::Transform> destinationPoint;
    engine::Ref<engine::Transform> fpView;
    float up = 10;
    float forward = -6;
    bool doLanding = false;

    void startLanding() { doLanding = true; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<ParachuteController>& t);

private:
    engine::Sequence Glide();
    // The landing view's goal: above and behind the landing figure, drifting a little each call.
    engine::Vector3 TargetPosition();

    bool cameraTaken_ = false;
};

} // namespace game
