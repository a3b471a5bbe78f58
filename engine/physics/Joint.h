#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Rigidbody;
namespace detail {
struct JointState;
struct WorldImpl;
} // namespace detail

// Joins the Rigidbody on its object to `connectedBody`, or to the world when there is none, at
// `anchor` (the object's own space). The connected side's anchor and the joint's rest pose are taken
// at the first physics step after the joint is enabled or joined to another body: angles and limits
// count from the pose the two bodies had then. The
// constraint lives only while both bodies are in the world and one of them is dynamic, so joints of
// a figure posed by its animation cost the step nothing until it goes limp.
class Joint : public Component {
    CONVOY_COMPONENT(Joint, Component)
public:
    ~Joint() override;

    Ref<Rigidbody> connectedBody;
    Vector3 anchor;
    // The hinge's axis, or the cone's twist axis, in the object's own space.
    Vector3 axis = Vector3::Right();
    // The bodies joined collide with each other.
    bool enableCollision = false;

    // Where the anchor sits on the connected side: the connected body's own space, or world space.
    Vector3 connectedAnchor() const { return connectedAnchor_; }
    // A Bullet constraint stands for the joint now.
    bool IsActive() const;

    static void Reflect(TypeBuilder<Joint>& t);
    void OnEnable() override;
    void OnDisable() override;

protected:
    friend struct detail::WorldImpl;
    // Limits changed: the constraint takes them at the next step.
    void LimitsChanged();
    void TakeRestPose();

    Vector3 connectedAnchor_;
    Quaternion restRelative_; // this body's rotation in the connected body's space (or the world's)
    detail::JointState* state_ = nullptr;
};

// Turns about `axis` only, within [minAngle, maxAngle] degrees of its rest pose when `useLimits`.
// Positive angles turn the body the right-handed way about the axis.
class HingeJoint : public Joint {
    CONVOY_COMPONENT(HingeJoint, Joint)
public:
    bool useLimits = false;
    float minAngle = -90.0f;
    float maxAngle = 90.0f;

    void SetLimits(float minDegrees, float maxDegrees);
    // Degrees from the rest pose; 0 while the joint is not active.
    float angle() const;

    static void Reflect(TypeBuilder<HingeJoint>& t);
};

// A ball joint whose twist axis (`axis`) stays within a cone about its rest direction: `swingSpan1`
// degrees towards `swingAxis`, `swingSpan2` degrees across it, and twists at most `twistSpan`
// degrees about itself. Shoulders, hips, the neck.
class ConeTwistJoint : public Joint {
    CONVOY_COMPONENT(ConeTwistJoint, Joint)
public:
    Vector3 swingAxis = Vector3::Up();
    float swingSpan1 = 45.0f;
    float swingSpan2 = 45.0f;
    float twistSpan = 20.0f;

    void SetLimits(float swing1, float swing2, float twist);

    static void Reflect(TypeBuilder<ConeTwistJoint>& t);
};

} // namespace engine
