#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class Transform;
}

namespace kits {

class VehicleViewConfig;

// The camera that follows the driven vehicle. It eases toward its goal over real time: `lerpTime`
// (clamped to 0..1) is the share of the way it covers in a sixtieth of a second, so every frame rate
// gives the same view at the same game time. Goals: in Fixed mode the fixed-position target's pose;
// in SmoothFollow a point behind and above the target, turning behind it at the view's damping rate;
// in Orbit a point on a sphere around the target turned by the orbit axes. Following, it keeps a
// sphere of `collisionRadius` clear of walls and trees between the target and itself.
class VehicleCameraController : public engine::Behaviour {
    CONVOY_COMPONENT(VehicleCameraController, engine::Behaviour)
public:
    enum Mode { Fixed = 0, SmoothFollow = 1, Orbit = 2 };

    int mode = SmoothFollow;
    float lerpTime = 0.05f;
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Transform> fixedTarget;
    // Distances used while no view configuration is set.
    float viewDistance = 10.0f;
    float viewHeight = 3.5f;
    float viewDamping = 3.0f;
    float viewMinDistance = 3.8f;
    float viewMinHeight = 0.0f;
    // Orbit: degrees, and degrees per second for a full axis.
    float orbitYaw = 0.0f;
    float orbitPitch = 20.0f;
    float orbitSpeed = 120.0f;
    std::string orbitXAxis = "Mouse X";
    std::string orbitYAxis = "Mouse Y";
    // 0 lets the camera pass through everything.
    float collisionRadius = 0.35f;
    float collisionMinDistance = 1.0f; // closest it is pulled in toward the target

    static constexpr float ReferenceFrameRate = 60.0f;
    // The share of the way covered in `dt` seconds by an approach of `perFrame` a sixtieth.
    static float ApproachFraction(float perFrame, float dt);

    // Targets the configuration's look-at point (or its own object) as both the target and the
    // fixed-position target, and takes its mode; its distances apply from then on.
    void Configure(VehicleViewConfig* config);
    VehicleViewConfig* viewConfig() const { return viewConfig_.get(); }

    static void Reflect(engine::TypeBuilder<VehicleCameraController>& t);
    void LateUpdate() override;

private:
    // The pose the camera heads for this frame; false when the mode has nothing to follow.
    bool Goal(engine::Vector3& position, engine::Quaternion& rotation);
    // `position`, or the nearest point toward `focus` where the camera's sphere is clear.
    engine::Vector3 KeepClear(engine::Vector3 focus, engine::Vector3 position) const;

    engine::Ref<VehicleViewConfig> viewConfig_;
    float followYaw_ = 0;
    bool hasYaw_ = false;
    int lastMode_ = -1;
};

} // namespace kits
