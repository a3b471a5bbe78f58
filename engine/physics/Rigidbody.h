#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <optional>

namespace engine {

namespace detail {
struct BodyState;
struct WorldImpl;
} // namespace detail

// How a force call changes the body: over the next step, taking mass into account (Force), over the
// next step ignoring mass (Acceleration), at once taking mass into account (Impulse), or at once
// ignoring it (VelocityChange). Every kind takes effect at the next physics step.
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

// Degrees of freedom a body may not use, along or about the world axes.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<uint32_t>(a) &
                                             static_cast<uint32_t>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints bits) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(bits)) != 0;
}

// Smoothing of the shown pose between physics steps.
enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };

// Makes its object move under physics. Colliders on the object and on children without a body of
// their own form its shape. A dynamic body writes its pose to the transform after every step; a
// kinematic one follows its transform (or MovePosition) and pushes dynamic bodies out of the way.
// Setting the transform of either teleports it.
class Rigidbody : public Component {
    CONVOY_COMPONENT(Rigidbody, Component)
public:
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float kg);
    // Linear drag: the velocity loses drag x velocity per second.
    float drag() const { return drag_; }
    void SetDrag(float value);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float value);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void SetInterpolation(RigidbodyInterpolation value);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints value);
    bool freezeRotation() const { return HasAny(constraints_, RigidbodyConstraints::FreezeRotation); }
    void SetFreezeRotation(bool value);
    // Radians per second; faster spins are cut back after each step.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float value);
    // In the object's own space. It stays where it is set; it is not derived from the colliders.
    Vector3 centerOfMass() const { return centerOfMass_; }
    void SetCenterOfMass(Vector3 local);
    Vector3 worldCenterOfMass() const;

    // Velocity of the centre of mass (m/s) and angular velocity (rad/s), world space. A kinematic body
    // reports the velocity of its last move.
    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 w);
    // Velocity of a world point moving with the body.
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    // The simulated pose, which the transform shows after a step (or interpolated between steps).
    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports the body and its transform.
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    // Moves the body to the pose during the next step: a kinematic body sweeps there, pushing others
    // and reporting the velocity; a dynamic one is placed there.
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode = ForceMode::Force);
    // A push away from `position`, scaled by 1 - distance / radius (full strength when radius is 0,
    // none beyond it). The direction is taken from a centre `upwardsModifier` metres below the
    // explosion, which throws bodies upwards.
    void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    static void Reflect(TypeBuilder<Rigidbody>& t);
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct detail::WorldImpl;
    void ForcesPending(); // tells the world to read the pending values at the next step

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    float maxAngularVelocity_ = 7.0f;
    Vector3 centerOfMass_;

    // Values kept while the body is not in the world, and what waits for the next step.
    Vector3 velocity_;
    Vector3 angularVelocity_;
    Vector3 pendingForce_;          // N
    Vector3 pendingDeltaV_;         // m/s
    Vector3 pendingTorque_;         // N m
    Vector3 pendingAngularImpulse_; // N m s
    Vector3 pendingAngularAccel_;   // rad/s^2
    Vector3 pendingAngularDeltaV_;  // rad/s
    std::optional<Vector3> movePosition_;
    std::optional<Quaternion> moveRotation_;
    detail::BodyState* state_ = nullptr;
};

} // namespace engine
