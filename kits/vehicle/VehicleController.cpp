/*
 * Drives a wheeled vehicle on top of a RaycastVehicle. SetInput only stores the driver's inputs;
 * each FixedUpdate turns them into steering, engine force and brake per wheel, and Update places
 * the wheel objects from the resulting wheel states. The raycast vehicle exists only while the
 * component is enabled. The wheel list, the measured mounts and the raycast vehicle's wheels share
 * one index, so the list must keep its length and order after the first enabling.
 */
#include "kits/vehicle/VehicleController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serialize/Fields.h"

#include <algorithm>
#include <cmath>

namespace kits {

using namespace engine;

CONVOY_REGISTER(VehicleController)

void VehicleWheel::Reflect(RecordBuilder<VehicleWheel>& r) {
    r.Field("wheel", &VehicleWheel::wheel);
    r.Field("position", &VehicleWheel::position);
    r.Field("radius", &VehicleWheel::radius);
    r.Field("suspensionRestLength", &VehicleWheel::suspensionRestLength);
    r.Field("steer", &VehicleWheel::steer);
    r.Field("drive", &VehicleWheel::drive);
    r.Field("handBrake", &VehicleWheel::handBrake);
}

void TorquePoint::Reflect(RecordBuilder<TorquePoint>& r) {
    r.Field("rpm", &TorquePoint::rpm);
    r.Field("torque", &TorquePoint::torque);
}

void VehicleController::Reflect(TypeBuilder<VehicleController>& t) {
    t.Field("wheels", &VehicleController::wheels);
    t.Field("torqueCurve", &VehicleController::torqueCurve);
    t.Field("gearRatio", &VehicleController::gearRatio);
    t.Field("idleRpm", &VehicleController::idleRpm);
    t.Field("maxRpm", &VehicleController::maxRpm);
    t.Field("reverseTorqueFactor", &VehicleController::reverseTorqueFactor);
    t.Field("maxSpeedKmh", &VehicleController::maxSpeedKmh);
    t.Field("maxReverseSpeedKmh", &VehicleController::maxReverseSpeedKmh);
    t.Field("brakeForce", &VehicleController::brakeForce);
    t.Field("handBrakeForce", &VehicleController::handBrakeForce);
    t.Field("rollingResistance", &VehicleController::rollingResistance);
    t.Field("maxSteerAngle", &VehicleController::maxSteerAngle);
    t.Field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle);
    t.Field("steerSpeed", &VehicleController::steerSpeed);
    t.Field("steerRate", &VehicleController::steerRate);
    t.Field("steerReturnRate", &VehicleController::steerReturnRate);
    t.Field("maxLateralAcceleration", &VehicleController::maxLateralAcceleration);
    t.Field("suspensionStiffness", &VehicleController::suspensionStiffness);
    t.Field("suspensionCompression", &VehicleController::suspensionCompression);
    t.Field("suspensionRelaxation", &VehicleController::suspensionRelaxation);
    t.Field("tyreGrip", &VehicleController::tyreGrip);
    t.Field("rollInfluence", &VehicleController::rollInfluence);
    t.Field("handBrakeRequest", &VehicleController::handBrakeRequest);
    t.Operation("RequestHandBrake", &VehicleController::RequestHandBrake);
}

void VehicleController::Awake() {
    // OnEnable builds no vehicle without a body, so one is added here.
    if (!GetComponent<Rigidbody>()) {
        Log::Warning("VehicleController on '", gameObject().Path(),
                     "' has no Rigidbody; adding one of 1500 kg");
        gameObject().AddComponent<Rigidbody>()->SetMass(1500.0f);
    }
}

void VehicleController::ApplyDefaults() {
    // Without any role set, the front wheels steer and the rear ones drive and take the hand brake.
    bool any = std::any_of(wheels.begin(), wheels.end(),
                           [](const VehicleWheel& w) { return w.steer || w.drive || w.handBrake; });
    // A single role on any wheel turns the defaults off for all of them.
    if (any) return;
    for (size_t i = 0; i < wheels.size(); ++i) {
        // Reads the mounts, so they must be measured first. Front means ahead of the vehicle's
        // origin; a wheel at exactly 0 counts as rear.
        bool front = mounts_[i].z > 0;
        wheels[i].steer = front;
        wheels[i].drive = !front;
        wheels[i].handBrake = !front;
    }
}

void VehicleController::OnEnable() {
    Rigidbody* rb = rigidbody();
    if (!rb) return;
    // Measured only once: Update moves the wheel objects with suspension and steering, so
    // measuring at a later enabling would take a displaced wheel for its mount.
    if (!mounted_) {
        mounted_ = true;
        mounts_.clear();
        for (const VehicleWheel& w : wheels)
            mounts_.push_back(w.wheel ? transform().InverseTransformPoint(w.wheel->position()) : w.position);
        ApplyDefaults();
        // The wheelbase runs from the foremost steered wheel to the rearmost other one: 1.4 and
        // -1.3 give 2.7. The infinities mark a missing group, in which case the field keeps its
        // value.
        float front = -INFINITY, rear = INFINITY;
        for (size_t i = 0; i < wheels.size(); ++i)
            if (wheels[i].steer)
                front = std::max(front, mounts_[i].z);
            else
                rear = std::min(rear, mounts_[i].z);
        if (std::isfinite(front) && std::isfinite(rear) && front > rear) wheelbase_ = front - rear;
    }
    // The tuning values are copied into the wheels here, so a change to stiffness, damping, grip
    // or roll influence takes effect at the next enabling.
    vehicle_ = std::make_unique<RaycastVehicle>(*rb);
    for (size_t i = 0; i < wheels.size(); ++i) {
        const VehicleWheel& w = wheels[i];
        RaycastVehicle::WheelSettings s;
        // The floors keep a zero or negative setting from reaching the simulation.
        s.radius = std::max(w.radius, 0.05f);
        s.suspensionRestLength = std::max(w.suspensionRestLength, 0.01f);
        // The spring hangs from a point one rest length above the mount, so at rest length the
        // wheel sits at the mount itself.
        s.connectionPoint = mounts_[i] + Vector3::Up() * s.suspensionRestLength;
        s.front = w.steer;
        s.suspensionStiffness = suspensionStiffness;
        s.dampingCompression = suspensionCompression;
        s.dampingRelaxation = suspensionRelaxation;
        s.frictionSlip = tyreGrip;
        s.rollInfluence = rollInfluence;
        vehicle_->AddWheel(s);
    }
}

void VehicleController::OnDisable() { vehicle_.reset(); }

void VehicleController::SetInput(float steer, float throttle, float brake, float handBrake) {
    // A NaN would otherwise stay in the steering ramp, which builds on its own last value.
    // Infinities become 0 too, not full input.
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    steer_ = Mathf::Clamp(finite(steer), -1.0f, 1.0f);
    throttle_ = Mathf::Clamp(finite(throttle), -1.0f, 1.0f);
    brake_ = Mathf::Clamp01(finite(brake));
    handBrake_ = Mathf::Clamp01(finite(handBrake));
}

Rigidbody* VehicleController::rigidbody() const { return GetComponent<Rigidbody>(); }

float VehicleController::speedKmh() const {
    // Along the vehicle's heading: the springs' bounce is no speed.
    Rigidbody* rb = rigidbody();
    if (!rb) return 0;
    // Signed: rolling backward gives a negative speed.
    float v = Vector3::Dot(rb->velocity(), transform().forward());
    return v * 3.6f;
}

int VehicleController::wheelCount() const { return static_cast<int>(wheels.size()); }

RaycastVehicle::WheelState VehicleController::wheelState(int index) const {
    // With the component disabled, or for an index out of range, the caller gets a default state.
    if (!vehicle_ || index < 0 || index >= vehicle_->wheelCount()) return {};
    return vehicle_->wheel(index);
}

int VehicleController::wheelsOnGround() const { return vehicle_ ? vehicle_->wheelsOnGround() : 0; }

float VehicleController::SteerLimit(float speedMs) const {
    const float v = std::fabs(speedMs);
    const float kmh = v * 3.6f;
    // Without a top speed there is no fraction to form, and the full steering angle applies.
    float speedFraction = maxSpeedKmh > 0 ? Mathf::Clamp01(kmh / maxSpeedKmh) : 0.0f;
    float limit = Mathf::LerpUnclamped(maxSteerAngle, highSpeedSteerAngle, speedFraction);
    // The turn radius r = wheelbase / tan(angle) that gives v² / r = the allowed acceleration.
    if (maxLateralAcceleration > 0 && v > 1.0f) {
        // With a wheelbase of 2.7 m, 8 m/s² allowed and a speed of 20 m/s, this is atan(21.6 /
        // 400), about 3.1 degrees.
        float grip = std::atan(wheelbase_ * maxLateralAcceleration / (v * v)) * Mathf::Rad2Deg;
        // The grip limit never goes below half the high-speed angle, so some steering remains:
        // with a high-speed angle of 8 the floor is 4 degrees.
        limit = std::min(limit, std::max(grip, highSpeedSteerAngle * 0.5f));
    }
    return std::max(limit, 0.0f);
}

float VehicleController::TorqueAt(float rpm) const {
    // No torque above maxRpm, which also limits the speed the engine can reach in its one gear.
    if (torqueCurve.empty() || rpm > maxRpm) return 0;
    if (rpm <= torqueCurve.front().rpm) return torqueCurve.front().torque;
    // The points must be sorted by rising rpm. Between two of them the torque is linear: 200 at
    // 1000 rpm and 300 at 3000 give 250 at 2000. Outside the curve the end values hold.
    for (size_t i = 1; i < torqueCurve.size(); ++i) {
        const TorquePoint& a = torqueCurve[i - 1];
        const TorquePoint& b = torqueCurve[i];
        if (rpm <= b.rpm)
            return b.rpm > a.rpm ? a.torque + (b.torque - a.torque) * (rpm - a.rpm) / (b.rpm - a.rpm)
                                 : b.torque;
    }
    return torqueCurve.back().torque;
}

void VehicleController::FixedUpdate() {
    if (!vehicle_) return;
    const float dt = Time::FixedDeltaTime();
    const float speed = speedMs();
    const float kmh = std::fabs(speed) * 3.6f;
    // The request is used up at once, but the stop it starts lasts until the vehicle is slower
    // than 0.1 m/s. Until then the throttle has no effect.
    if (handBrakeRequest) {
        handBrakeRequest = false;
        stopping_ = true;
    }
    if (stopping_ && std::fabs(speed) < 0.1f) stopping_ = false;

    // Toward a fuller lock slowly, back to the centre quickly: a driver can catch a turn.
    const bool easing = std::fabs(steer_) < std::fabs(steerRamped_) || steer_ * steerRamped_ < 0;
    const float rate = easing ? steerReturnRate : steerRate;
    steerRamped_ = rate > 0 ? Mathf::MoveTowards(steerRamped_, steer_, rate * dt) : steer_;
    // The limit falls as speed rises, so a fully held wheel straightens somewhat while
    // accelerating. The angle itself moves by at most steerSpeed degrees per second.
    steerAngle_ = Mathf::MoveTowards(steerAngle_, steerRamped_ * SteerLimit(speed), steerSpeed * dt);

    // Engine: one fixed gear from the driven wheels' speed.
    int driven = 0, handBraked = 0;
    float driveRadius = 0;
    for (const VehicleWheel& w : wheels) {
        if (w.drive) {
            ++driven;
            driveRadius += std::max(w.radius, 0.05f);
        }
        if (w.handBrake) ++handBraked;
    }
    // The fallback only avoids a division by zero; with no driven wheel the loop below hands out
    // no force.
    driveRadius = driven > 0 ? driveRadius / float(driven) : 0.4f;
    // At 10 m/s a radius of 0.4 m turns at 25 rad/s, about 239 rpm; a gear ratio of 10 makes that
    // 2387 at the engine.
    float wheelRpm = std::fabs(speed) / driveRadius * 60.0f / (2.0f * Mathf::PI);
    // The idle floor gives a standing vehicle the torque to start.
    rpm_ = std::max(idleRpm, wheelRpm * gearRatio);
    float driveForce = 0;
    bool holding = stopping_;
    if (!holding && throttle_ != 0 && brake_ <= 0) {
        bool forward = throttle_ > 0;
        float top = forward ? maxSpeedKmh : maxReverseSpeedKmh;
        // At top speed the drive cuts out, except against the direction of travel: throttle can
        // still slow a vehicle rolling the other way.
        if (kmh < top || (forward ? speed < 0 : speed > 0)) {
            float torque = TorqueAt(rpm_) * (forward ? 1.0f : reverseTorqueFactor);
            // Force at the ground is torque times ratio over radius; the sign of the throttle
            // gives its direction.
            driveForce = throttle_ * torque * gearRatio / driveRadius;
        }
    }
    // In order of precedence: a requested stop brakes fully, then the brake input counts, and with
    // no drive at all the rolling resistance slows the vehicle.
    float wheelBrake = 0;
    if (holding)
        wheelBrake = brakeForce;
    else if (brake_ > 0)
        wheelBrake = brake_ * brakeForce;
    else if (driveForce == 0)
        wheelBrake = rollingResistance;
    const int n = static_cast<int>(wheels.size());
    for (int i = 0; i < n; ++i) {
        const VehicleWheel& w = wheels[size_t(i)];
        vehicle_->SetSteering(i, w.steer ? steerAngle_ * Mathf::Deg2Rad : 0.0f);
        // Totals are divided, so adding wheels does not add force: 6000 over two driven wheels is
        // 3000 each. The brake is shared by all wheels, the hand brake by those that have it.
        vehicle_->SetEngineForce(i, w.drive && driven > 0 ? driveForce / float(driven) : 0.0f);
        float b = n > 0 ? wheelBrake / float(n) : 0.0f;
        if (w.handBrake && handBraked > 0 && (holding || handBrake_ > 0))
            b += (holding ? 1.0f : handBrake_) * handBrakeForce / float(handBraked);
        // A braked wheel gets no drive: the raycast vehicle brakes only wheels without engine force.
        if (b > rollingResistance / float(std::max(n, 1)) + 1e-3f) vehicle_->SetEngineForce(i, 0);
        vehicle_->SetBrake(i, b);
    }
}

void VehicleController::Update() {
    if (!vehicle_) return;
    // A wheel without an object is skipped but keeps its index, so the later ones still read their
    // own state.
    for (size_t i = 0; i < wheels.size(); ++i)
        if (Transform* t = wheels[i].wheel.get()) {
            RaycastVehicle::WheelState s = vehicle_->wheel(int(i));
            t->SetPositionAndRotation(s.position, s.rotation);
        }
}

} // namespace kits
