/*
 * Holds bodies together with Bullet hinge and cone-twist constraints. Enabling a joint only
 * registers a JointState with the world; UpdateJoints then takes the rest pose, decides whether a
 * constraint is wanted, and builds, drops or re-limits it. The rest pose is stored on the Joint
 * and outlives the constraint, so a rebuilt one pulls the bodies back to their rest arrangement
 * and not to wherever they have drifted. The world owns the JointState, and the joint's `state_`
 * is a plain pointer to it that must be cleared before the state is erased.
 */
#include "engine/physics/Joint.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletWorld.h"
#include "engine/serialize/Fields.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace detail;

CONVOY_REGISTER(Joint)
CONVOY_REGISTER(HingeJoint)
CONVOY_REGISTER(ConeTwistJoint)

namespace {

constexpr float kRad = 3.14159265358979f / 180.0f;
constexpr int kJointIterations = 20;

// Normalizing a vector of almost no length gives no usable direction, so anything up to about 1e-5
// long is replaced by the fallback.
Vector3 SafeAxis(Vector3 v, Vector3 fallback) {
    return v.SqrMagnitude() > 1e-10f ? v.Normalized() : fallback;
}

// The joint's frame in its object's space: x along the cone's twist axis with y towards the swing
// axis, or z along the hinge's axis.
btMatrix3x3 FrameBasis(const Joint& j) {
    const Vector3 axis = SafeAxis(j.axis, Vector3::Right());
    Vector3 second = Vector3::Up();
    if (auto* cone = dynamic_cast<const ConeTwistJoint*>(&j)) second = cone->swingAxis;
    // Any direction across the axis will do when the one given lies along it.
    Vector3 across = second - axis * Vector3::Dot(second, axis);
    // What is left of `second` after removing its part along the axis is nearly zero when the two
    // are parallel. For axis (0, 1, 0) and second Up it is exactly zero; |y| is then 1, so Forward
    // is used and gives (0, 0, 1).
    if (across.SqrMagnitude() < 1e-8f) {
        const Vector3 other = std::fabs(axis.y) < 0.9f ? Vector3::Up() : Vector3::Forward();
        across = other - axis * Vector3::Dot(other, axis);
    }
    across = across.Normalized();
    const Vector3 third = Vector3::Cross(axis, across);
    Vector3 x = axis, y = across, z = third;
    if (dynamic_cast<const HingeJoint*>(&j)) {
        // z = axis, x = across, y = z cross x
        z = axis;
        x = across;
        y = Vector3::Cross(z, x);
    }
    // The constructor takes its values row by row, so the three axes end up as the columns, which
    // maps joint space to object space.
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

// A kinematic body's pose is taken from its motion state, any other's from the body itself.
const btTransform& CurrentPose(const BodyState& bs) {
    return bs.kinematic ? bs.motion.pose : bs.body->getWorldTransform();
}

} // namespace

void Joint::Reflect(TypeBuilder<Joint>& t) {
    t.Field("connectedBody", &Joint::connectedBody);
    t.Field("anchor", &Joint::anchor);
    t.Field("axis", &Joint::axis);
    t.Field("enableCollision", &Joint::enableCollision);
}

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
    t.Field("useLimits", &HingeJoint::useLimits);
    t.Field("minAngle", &HingeJoint::minAngle);
    t.Field("maxAngle", &HingeJoint::maxAngle);
}

void ConeTwistJoint::Reflect(TypeBuilder<ConeTwistJoint>& t) {
    t.Field("swingAxis", &ConeTwistJoint::swingAxis);
    t.Field("swingSpan1", &ConeTwistJoint::swingSpan1);
    t.Field("swingSpan2", &ConeTwistJoint::swingSpan2);
    t.Field("twistSpan", &ConeTwistJoint::twistSpan);
}

Joint::~Joint() {
    if (state_)
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->impl().RemoveJoint(this);
}

void Joint::OnEnable() {
    if (!state_) PhysicsWorld::Get().impl().AddJoint(this);
}

// Records where the other side holds this joint. With a connected body, anchor and rotation are
// stored in that body's space: a pivot at x = 5 and an unrotated, unscaled body at x = 3 give a
// connected anchor of x = 2. Without one, both are plain world values. BuildJoint relies on the
// same split.
void Joint::TakeRestPose() {
    const Transform& t = transform();
    const Vector3 pivot = t.TransformPoint(anchor);
    if (Rigidbody* other = connectedBody.get()) {
        const Transform& o = other->transform();
        connectedAnchor_ = o.InverseTransformPoint(pivot);
        restRelative_ = Quaternion::Inverse(o.rotation()) * t.rotation();
    } else {
        connectedAnchor_ = pivot;
        restRelative_ = t.rotation();
    }
}

void Joint::OnDisable() {
    if (state_)
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->impl().RemoveJoint(this);
}

bool Joint::IsActive() const { return state_ && state_->constraint; }

// Only raises a flag; UpdateJoints passes the limits on to Bullet while a constraint exists, and
// BuildJoint applies them to a new one in any case.
void Joint::LimitsChanged() {
    if (state_) state_->limitsDirty = true;
}

void HingeJoint::SetLimits(float minDegrees, float maxDegrees) {
    minAngle = std::min(minDegrees, maxDegrees);
    maxAngle = std::max(minDegrees, maxDegrees);
    useLimits = true;
    LimitsChanged();
}

float HingeJoint::angle() const {
    if (!IsActive()) return 0;
    // The cast holds because BuildJoint makes a btHingeConstraint for every HingeJoint.
    auto* hinge = static_cast<btHingeConstraint*>(state_->constraint.get());
    return -hinge->getHingeAngle() / kRad; // Bullet measures the connected side against this one
}

void ConeTwistJoint::SetLimits(float swing1, float swing2, float twist) {
    swingSpan1 = swing1;
    swingSpan2 = swing2;
    twistSpan = twist;
    LimitsChanged();
}

// ---- the world's side ----

void WorldImpl::AddJoint(Joint* j) {
    auto owned = std::make_unique<JointState>();
    owned->joint = j;
    j->state_ = owned.get();
    joints.push_back(std::move(owned));
}

void WorldImpl::RemoveJoint(Joint* j) {
    JointState* js = j->state_;
    if (!js) return;
    DestroyJoint(*js);
    j->state_ = nullptr;
    std::erase_if(joints, [js](const std::unique_ptr<JointState>& p) { return p.get() == js; });
}

// The world keeps only a raw pointer, so the constraint has to be taken out of it before it is
// freed. The JointState itself stays listed, which lets UpdateJoints build a new constraint later.
void WorldImpl::DestroyJoint(JointState& js) {
    if (js.constraint) world.removeConstraint(js.constraint.get());
    js.constraint.reset();
    js.own = js.connected = nullptr;
}

// Frees the constraints that refer to this body on either side, while the joints stay registered.
void WorldImpl::DropJointsOf(const BodyState& bs) {
    for (auto& js : joints)
        if (js->constraint && (js->own == &bs || js->connected == &bs)) DestroyJoint(*js);
}

void WorldImpl::UpdateJoints() {
    for (auto& owned : joints) {
        JointState& js = *owned;
        Joint& j = *js.joint;
        Rigidbody* ownBody = j.GetComponent<Rigidbody>();
        BodyState* own = ownBody ? ownBody->state_ : nullptr;
        Rigidbody* other = j.connectedBody.get();
        // A connected body that was destroyed leaves the joint holding nothing, not joined to the world.
        const bool connectedGone = !other && !(j.connectedBody.id() == ObjectId{});
        if (connectedGone) {
            if (js.constraint) DestroyJoint(js);
            continue;
        }
        // The rest pose is taken once per connected body and again when `connectedBody` points at
        // another one. Rebuilding a constraint for the same body keeps the old pose.
        if (!js.restTaken || js.restFor != other) {
            j.TakeRestPose();
            js.restTaken = true;
            js.restFor = other;
        }
        BodyState* connected = other ? other->state_ : nullptr;
        // A joint to a body that is not in the world holds nothing; two bodies that do not move
        // under physics need no constraint.
        const bool wanted = own && (!other || connected) && own != connected &&
                            (!own->kinematic || (connected && !connected->kinematic));
        // A constraint is bound to its two bodies for life, so a change of either one means
        // destroying it here and building another on the next line.
        if (js.constraint && (!wanted || js.own != own || js.connected != connected)) DestroyJoint(js);
        if (wanted && !js.constraint) BuildJoint(js, *own, connected);
        if (js.constraint && js.limitsDirty) ApplyLimits(js);
    }
}

void WorldImpl::BuildJoint(JointState& js, BodyState& own, BodyState* connected) {
    Joint& j = *js.joint;
    const Transform& t = j.transform();
    const btMatrix3x3 basis = FrameBasis(j);
    // This side: the anchor on the body as it is now.
    const btTransform ownFrameWorld(btMatrix3x3(ToBt(t.rotation().Normalized())) * basis,
                                    ToBt(t.TransformPoint(j.anchor)));
    // The other side: the anchor where it was at rest, turned by the rest pose's relative rotation.
    btTransform otherFrameWorld;
    if (connected) {
        const Transform& o = connected->rb->transform();
        const Quaternion rest = (o.rotation() * j.restRelative_).Normalized();
        otherFrameWorld =
            btTransform(btMatrix3x3(ToBt(rest)) * basis, ToBt(o.TransformPoint(j.connectedAnchor_)));
    } else {
        otherFrameWorld =
            btTransform(btMatrix3x3(ToBt(j.restRelative_.Normalized())) * basis, ToBt(j.connectedAnchor_));
    }
    // The connected side is Bullet's body A and this joint's own body is B, with `fixedBody`
    // standing in for the world. The sign flips in HingeJoint::angle and ApplyLimits depend on
    // this order.
    btRigidBody& a = connected ? *connected->body : fixedBody;
    btRigidBody& b = *own.body;
    // Bullet wants each frame relative to its body, so the inverse pose takes the world frame into
    // body space: for unrotated bodies, a frame at x = 7 on a body at x = 5 becomes x = 2.
    // `fixedBody` is treated as sitting at the origin, so its frame stays in world terms.
    const btTransform frameA =
        (connected ? CurrentPose(*connected).inverse() : btTransform::getIdentity()) * otherFrameWorld;
    const btTransform frameB = CurrentPose(own).inverse() * ownFrameWorld;
    if (dynamic_cast<HingeJoint*>(&j))
        js.constraint = std::make_unique<btHingeConstraint>(a, b, frameA, frameB);
    else
        js.constraint = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
    // Chains of light limbs on a heavy body stretch at a hard landing with the world's iterations;
    // only the steps that have joints pay for more.
    js.constraint->setOverrideNumSolverIterations(kJointIterations);
    js.own = &own;
    js.connected = connected;
    js.limitsDirty = true;
    ApplyLimits(js);
    world.addConstraint(js.constraint.get(), !j.enableCollision);
    // A sleeping body would not react to the new constraint, so both sides are woken.
    b.activate(true);
    if (connected) connected->body->activate(true);
}

void WorldImpl::ApplyLimits(JointState& js) {
    js.limitsDirty = false;
    if (auto* h = dynamic_cast<HingeJoint*>(js.joint)) {
        auto* hinge = static_cast<btHingeConstraint*>(js.constraint.get());
        // Negating the angles swaps their order: limits of -30 and 90 degrees go to Bullet as -90
        // and 30. The min and max are taken again because the fields can be set directly, in
        // reverse order, without SetLimits.
        if (h->useLimits)
            hinge->setLimit(-std::max(h->minAngle, h->maxAngle) * kRad,
                            -std::min(h->minAngle, h->maxAngle) * kRad);
        else
            hinge->setLimit(1, -1); // low above high: free
    } else if (auto* c = dynamic_cast<ConeTwistJoint*>(js.joint)) {
        auto* cone = static_cast<btConeTwistConstraint*>(js.constraint.get());
        // Spans are half-angles in degrees, kept within 0 to 180 before conversion: -10 becomes 0
        // and 200 becomes 180, or pi radians.
        auto span = [](float degrees) { return std::clamp(degrees, 0.0f, 180.0f) * kRad; };
        cone->setLimit(span(c->swingSpan1), span(c->swingSpan2), span(c->twistSpan));
    }
}

} // namespace engine
