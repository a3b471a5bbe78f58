#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace kits {

class VehicleController;

// Turns four driver values into a vehicle's inputs every frame. Each value is taken from its
// on-screen axis when that axis is not 0, and from the field otherwise. Steer and the throttles are
// clamped; the throttles drive or brake depending on which way the vehicle is rolling; brake is the
// hand brake.
class VehicleStandardInput : public engine::Behaviour {
    CONVOY_COMPONENT(VehicleStandardInput, engine::Behaviour)
public:
    float steer = 0;           // -1..1, positive = right
    float forwardThrottle = 0; // 0..1
    float reverseThrottle = 0; // 0..1
    float brake = 0;           // 0 or 1: the hand brake
    std::string steerAxis = "Vehicle Steer";
    std::string forwardAxis = "Vehicle Throttle";
    std::string reverseAxis = "Vehicle Reverse";
    std::string brakeAxis = "Vehicle Handbrake";
    // Slower than this (m/s) the vehicle counts as standing, and both throttles drive.
    float standingSpeed = 0.5f;

    VehicleController* target() const { return target_.get(); }
    // The previous vehicle is left with no input.
    void SetTarget(VehicleController* vehicle);

    static void Reflect(engine::TypeBuilder<VehicleStandardInput>& t);
    void LateUpdate() override;
    void OnDisable() override;

private:
    engine::Ref<VehicleController> target_;
};

} // namespace kits
