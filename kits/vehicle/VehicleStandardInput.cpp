/*
 * Each LateUpdate merges the on-screen axes with the component's own fields, sorts the two
 * throttles into drive or brake by the way the vehicle rolls, and passes the result to the
 * target's SetInput. SetTarget and OnDisable send zeros to a vehicle that this component stops
 * driving.
 */
#include "kits/vehicle/VehicleStandardInput.h"

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/serialize/Fields.h"
#include "kits/vehicle/VehicleController.h"

#include <cmath>

namespace kits {

using namespace engine;

CONVOY_REGISTER(VehicleStandardInput)

void VehicleStandardInput::Reflect(TypeBuilder<VehicleStandardInput>& t) {
    t.Field("target", &VehicleStandardInput::target_);
    t.Field("steer", &VehicleStandardInput::steer);
    t.Field("forwardThrottle", &VehicleStandardInput::forwardThrottle);
    t.Field("reverseThrottle", &VehicleStandardInput::reverseThrottle);
    t.Field("brake", &VehicleStandardInput::brake);
    t.Field("steerAxis", &VehicleStandardInput::steerAxis);
    t.Field("forwardAxis", &VehicleStandardInput::forwardAxis);
    t.Field("reverseAxis", &VehicleStandardInput::reverseAxis);
    t.Field("brakeAxis", &VehicleStandardInput::brakeAxis);
    t.Field("standingSpeed", &VehicleStandardInput::standingSpeed);
}

void VehicleStandardInput::SetTarget(VehicleController* vehicle) {
    VehicleController* old = target_.get();
    // Setting the same vehicle again skips the reset, so its inputs are not interrupted.
    if (old && old != vehicle) old->SetInput(0, 0, 0, 0);
    target_ = vehicle;
}

namespace {
// The on-screen axis wins while it is held away from 0.
float AxisOr(const std::string& axis, float value) {
    float a = axis.empty() ? 0.0f : Input::GetAxis(axis);
    float v = a != 0.0f ? a : value;
    // NaN and infinity become 0 before the caller clamps; an infinite value would otherwise clamp
    // to full input.
    return std::isfinite(v) ? v : 0.0f;
}
} // namespace

void VehicleStandardInput::LateUpdate() {
    VehicleController* v = target_.get();
    if (!v) return;
    float s = Mathf::Clamp(AxisOr(steerAxis, steer), -1.0f, 1.0f);
    float fwd = Mathf::Clamp01(AxisOr(forwardAxis, forwardThrottle));
    float rev = Mathf::Clamp01(AxisOr(reverseAxis, reverseThrottle));
    float hand = Mathf::Clamp01(AxisOr(brakeAxis, brake));
    float speed = v->speedMs();
    float drive = 0, stop = 0;
    // With standingSpeed 0.5 and a full reverse throttle at 5 m/s forwards, drive is 0 and stop is
    // 1; once the speed is down to 0.5 the last branch gives drive -1 instead.
    if (speed > standingSpeed) {
        drive = fwd;
        stop = rev;
    } else if (speed < -standingSpeed) {
        drive = -rev;
        stop = fwd;
    } else {
        drive = fwd - rev;
    }
    v->SetInput(s, drive, stop, hand);
}

void VehicleStandardInput::OnDisable() {
    if (VehicleController* v = target_.get()) v->SetInput(0, 0, 0, 0);
}

} // namespace kits
