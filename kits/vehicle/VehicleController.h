#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/RaycastVehicle.h"

#include <memory>
#include <vector>

namespace engine {
class Rigidbody;
class Transform;
template <class S>
class RecordBuilder;
} // namespace engine

namespace kits {

// One wheel of a vehicle. With a wheel transform, its position when the vehicle wakes up is where
// the wheel's centre sits at the suspension's rest length, and the transform shows the wheel.
struct VehicleWheel {
    engine::Ref<engine::Transform> wheel;
    engine::Vector3 position; // the wheel's centre in the vehicle's space, when there is no transform
    float radius = 0.4f;
    float suspensionRestLength = 0.3f;
    bool steer = false;
    bool drive = false;
    bool handBrake = false;

    static void Reflect(engine::RecordBuilder<VehicleWheel>& r);
};

// Engine torque (N m) at an engine speed (turns per minute).
struct TorquePoint {
    float rpm = 0;
    float torque = 0;

    static void Reflect(engine::RecordBuilder<TorquePoint>& r);
};

// A car on wheels: engine with a torque curve through one fixed gear, brakes, hand brake, steering
// that narrows with speed. It drives the Rigidbody on its object (one is added if missing). Inputs
// come from SetInput, usually through VehicleStandardInput.
//
// Steering is what a driver can hold at speed: the steer input moves toward the driver's value at a
// limited rate (and back to the centre faster), and the lock it reaches narrows with speed, both
// from the straight line between the two steer angles and from the turn the tyres can hold
// (`maxLateralAcceleration`), so a full key press at town speeds makes a turn rather than a spin.
class VehicleController : public engine::Behaviour {
    CONVOY_COMPONENT(VehicleController, engine::Behaviour)
public:
    std::vector<VehicleWheel> wheels;
    std::vector<TorquePoint> torqueCurve{{1000, 300}, {3000, 400}, {5000, 380}, {6500, 300}};
    float gearRatio = 8.0f; // engine turns per wheel turn
    float idleRpm = 800.0f;
    float maxRpm = 6500.0f; // no torque above this
    float reverseTorqueFactor = 0.6f;
    float maxSpeedKmh = 140.0f;
    float maxReverseSpeedKmh = 30.0f;
    float brakeForce = 12000.0f;       // N over all wheels at full brake
    float handBrakeForce = 15000.0f;   // N over the hand-brake wheels
    float rollingResistance = 250.0f;  // N over all wheels while coasting
    float maxSteerAngle = 35.0f;       // degrees, standing still
    float highSpeedSteerAngle = 10.0f; // degrees, at the top speed
    float steerSpeed = 160.0f;         // degrees per second the front wheels turn
    float steerRate = 1.6f;            // steer input per second toward a fuller lock
    float steerReturnRate = 3.5f;      // steer input per second back toward the centre
    float maxLateralAcceleration = 7.0f; // m/s² the steering allows at speed; 0 for no such limit
    float suspensionStiffness = 20.0f;
    float suspensionCompression = 2.7f;
    float suspensionRelaxation = 4.5f;
    float tyreGrip = 2.0f;
    float rollInfluence = 0.1f;
    // One-shot: the next physics step takes the request, clears it and brakes fully until the
    // vehicle stands still.
    bool handBrakeRequest = false;

    // steer -1..1 (positive = right), throttle -1..1 (negative drives backwards), brake and hand
    // brake 0..1. Out-of-range values are clamped.
    void SetInput(float steer, float throttle, float brake, float handBrake);
    void RequestHandBrake() { handBrakeRequest = true; }
    float steerInput() const { return steer_; }
    float throttleInput() const { return throttle_; }
    float brakeInput() const { return brake_; }
    float handBrakeInput() const { return handBrake_; }
    // True from a taken hand-brake request until the vehicle has stopped.
    bool stopping() const { return stopping_; }

    // Along the vehicle's forward direction; negative when rolling backwards.
    float speedKmh() const;
    float speedMs() const { return speedKmh() / 3.6f; }
    float engineRpm() const { return rpm_; }
    // Current angle of the steered wheels, degrees.
    float steerAngle() const { return steerAngle_; }
    // The angle (degrees) a full steer input reaches at this speed (m/s, either way).
    float SteerLimit(float speedMs) const;
    // Distance between the steered and the other wheels' axles, metres.
    float wheelbase() const { return wheelbase_; }
    engine::Rigidbody* rigidbody() const;
    int wheelCount() const;
    engine::RaycastVehicle::WheelState wheelState(int index) const;
    int wheelsOnGround() const;

    static void Reflect(engine::TypeBuilder<VehicleController>& t);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;

private:
    float TorqueAt(float rpm) const;
    void ApplyDefaults();

    float steer_ = 0, throttle_ = 0, brake_ = 0, handBrake_ = 0;
    float steerAngle_ = 0;
    float steerRamped_ = 0; // the steer input after its rate limit
    float wheelbase_ = 2.5f;
    float rpm_ = 0;
    bool stopping_ = false;
    bool mounted_ = false;
    std::vector<engine::Vector3> mounts_; // wheel centres at rest, vehicle space
    std::unique_ptr<engine::RaycastVehicle> vehicle_;
};

} // namespace kits
