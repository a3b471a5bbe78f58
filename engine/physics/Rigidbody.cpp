/*
 * Keeps a body's settings on the component and mirrors them into its Bullet body while state_ is
 * set. No method here assigns state_, so each must cope with null, and the velocity and pose
 * getters then fall back on kept values or the transform. Some setters change Bullet at once,
 * others raise a dirty flag for the world. Forces and moves gather in pending members until the
 * next step reads them.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BulletWorld.h"
#include "engine/serialize/Fields.h"

namespace engine {

using namespace detail;

CONVOY_REGISTER(Rigidbody)

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass_);
    t.Field("drag", &Rigidbody::drag_);
    t.Field("angularDrag", &Rigidbody::angularDrag_);
    t.Field("useGravity", &Rigidbody::useGravity_);
    t.Field("isKinematic", &Rigidbody::isKinematic_);
    t.Field("interpolation", &Rigidbody::interpolation_);
    t.Field("constraints", &Rigidbody::constraints_);
    t.Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity_);
    t.Field("centerOfMass", &Rigidbody::centerOfMass_);
    t.Operation("Sleep", &Rigidbody::Sleep);
    t.Operation("WakeUp", &Rigidbody::WakeUp);
}

Rigidbody::~Rigidbody() {
    if (state_)
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->impl().RemoveBody(this);
}

void Rigidbody::OnEnable() {
    // The reflected field binds to mass_ itself and skips SetMass, so the check is repeated here;
    // AddForce divides impulses by the mass.
    if (mass_ <= 0) {
        Log::Warning("Rigidbody on '", gameObject().Path(), "': mass ", mass_,
                     " is not above 0; using 0.0001");
        mass_ = 1e-4f;
    }
    if (!state_) PhysicsWorld::Get().impl().AddBody(this);
}

void Rigidbody::OnDisable() {
    if (state_)
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->impl().RemoveBody(this);
}

void Rigidbody::SetMass(float kg) {
    // Written as a negation so that NaN, which fails every comparison, is refused along with zero
    // and negatives.
    if (!(kg > 0)) {
        Log::Error("Rigidbody on '", gameObject().Path(), "': mass ", kg, " is not above 0; ignored");
        return;
    }
    mass_ = kg;
    if (state_) state_->massDirty = true;
}

void Rigidbody::SetDrag(float value) {
    drag_ = std::max(0.0f, value);
    if (state_) state_->dampingDirty = true;
}

void Rigidbody::SetAngularDrag(float value) {
    angularDrag_ = std::max(0.0f, value);
    if (state_) state_->dampingDirty = true;
}

void Rigidbody::SetUseGravity(bool value) {
    useGravity_ = value;
    if (state_) PhysicsWorld::Get().impl().UpdateBodyFlags(*state_);
}

void Rigidbody::SetIsKinematic(bool value) {
    if (isKinematic_ == value) return;
    isKinematic_ = value;
    if (state_) PhysicsWorld::Get().impl().RebuildBodyKind(*state_);
}

void Rigidbody::SetConstraints(RigidbodyConstraints value) {
    constraints_ = value;
    if (state_) {
        // The flags go first, so that the factors read below reflect the new constraints. A factor
        // of 0 on y turns (3, -2, 1) into (3, 0, 1).
        PhysicsWorld::Get().impl().UpdateBodyFlags(*state_);
        // Frozen axes stop at once.
        btRigidBody& b = *state_->body;
        b.setLinearVelocity(b.getLinearVelocity() * b.getLinearFactor());
        b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor());
    }
}

void Rigidbody::SetFreezeRotation(bool value) {
    // The position bits survive: FreezePositionX with all rotations is 114, and clearing ANDs that
    // with 14, which leaves 2.
    SetConstraints(value ? constraints_ | RigidbodyConstraints::FreezeRotation
                         : constraints_ & ~RigidbodyConstraints::FreezeRotation);
}

void Rigidbody::SetMaxAngularVelocity(float value) {
    maxAngularVelocity_ = std::max(0.0f, value);
    if (state_) state_->maxAngularVelocity = maxAngularVelocity_;
}

void Rigidbody::SetInterpolation(RigidbodyInterpolation value) {
    interpolation_ = value;
    if (state_) PhysicsWorld::Get().impl().SetInterpolated(*state_, value != RigidbodyInterpolation::None);
}

void Rigidbody::ForcesPending() {
    if (state_) state_->forcesPending = true;
}

void Rigidbody::SetCenterOfMass(Vector3 local) {
    centerOfMass_ = local;
    if (state_) {
        WorldImpl& w = PhysicsWorld::Get().impl();
        BodyState& bs = *state_;
        // Bullet puts a body's origin at its centre of mass, so a new centre shifts the Bullet
        // frame although the object stays put. The centre must be stored before this call, and all
        // three copies of the pose must agree.
        btTransform frame = w.BodyFrame(bs);
        bs.body->setWorldTransform(frame);
        bs.body->setInterpolationWorldTransform(frame);
        bs.motion.pose = frame;
        // Children sit relative to the centre of mass: place them again.
        for (ColliderState* cs : bs.colliders)
            w.QueueAttach(cs);
    }
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (state_) return FromBt(state_->body->getWorldTransform().getOrigin());
    return transform().TransformPoint(Vector3::Scale(centerOfMass_, Vector3(1, 1, 1)));
}

Vector3 Rigidbody::velocity() const { return state_ ? FromBt(state_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(Vector3 v) {
    velocity_ = v;
    // A kinematic body only keeps the value in velocity_. For a dynamic one the factor cancels
    // frozen axes, and activate is needed because setting a velocity does not wake a Bullet body.
    if (state_ && !state_->kinematic) {
        state_->body->setLinearVelocity(detail::ToBt(v) * state_->body->getLinearFactor());
        state_->body->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    return state_ ? FromBt(state_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    angularVelocity_ = w;
    if (state_ && !state_->kinematic) {
        state_->body->setAngularVelocity(detail::ToBt(w) * state_->body->getAngularFactor());
        state_->body->activate(true);
    }
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    // Turning at (0, 2, 0) rad/s, a point 3 m along x from the centre gains (0, 0, -6) m/s.
    return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::position() const {
    if (!state_) return transform().position();
    // Bullet fetches a kinematic pose from the motion state, so it is read there. The origin is
    // the centre of mass: origin (5, 3, 0) and offset (0, 1, 0), unrotated, give (5, 2, 0).
    const btTransform& p = state_->kinematic ? state_->motion.pose : state_->body->getWorldTransform();
    return FromBt(p.getOrigin()) - FromBt(p.getRotation()) * centerOfMass_;
}

Quaternion Rigidbody::rotation() const {
    if (!state_) return transform().rotation();
    const btTransform& p = state_->kinematic ? state_->motion.pose : state_->body->getWorldTransform();
    return FromBt(p.getRotation());
}

void Rigidbody::SetPosition(Vector3 p) { transform().SetPosition(p); }
void Rigidbody::SetRotation(Quaternion q) { transform().SetRotation(q); }
void Rigidbody::MovePosition(Vector3 p) {
    // A later call before the step replaces this one; position and rotation are held apart, so
    // either can be moved alone.
    movePosition_ = p;
    if (state_) state_->movePending = true;
}

void Rigidbody::MoveRotation(Quaternion q) {
    moveRotation_ = q;
    if (state_) state_->movePending = true;
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (isKinematic_) return;
    ForcesPending();
    // Mass is applied at the time of the call, so a later SetMass does not rescale the sums. At
    // mass 2, an acceleration of 10 adds 20 N and an impulse of 10 adds 5 m/s.
    switch (mode) {
    case ForceMode::Force:
        pendingForce_ += force;
        break;
    case ForceMode::Acceleration:
        pendingForce_ += force * mass_;
        break;
    case ForceMode::Impulse:
        pendingDeltaV_ += force / mass_;
        break;
    case ForceMode::VelocityChange:
        pendingDeltaV_ += force;
        break;
    }
}

void Rigidbody::AddRelativeForce(Vector3 localForce, ForceMode mode) {
    AddForce(rotation() * localForce, mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (isKinematic_) return;
    ForcesPending();
    // Angular response depends on inertia, not on one number like mass, so each mode keeps its own
    // unconverted sum.
    switch (mode) {
    case ForceMode::Force:
        pendingTorque_ += torque;
        break;
    case ForceMode::Acceleration:
        pendingAngularAccel_ += torque;
        break;
    case ForceMode::Impulse:
        pendingAngularImpulse_ += torque;
        break;
    case ForceMode::VelocityChange:
        pendingAngularDeltaV_ += torque;
        break;
    }
}

void Rigidbody::AddRelativeTorque(Vector3 localTorque, ForceMode mode) {
    AddTorque(rotation() * localTorque, mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode) {
    if (isKinematic_) return;
    AddForce(force, mode);
    // AddForce covers the push through the centre; this is the turning part. The mass-free modes
    // are multiplied by mass_ to fit sums in N m and N m s: arm (2, 0, 0) and acceleration (0, 0,
    // 10) at mass 3 give (0, -60, 0).
    Vector3 torque = Vector3::Cross(worldPosition - worldCenterOfMass(), force);
    switch (mode) {
    case ForceMode::Force:
        pendingTorque_ += torque;
        break;
    case ForceMode::Acceleration:
        pendingTorque_ += torque * mass_;
        break;
    case ForceMode::Impulse:
        pendingAngularImpulse_ += torque;
        break;
    case ForceMode::VelocityChange:
        pendingAngularImpulse_ += torque * mass_;
        break;
    }
}

void Rigidbody::AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (isKinematic_) return;
    Vector3 com = worldCenterOfMass();
    float distance = Vector3::Distance(com, position);
    if (radius > 0 && distance > radius) return;
    // Force 100 at 4 m with radius 10 gives 60. A radius of 0 or less also avoids the division.
    float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    Vector3 from = position - Vector3::Up() * upwardsModifier;
    Vector3 dir = (com - from).Normalized();
    // A centre exactly on the point gives no direction, so the push goes straight up.
    if (dir == Vector3::Zero()) dir = Vector3::Up();
    AddForce(dir * (force * falloff), mode);
}

void Rigidbody::Sleep() {
    if (!state_ || state_->kinematic) return;
    btRigidBody& b = *state_->body;
    if (b.getActivationState() == DISABLE_DEACTIVATION) return;
    // Cleared so that the body does not resume its old motion when woken.
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (state_) state_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return state_ && !state_->kinematic && state_->body->getActivationState() == ISLAND_SLEEPING;
}

} // namespace engine
