#pragma once

#include "engine/core/Math.h"

#include <memory>

namespace engine {

class Rigidbody;
namespace detail {
struct VehicleState;
}

// Wheels on a rigid chassis: each wheel is a ray down from its mounting point, with a spring and
// damper, tyre grip, engine force and brake. The chassis is an ordinary Rigidbody; the wheels drive it
// during each physics step. Everything is in the chassis object's own space, forward = +z, up = +y.
class RaycastVehicle {
public:
    struct WheelSettings {
        Vector3 connectionPoint;             // top of the suspension, chassis space
        Vector3 direction = Vector3::Down(); // the suspension travels along this
        Vector3 axle = Vector3::Left();      // the wheel turns about this
        float suspensionRestLength = 0.3f;   // m
        float radius = 0.4f;                 // m
        bool front = false;
        float suspensionStiffness = 20.0f; // per unit of chassis mass
        float dampingCompression = 2.7f;
        float dampingRelaxation = 4.5f;
        float frictionSlip = 2.0f;         // tyre grip
        float rollInfluence = 0.1f;        // < 1 keeps the chassis from rolling over
        float maxSuspensionTravel = 0.3f;  // m
        float maxSuspensionForce = 1.0e5f; // N
    };
    struct WheelState {
        Vector3 position;    // centre of the wheel, world space
        Quaternion rotation; // steering and rolling included
        bool grounded = false;
        Vector3 contactPoint;
        Vector3 contactNormal;
        float suspensionLength = 0;
        float rotationAngle = 0; // radians rolled
        float skid = 1;          // 1 = full grip, less while sliding
    };

    explicit RaycastVehicle(Rigidbody& chassis);
    ~RaycastVehicle();
    RaycastVehicle(const RaycastVehicle&) = delete;
    RaycastVehicle& operator=(const RaycastVehicle&) = delete;

    int AddWheel(const WheelSettings& settings);
    int wheelCount() const;
    const WheelSettings& wheelSettings(int wheel) const;
    // Radians; positive turns the wheel to the right.
    void SetSteering(int wheel, float radians);
    float steering(int wheel) const;
    // Newtons along the wheel's forward direction; negative drives backwards.
    void SetEngineForce(int wheel, float newtons);
    // Newtons of braking; applies while the wheel has no engine force.
    void SetBrake(int wheel, float newtons);
    WheelState wheel(int wheel) const;

    // Along the chassis forward direction; negative when rolling backwards.
    float speedKmh() const;
    int wheelsOnGround() const;
    Rigidbody* chassis() const;

private:
    std::unique_ptr<detail::VehicleState> state_;
};

} // namespace engine
