/*
 * Connects a collider to the physics world, which hands out `state_` while the collider is in it.
 * Setters store their value first and, when there is a state, queue the collider for reattachment;
 * attachedRigidbody and bounds flush that queue before they answer, so callers see the result of
 * recent changes.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletWorld.h"
#include "engine/serialize/Fields.h"

namespace engine {

using namespace detail;

CONVOY_REGISTER(Collider)

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger_);
    t.Field("center", &Collider::center_);
    t.Field("material", &Collider::material_);
}

Collider::~Collider() {
    // The world may already be gone at teardown, so it is looked up with Find and tested.
    if (state_)
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->impl().RemoveCollider(this);
}

void Collider::OnEnable() {
    if (!state_) PhysicsWorld::Get().impl().AddCollider(this);
}

void Collider::OnDisable() {
    if (state_)
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->impl().RemoveCollider(this);
}

void Collider::ShapeChanged() {
    if (!state_) return;
    state_->shapeDirty = true;
    PhysicsWorld::Get().impl().QueueAttach(state_);
}

void Collider::SetIsTrigger(bool value) {
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    if (!state_) return;
    WorldImpl& w = PhysicsWorld::Get().impl();
    // Touching pairs end now in their old kind; they start again as the new kind at the next step.
    w.RemovePairsOf(this);
    w.QueueAttach(state_);
    w.Dispatch();
}

void Collider::SetCenter(Vector3 value) {
    center_ = value;
    // Only the offset moves, so the shape is not marked dirty as ShapeChanged does.
    if (state_) PhysicsWorld::Get().impl().QueueAttach(state_);
}

void Collider::SetMaterial(std::shared_ptr<PhysicMaterial> value) {
    material_ = std::move(value);
    // Contacts already made keep their old values; new ones read the material.
    if (state_) {
        WorldImpl& w = PhysicsWorld::Get().impl();
        w.MaterialChanged(*state_);
        // A collider with its own collision object uses that; otherwise its contacts belong to the
        // body's object.
        btCollisionObject* o =
            state_->object ? state_->object.get() : (state_->body ? state_->body->body.get() : nullptr);
        // Cleaning the pairs discards Bullet's cached contacts, so the next ones are made afresh
        // with the new material. Without a broadphase handle there are no pairs to clean.
        if (o && o->getBroadphaseHandle())
            w.world.getPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), &w.dispatcher);
    }
}

Rigidbody* Collider::attachedRigidbody() const {
    if (state_) {
        // The owning body may be out of date while queued. Flush can change `state_`, hence the
        // second test.
        if (state_->queued) PhysicsWorld::Get().impl().Flush();
        return state_ && state_->body ? state_->body->rb : nullptr;
    }
    return nullptr;
}

Bounds Collider::bounds() const {
    Bounds b;
    b.center = transform().position();
    if (!state_) return b;
    WorldImpl& w = PhysicsWorld::Get().impl();
    if (state_->queued) w.Flush();
    if (!state_ || !state_->shape) return b;
    btTransform pose = state_->object ? state_->object->getWorldTransform()
                       : state_->body ? state_->body->body->getWorldTransform() * state_->local
                                      : w.ColliderWorldPose(*this);
    btVector3 lo, hi;
    state_->shape->getAabb(pose, lo, hi);
    // Corners at x = 1 and x = 3 give centre 2 and extent 1.
    b.center = FromBt((lo + hi) * 0.5f);
    b.extents = FromBt((hi - lo) * 0.5f);
    return b;
}

} // namespace engine
