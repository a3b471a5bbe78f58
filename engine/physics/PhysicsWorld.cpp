/*
 * Runs the engine's rigid bodies, colliders, joints and vehicles on a Bullet world and turns
 * Bullet's contacts into enter, stay and exit calls on components. Components get state objects
 * here; colliders wait in an attach queue until Flush makes them compound children of a body or
 * collision objects of their own. A step reads moved transforms in, hands over pending forces,
 * steps Bullet, writes poses back and then collects and delivers contact events. Transform version
 * counters, shared by the reading and writing sides, tell moves made elsewhere from the world's
 * own writes. Shape and layer changes leave pairs out of date in Bullet, so bodies are marked or
 * re-added before the next simulation.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletWorld.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <cmath>

namespace engine {

using namespace detail;

namespace {

// Contacts closer than this count as touching for collision events; triggers need a real overlap.
constexpr float kContactOffset = 0.01f;

float Combine(float a, PhysicMaterialCombine ca, float b, PhysicMaterialCombine cb) {
    return PhysicMaterial::Combine(a, ca, b, cb);
}

// A function-local static, so the references that ContactAdded holds stay valid for the whole run.
const PhysicMaterial& DefaultMaterial() {
    static const PhysicMaterial m;
    return m;
}

// Per contact point: friction and bounce from the two colliders' materials.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                  const btCollisionObjectWrapper* w1, int, int) {
    // Climbs from the innermost shape to its parents and stops at the first one with a user
    // pointer, which BuildShape sets. A single triangle of a mesh has none, so the climb goes on
    // to the mesh shape that does. Without a collider or a material the default one counts.
    auto material = [](const btCollisionObjectWrapper* w) -> const PhysicMaterial& {
        for (const btCollisionObjectWrapper* p = w; p; p = p->m_parent)
            if (p->m_shape && p->m_shape->getUserPointer()) {
                auto* cs = static_cast<ColliderState*>(p->m_shape->getUserPointer());
                if (cs->collider && cs->collider->material()) return *cs->collider->material();
                return DefaultMaterial();
            }
        return DefaultMaterial();
    };
    const PhysicMaterial& a = material(w0);
    const PhysicMaterial& b = material(w1);
    // Replaces the product Bullet has already stored in the point. Friction uses the dynamic
    // coefficient of both sides, each with its own combine mode.
    cp.m_combinedFriction =
        Combine(a.dynamicFriction, a.frictionCombine, b.dynamicFriction, b.frictionCombine);
    cp.m_combinedRestitution = Combine(a.bounciness, a.bounceCombine, b.bounciness, b.bounceCombine);
    return true;
}

// Objects whose colliders all have the default material skip the callback: Bullet multiplies the
// two sides' values, so each side carries the square root and two defaults meet at the default.
void UseMaterialCallback(btCollisionObject& o, bool custom) {
    const PhysicMaterial& m = DefaultMaterial();
    o.setFriction(std::sqrt(m.dynamicFriction));
    o.setRestitution(std::sqrt(m.bounciness));
    // The flag is cleared first so that going back from a custom to the default material turns the
    // callback off. Bullet calls it when either object of a pair has the flag, so a default object
    // still gets proper values against a custom one.
    int flags = o.getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    o.setCollisionFlags(custom ? flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK : flags);
}

Vector3 AbsScale(Vector3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

bool SameScale(Vector3 a, Vector3 b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

// Positions may differ by up to 1e-5 units, the root of 1e-10. The dot product is taken by size
// because a quaternion and its negative are the same rotation.
bool SamePose(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

// Damping per second that matches a drag of `drag` per step of `dt`.
float DampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    // Bullet multiplies the speed by (1 - damping)^dt in a step, so the wanted factor 1 / (1 +
    // drag * dt) is raised to 1 / dt to cancel that. With drag 1 and dt 0.02 the factor is 0.9804,
    // its 50th power 0.3715 and the damping 0.6285. The result depends on dt, so Step recomputes
    // it when dt changes.
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
}

// One view of both kinds of collision object, so that the pair filter and the wheel rays need not
// care whether they met a body or a lone collider.
struct ObjectInfo {
    bool valid = false;
    int layer = 0;
    const BodyState* body = nullptr;
    bool dynamic = false;
    bool trigger = false;
};

// The user index says what the user pointer points to, so the two must be set together. An object
// with another index comes back with valid false and is left out by the callers.
ObjectInfo InfoOf(const btCollisionObject* o) {
    ObjectInfo info;
    if (o->getUserIndex() == KindBody) {
        auto* bs = static_cast<const BodyState*>(o->getUserPointer());
        // A body object is never a trigger: Place gives trigger colliders an object of their own.
        info = {true, bs->layer, bs, !bs->kinematic, false};
    } else if (o->getUserIndex() == KindCollider) {
        auto* cs = static_cast<const ColliderState*>(o->getUserPointer());
        // A collider object that rides on a body takes its dynamic state from that body; one
        // without a body counts as static.
        info = {true, cs->layer, cs->body, cs->body && !cs->body->kinematic, cs->trigger};
    }
    return info;
}

// What the pair filter needs of an object, packed into its broadphase group so that a test of a
// pair reads only the two proxies: the layer in the low bits, then these.
enum FilterBits : int {
    // Five bits, so layers 0 to 31 fit; a higher number would be cut to its low bits.
    FilterLayer = 31,
    // Tells a known object on layer 0 apart from the group 0 of an unknown one.
    FilterValid = 1 << 5,
    FilterBody = 1 << 6,     // moves with a body
    FilterDynamic = 1 << 7,  // with a dynamic one
    FilterTrigger = 1 << 8,
    FilterAttached = 1 << 9, // a collider object riding on a body: may meet its own body
};

// The group is a snapshot taken when the object enters the world. A change of layer, of kinematic
// state or of trigger state therefore has to remove and add the object again, or the filter goes
// on with the old bits.
int FilterGroupOf(const btCollisionObject* o) {
    ObjectInfo info = InfoOf(o);
    if (!info.valid) return 0;
    // A dynamic body on layer 3 gets 3 | 32 | 64 | 128 = 227.
    int bits = (info.layer & FilterLayer) | FilterValid;
    if (info.body) bits |= FilterBody;
    if (info.dynamic) bits |= FilterDynamic;
    if (info.trigger) bits |= FilterTrigger;
    if (info.body && o->getUserIndex() == KindCollider) bits |= FilterAttached;
    return bits;
}

// The exit event of a pair that stopped touching or lost one of its colliders.
PendingEvent ExitEventOf(const PairKey& key, const PairState& pair) {
    PendingEvent e;
    e.kind = EventKind::Exit;
    e.trigger = pair.trigger;
    e.key = key;
    e.a = pair.a;
    e.b = pair.b;
    // The collider may be gone by now; then its body reference stays empty and Dispatch drops the
    // event.
    if (Collider* a = e.a.get()) e.bodyA = a->attachedRigidbody();
    if (Collider* b = e.b.get()) e.bodyB = b->attachedRigidbody();
    return e;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pair filter

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // Works on the groups alone as far as it can, and touches the collision objects only for the
    // checks that need their state. The order runs from cheap to costly.
    const int ga = p0->m_collisionFilterGroup, gb = p1->m_collisionFilterGroup;
    // Both sides must carry the valid bit, which is why the two groups and the bit are combined
    // with a single and.
    if (!(ga & gb & FilterValid)) return false;
    // Events and contacts need a body on at least one side; solids need a dynamic one.
    if (!((ga | gb) & FilterBody)) return false;
    // Two kinematic solids stop here, since neither can be pushed. A kinematic body against a
    // trigger goes on, because it still has events to report.
    if (!((ga | gb) & (FilterTrigger | FilterDynamic))) return false;
    if (!world->LayersCollide(ga & FilterLayer, gb & FilterLayer)) return false;
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    // The solids of a body share one object and cannot meet each other as a pair, so the own-body
    // test matters only when a riding trigger is involved. It also keeps two triggers of the same
    // body apart.
    if ((ga | gb) & FilterAttached) {
        const BodyState* body = InfoOf(a).body;
        if (body && body == InfoOf(b).body) return false;
    }
    // Last because CollidersIgnored builds two lists; the test for an empty set spares that cost
    // when nothing is ignored.
    if (!world->ignoredColliders.empty() && world->CollidersIgnored(a, b)) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// World

WorldImpl::WorldImpl() {
    filter.world = this;
    // Bullet asks this filter when a pair first overlaps, not in each step. Pairs that exist
    // already keep their answer until an object is removed and added again, as ReAddAll does.
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(gravity);
    // Bullet now refreshes bounds for active objects only. Code that moves a static or sleeping
    // object must call updateSingleAabb itself, or the broadphase keeps the old place.
    world.setForceUpdateAllAabbs(false);
    // This hook is a global of Bullet, shared by all worlds in the process. ContactAdded finds
    // what it needs through the shapes and uses no world, so sharing it does no harm.
    gContactAddedCallback = &ContactAdded;
    // Mass 0 makes this body immovable. Wheel rays hand it out for static ground, which has no
    // rigid body of its own.
    fixedBody.setMassProps(0, btVector3(0, 0, 0));
}

// Takes things down from the dependent to the depended on: constraints and vehicle actions point
// at bodies, so they leave before the bodies do. The back pointers are cleared on the way because
// components can outlive the world and would otherwise hold dangling state.
WorldImpl::~WorldImpl() {
    for (auto& js : joints) {
        DestroyJoint(*js);
        if (js->joint) js->joint->state_ = nullptr;
    }
    for (VehicleState* v : vehicles) {
        DestroyVehicle(*v);
        v->world = nullptr;
    }
    for (auto& cs : colliders) {
        if (cs->object) world.removeCollisionObject(cs->object.get());
        if (cs->collider) cs->collider->state_ = nullptr;
    }
    for (auto& bs : bodies) {
        world.removeRigidBody(bs->body.get());
        if (bs->rb) bs->rb->state_ = nullptr;
    }
}

bool WorldImpl::CollidersIgnored(const btCollisionObject* a, const btCollisionObject* b) const {
    auto list = [](const btCollisionObject* o, std::vector<const Collider*>& out) {
        if (o->getUserIndex() == KindBody) {
            // Triggers are skipped since they do not belong to the body's own collision object and
            // are filtered through theirs.
            for (ColliderState* cs : static_cast<const BodyState*>(o->getUserPointer())->colliders)
                if (!cs->trigger) out.push_back(cs->collider);
        } else if (o->getUserIndex() == KindCollider) {
            out.push_back(static_cast<const ColliderState*>(o->getUserPointer())->collider);
        }
    };
    std::vector<const Collider*> la, lb;
    list(a, la);
    list(b, lb);
    for (const Collider* x : la)
        for (const Collider* y : lb) {
            uint64_t kx = KeyOf(*x), ky = KeyOf(*y);
            // Keys are stored with the smaller one first, so the order in which the two objects
            // arrive does not matter.
            if (ignoredColliders.count({std::min(kx, ky), std::max(kx, ky)})) return true;
        }
    return false;
}

// Finds the collider behind one side of a contact. The result is null when the object is of
// neither kind or when the child of a compound cannot be told, so callers have to test it.
ColliderState* WorldImpl::Resolve(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() == KindBody) {
        auto* bs = static_cast<const BodyState*>(o->getUserPointer());
        // RefreshShape may have put a lone child in place of the compound; then the shape itself
        // names the collider and the child index means nothing.
        if (o->getCollisionShape() != bs->compound.get())
            return static_cast<ColliderState*>(o->getCollisionShape()->getUserPointer());
        const btCompoundShape& c = *bs->compound;
        if (childIndex >= 0 && childIndex < c.getNumChildShapes())
            return static_cast<ColliderState*>(c.getChildShape(childIndex)->getUserPointer());
        // A contact without a usable index is still clear when there is only one child; with
        // several it stays unresolved.
        if (c.getNumChildShapes() == 1)
            return static_cast<ColliderState*>(c.getChildShape(0)->getUserPointer());
        return nullptr;
    }
    if (o->getUserIndex() == KindCollider) return static_cast<ColliderState*>(o->getUserPointer());
    return nullptr;
}

// Prefers the shape nearest the contact, as ContactAdded does, and falls back to the object and
// index when no shape on the way up has a user pointer.
ColliderState* WorldImpl::ResolveWrapper(const btCollisionObjectWrapper* w) const {
    for (const btCollisionObjectWrapper* p = w; p; p = p->m_parent)
        if (p->m_shape && p->m_shape->getUserPointer())
            return static_cast<ColliderState*>(p->m_shape->getUserPointer());
    return Resolve(w->m_collisionObject, w->m_index);
}

// Scale moves the centre but is not part of the pose: BuildShape bakes it into the shape's size. A
// centre of (1, 0, 0) under a scale of 2 lies 2 units from the transform, along its rotated x
// axis.
btTransform WorldImpl::ColliderWorldPose(const Collider& c) const {
    const Transform& t = c.transform();
    Quaternion r = t.rotation();
    return Pose(t.position() + r * Vector3::Scale(t.lossyScale(), c.center()), r);
}

// Bullet turns a body about its origin, so the frame sits at the centre of mass and not at the
// transform. WriteBack undoes this offset.
btTransform WorldImpl::BodyFrame(const BodyState& bs) const {
    const Transform& t = bs.rb->transform();
    Quaternion r = t.rotation();
    return Pose(t.position() + r * bs.rb->centerOfMass(), r);
}

btTransform WorldImpl::LocalPose(const Collider& c, const BodyState& bs) const {
    const Transform& t = c.transform();
    // On the body's own object the offset is exact: rounding through world space would turn a
    // collider at the centre into one a hair off it, and with that into a compound.
    if (&t == &bs.rb->transform())
        return btTransform(btQuaternion::getIdentity(),
                           ToBt(Vector3::Scale(t.lossyScale(), c.center()) - bs.rb->centerOfMass()));
    // For child objects the offset is measured through world space, so it carries rounding;
    // SyncTransforms compares it with SamePose for that reason.
    return BodyFrame(bs).inverse() * ColliderWorldPose(c);
}

// The mask of -1 excludes nothing, since PairFilter decides in place of Bullet's group and mask
// test.
void WorldImpl::AddObject(btCollisionObject* o) { world.addCollisionObject(o, FilterGroupOf(o), -1); }

void WorldImpl::AddToWorld(BodyState& bs) { world.addRigidBody(bs.body.get(), FilterGroupOf(bs.body.get()), -1); }

// ---- bodies ----

void WorldImpl::AddBody(Rigidbody* rb) {
    auto owned = statePool.Make();
    BodyState& bs = *owned;
    bs.rb = rb;
    bs.transform = &rb->transform();
    // The place in the bodies array, kept so that RemoveBody can swap with the last entry without
    // a search.
    bs.index = bodies.size();
    bs.maxAngularVelocity = rb->maxAngularVelocity_;
    bs.compound = std::make_unique<btCompoundShape>(true, 0);
    // The inertia is a placeholder; UpdateMass below sets the real one, and again once colliders
    // are attached. No motion state is given, as UpdateBodyFlags sets one for kinematic bodies.
    btRigidBody::btRigidBodyConstructionInfo info(rb->mass_, nullptr, bs.compound.get(), btVector3(1, 1, 1));
    bs.body = bodyPool.Make(info);
    bs.body->setUserIndex(KindBody);
    bs.body->setUserPointer(&bs);
    bs.body->setSleepingThresholds(0.1f, 0.1f);
    UseMaterialCallback(*bs.body, false);
    bs.layer = rb->gameObject().layer();
    bs.kinematic = rb->isKinematic_;
    btTransform frame = BodyFrame(bs);
    bs.body->setWorldTransform(frame);
    bs.body->setInterpolationWorldTransform(frame);
    bs.motion.pose = frame;
    bs.previous = frame;
    // Records the pose just read as seen, so SyncTransforms does not take it for a move and wake
    // or shift the body.
    bs.version = rb->transform().version();
    // From here on FindBody can find this body, which the colliders queued below rely on.
    rb->state_ = &bs;
    bodies.push_back(std::move(owned));
    SetInterpolated(bs, rb->interpolation_ != RigidbodyInterpolation::None);
    UpdateBodyFlags(bs);
    UpdateMass(bs);
    if (!bs.kinematic) {
        bs.body->setLinearVelocity(ToBt(rb->velocity_));
        bs.body->setAngularVelocity(ToBt(rb->angularVelocity_));
    }
    AddToWorld(bs);
    // Colliders below now belong to this body, unless a nearer body holds them.
    for (Collider* c : rb->gameObject().GetComponentsInChildren<Collider>())
        if (c->state_) QueueAttach(c->state_);
}

void WorldImpl::RemoveBody(Rigidbody* rb) {
    BodyState* bs = rb->state_;
    if (!bs) return;
    // Vehicles hold pointers into the Bullet body, so they go first. Step builds them again if
    // their chassis gets a body state later.
    for (VehicleState* v : vehicles)
        if (v->builtFor == bs) DestroyVehicle(*v);
    // A constraint must leave before its body does.
    DropJointsOf(*bs);
    // A copy, because Detach erases from the body's own list during the loop.
    auto attached = bs->colliders;
    for (ColliderState* cs : attached) {
        // Queued again so that the next Flush finds a new home: a body further up the hierarchy,
        // or none, which makes the collider static. The state pointer below is cleared before
        // that, so this body is not found again.
        Detach(*cs);
        cs->body = nullptr;
        QueueAttach(cs);
    }
    world.removeRigidBody(bs->body.get());
    // Keeps interpolatedCount in step with the bodies that remain.
    SetInterpolated(*bs, false);
    // staleBodies holds plain pointers, and detaching the colliders above may have just put this
    // body on it.
    if (bs->pairsStale) {
        std::erase(staleBodies, bs);
        bs->pairsStale = false;
    }
    rb->state_ = nullptr;
    rb->velocity_ = {};
    rb->angularVelocity_ = {};
    size_t i = bs->index;
    // Fills the gap with the last body and corrects that body's index. With i as the last slot
    // this swaps the entry with itself; pop_back then frees the state.
    std::swap(bodies[i], bodies.back());
    bodies[i]->index = i;
    bodies.pop_back();
}

// Carries the Rigidbody's settings over to Bullet as a whole, so it can be called again after a
// change. It relies on bs.kinematic being set, and leaves the filter group and the mass to the
// callers.
void WorldImpl::UpdateBodyFlags(BodyState& bs) {
    Rigidbody& rb = *bs.rb;
    btRigidBody& b = *bs.body;
    bs.constrained = rb.constraints_ != RigidbodyConstraints::None;
    int flags = b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    // Bullet reads the target of a kinematic body from its motion state and works out the velocity
    // from the distance moved, so poses go to bs.motion from now on. The body is kept awake
    // because a sleeping one would not be read.
    if (bs.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.setMotionState(&bs.motion);
        b.setActivationState(DISABLE_DEACTIVATION);
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        b.setMotionState(nullptr);
        // A user index 2 of 1 marks a chassis with a built vehicle, which has to stay awake.
        if (b.getActivationState() == DISABLE_DEACTIVATION && b.getUserIndex2() != 1)
            b.forceActivationState(ACTIVE_TAG);
        b.activate(true);
    }
    b.setCollisionFlags(flags);
    if (rb.useGravity_ && !bs.kinematic) {
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(gravity);
    } else {
        // Zero gravity alone would not last: adding a body to the world gives it the world's
        // gravity unless this flag is set.
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
    // A frozen axis gets 0 and a free one 1; FreezePositionX alone gives a linear factor of (0, 1,
    // 1).
    auto factor = [&](RigidbodyConstraints x, RigidbodyConstraints y, RigidbodyConstraints z) {
        return btVector3(HasAny(rb.constraints_, x) ? 0.f : 1.f, HasAny(rb.constraints_, y) ? 0.f : 1.f,
                         HasAny(rb.constraints_, z) ? 0.f : 1.f);
    };
    b.setLinearFactor(factor(RigidbodyConstraints::FreezePositionX, RigidbodyConstraints::FreezePositionY,
                             RigidbodyConstraints::FreezePositionZ));
    b.setAngularFactor(factor(RigidbodyConstraints::FreezeRotationX, RigidbodyConstraints::FreezeRotationY,
                              RigidbodyConstraints::FreezeRotationZ));
    // Damping needs the step length, so it is left for Step to work out.
    bs.dampingDirty = true;
}

void WorldImpl::RebuildBodyKind(BodyState& bs) {
    DropJointsOf(bs); // built again at the next step if they still join something that moves
    // Bullet and the pair filter both sort a body by kind when it is added, so the change is made
    // while it is out of the world. Out of the world it also has no broadphase handle, and
    // UpdateMass skips the bounds.
    world.removeRigidBody(bs.body.get());
    bs.kinematic = bs.rb->isKinematic_;
    // Starts the motion state where the body is now; otherwise it would jump to a pose left from
    // an earlier kinematic time.
    if (bs.kinematic) bs.motion.pose = bs.body->getWorldTransform();
    UpdateBodyFlags(bs);
    UpdateMass(bs);
    AddToWorld(bs);
    for (ColliderState* cs : bs.colliders)
        if (cs->object) {
            // Attached triggers change kind with their body: re-add so pairs are filtered again.
            world.removeCollisionObject(cs->object.get());
            AddObject(cs->object.get());
        }
}

void WorldImpl::UpdateMass(BodyState& bs) {
    bs.massDirty = false;
    btRigidBody& b = *bs.body;
    if (bs.kinematic) {
        b.setMassProps(0, btVector3(0, 0, 0));
    } else {
        // A mass of 0 means immovable to Bullet, so a dynamic body keeps at least a tiny one.
        float mass = std::max(bs.rb->mass_, 1e-4f);
        // From m / 12 * (1 + 1) = m / 6 on each axis. The vector stays nonzero, so a body without
        // colliders can still turn normally.
        btVector3 inertia(mass / 6.0f, mass / 6.0f, mass / 6.0f); // a 1 m cube when there is no shape
        if (bs.compound->getNumChildShapes() > 0) b.getCollisionShape()->calculateLocalInertia(mass, inertia);
        b.setMassProps(mass, inertia);
    }
    // The world-space inertia is derived from the local one and the rotation; Step uses it for
    // angular impulses, so it has to follow at once.
    b.updateInertiaTensor();
    if (b.getBroadphaseHandle()) world.updateSingleAabb(&b);
}

// Lets a body with one child at its centre use that child directly, which spares Bullet the
// compound layer, and goes back to the compound otherwise. It has to run after each change to the
// children or their offsets.
void WorldImpl::RefreshShape(BodyState& bs) {
    btCollisionShape* use = bs.compound.get();
    if (bs.compound->getNumChildShapes() == 1) {
        // The child counts as centred when its offset is within 1e-6 units and the w of its
        // rotation is 1 or -1, which means no turn.
        const btTransform& local = bs.compound->getChildTransform(0);
        const btQuaternion r = local.getRotation();
        if (local.getOrigin().length2() < 1e-12f && std::fabs(std::fabs(r.w()) - 1.0f) < 1e-7f)
            use = bs.compound->getChildShape(0);
    }
    btRigidBody& b = *bs.body;
    if (b.getCollisionShape() == use) return;
    b.setCollisionShape(use);
    // The inertia came from the old shape and is recomputed at the next Flush.
    bs.massDirty = true;
    // Algorithms cached for the old shape are no good for the new one.
    MarkPairsStale(bs);
    if (b.getBroadphaseHandle()) world.updateSingleAabb(&b);
}

// ---- colliders ----

void WorldImpl::AddCollider(Collider* c) {
    auto owned = std::make_unique<ColliderState>();
    ColliderState& cs = *owned;
    cs.collider = c;
    cs.transform = &c->transform();
    cs.index = colliders.size();
    cs.trigger = c->isTrigger_;
    cs.layer = c->gameObject().layer();
    c->state_ = &cs;
    colliders.push_back(std::move(owned));
    QueueAttach(&cs);
}

// Ends the collider's pairs first, then takes it out of the world, then frees its state. The exit
// events go out last, once the arrays are consistent again, because handlers can add or remove
// colliders themselves.
void WorldImpl::RemoveCollider(Collider* c) {
    ColliderState* cs = c->state_;
    if (!cs) return;
    RemovePairsOf(c);
    Detach(*cs);
    // The queue holds plain pointers, so an entry left behind would outlive the state freed below.
    if (cs->queued) std::erase(attachQueue, cs);
    c->state_ = nullptr;
    size_t i = cs->index;
    std::swap(colliders[i], colliders.back());
    colliders[i]->index = i;
    colliders.pop_back();
    Dispatch();
}

void WorldImpl::QueueAttach(ColliderState* cs) {
    // The flag allows one entry per collider, however many changes ask for it before the next
    // Flush.
    if (cs->queued) return;
    cs->queued = true;
    attachQueue.push_back(cs);
}

// Undoes Place in whichever form the collider was placed. On a collider that was not placed yet it
// changes nothing but the listener flag, so Flush can call it without asking.
void WorldImpl::Detach(ColliderState& cs) {
    listenersDirty = true;
    BodyState* bs = cs.body;
    if (cs.object) {
        world.removeCollisionObject(cs.object.get());
        cs.object.reset();
        // riders counts the body's colliders with their own object; SyncTransforms and Step skip a
        // body's list when it is 0, so the count must match.
        if (bs) --bs->riders;
    }
    if (!bs) return;
    if (cs.childIndex >= 0) {
        bs->compound->removeChildShape(cs.shape.get());
        cs.childIndex = -1;
        // Bullet fills the gap with the last child. Of children 0, 1 and 2, removing 0 moves 2
        // into slot 0, so the indices are written anew from the shapes' user pointers.
        for (int i = 0; i < bs->compound->getNumChildShapes(); ++i)
            static_cast<ColliderState*>(bs->compound->getChildShape(i)->getUserPointer())->childIndex = i;
        bs->massDirty = true;
        // Cached contacts name children by index; they are stale now.
        MarkPairsStale(*bs);
        // The body may be using the removed shape directly, or may now be down to one centred
        // child; either way the shape in use has to be chosen again.
        RefreshShape(*bs);
    }
    std::erase(bs->colliders, &cs);
    cs.body = nullptr;
    RefreshMaterials(*bs);
}

// Builds the shape with the scale baked in and remembers that scale, so a later change can be
// noticed by comparing. Sizes have a lower limit because flat or empty shapes upset Bullet's
// collision tests.
void WorldImpl::BuildShape(ColliderState& cs) {
    const Collider& c = *cs.collider;
    Vector3 s = AbsScale(c.transform().lossyScale());
    cs.builtScale = s;
    cs.shapeDirty = false;
    cs.mesh.reset();
    ColliderShape d = c.Shape();
    auto maxOf = [](float a, float b) { return std::max(a, b); };
    switch (d.kind) {
    case ColliderShape::Kind::Box: {
        Vector3 h = Vector3::Scale(AbsScale(d.halfExtents), s);
        auto* box =
            new btBoxShape(btVector3(std::max(h.x, 1e-3f), std::max(h.y, 1e-3f), std::max(h.z, 1e-3f)));
        // Keep the margin inside thin boxes.
        float smallest = std::min({h.x, h.y, h.z});
        // The limit of 0.08 is twice Bullet's default margin of 0.04. A box with a smallest half
        // extent of 0.02 gets a margin of 0.01 and so keeps a core.
        if (smallest < 0.08f) box->setMargin(std::max(smallest * 0.5f, 1e-3f));
        cs.shape.reset(box);
        break;
    }
    case ColliderShape::Kind::Sphere:
        // A sphere cannot be stretched, so the largest axis scale wins: radius 0.5 under a scale
        // of (1, 3, 2) becomes 1.5.
        cs.shape.reset(new btSphereShape(std::max(std::fabs(d.radius) * maxOf(s.x, maxOf(s.y, s.z)), 1e-3f)));
        break;
    case ColliderShape::Kind::Capsule: {
        int axis = std::clamp(d.direction, 0, 2);
        float axisScale = s[axis];
        // The two axes across the capsule decide its thickness, the one along it its length.
        float radialScale = axis == 0 ? maxOf(s.y, s.z) : (axis == 1 ? maxOf(s.x, s.z) : maxOf(s.x, s.y));
        float r = std::max(std::fabs(d.radius) * radialScale, 1e-3f);
        // Bullet's height leaves out the round caps. Height 2 with radius 0.5 gives a cylinder of
        // 1; height 0.5 with radius 0.5 would give -0.5, so it becomes 0 and the capsule a sphere.
        float cyl = std::max(std::fabs(d.height) * axisScale - 2.0f * r, 0.0f);
        if (axis == 0)
            cs.shape.reset(new btCapsuleShapeX(r, cyl));
        else if (axis == 2)
            cs.shape.reset(new btCapsuleShapeZ(r, cyl));
        else
            cs.shape.reset(new btCapsuleShape(r, cyl));
        break;
    }
    case ColliderShape::Kind::Mesh: {
        const auto& verts = *d.vertices;
        const auto& tris = *d.triangles;
        // Bullet's triangle mesh shape is meant for static geometry, so a mesh that moves with a
        // body or acts as a trigger needs a convex shape.
        bool onBody = cs.body != nullptr || cs.trigger;
        if (tris.size() < 3 || verts.empty()) {
            cs.shape.reset(new btCompoundShape(false, 0)); // nothing to collide with
            break;
        }
        if (d.convex || onBody) {
            if (!d.convex && !cs.hullWarned) {
                // Set once per collider, so that rebuilding on a scale change or a move does not
                // repeat the warning.
                cs.hullWarned = true;
                Log::Warning("MeshCollider on '", c.gameObject().Path(),
                             "' moves with a body or is a trigger: using its convex hull");
            }
            auto* hull = new btConvexHullShape();
            for (const Vector3& v : verts)
                hull->addPoint(ToBt(Vector3::Scale(v, s)), false);
            // The points were added without updating the bounds, so one pass here does it for all
            // of them.
            hull->recalcLocalAabb();
            hull->setMargin(0.01f);
            cs.shape.reset(hull);
        } else {
            // The Bullet shape keeps a pointer to this triangle data, so the collider state has to
            // own both.
            cs.mesh = std::make_unique<btTriangleMesh>();
            // One or two indices left at the end do not make a triangle and are dropped.
            for (size_t i = 0; i + 2 < tris.size(); i += 3)
                cs.mesh->addTriangle(ToBt(Vector3::Scale(verts[size_t(tris[i])], s)),
                                     ToBt(Vector3::Scale(verts[size_t(tris[i + 1])], s)),
                                     ToBt(Vector3::Scale(verts[size_t(tris[i + 2])], s)));
            cs.shape.reset(new btBvhTriangleMeshShape(cs.mesh.get(), true));
        }
        break;
    }
    }
    // This link is how ContactAdded and Resolve get from a shape in a contact back to its
    // collider.
    cs.shape->setUserPointer(&cs);
}

// Searches from the collider's own object upwards, so the nearest body wins. A Rigidbody without
// state is passed over, as during its removal or before it has been added.
BodyState* WorldImpl::FindBody(const Collider& c) {
    for (Transform* t = &c.transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->state_) return rb->state_;
    return nullptr;
}

// Puts a collider into the world in the form its body and trigger flag call for. Detach must have
// run before, since this adds to the body's list without looking for an earlier entry.
void WorldImpl::Place(ColliderState& cs) {
    Collider& c = *cs.collider;
    cs.trigger = c.isTrigger_;
    cs.layer = c.gameObject().layer();
    cs.version = c.transform().version();
    BodyState* bs = FindBody(c);
    cs.body = bs;
    cs.hooksVersion = 0; // its listeners may be others now
    listenersDirty = true;
    // Concave meshes become hulls on bodies, so the shape depends on where it goes.
    if (cs.shapeDirty || !SameScale(cs.builtScale, AbsScale(c.transform().lossyScale())) ||
        c.Shape().kind == ColliderShape::Kind::Mesh)
        BuildShape(cs);
    btTransform world = ColliderWorldPose(c);
    if (bs) {
        bs->colliders.push_back(&cs);
        cs.local = LocalPose(c, *bs);
    }
    // Whether contacts push is set per collision object, not per compound child. A trigger
    // therefore needs its own object even on a body, while solids on a body join its compound.
    if (cs.trigger || !bs) {
        cs.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *cs.object;
        o.setCollisionShape(cs.shape.get());
        o.setUserIndex(KindCollider);
        o.setUserPointer(&cs);
        int flags = 0;
        if (cs.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // A trigger on a body is marked kinematic because it is carried along each step; without a
        // body it stays static.
        flags |= bs ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        o.setCollisionFlags(flags);
        UseMaterialCallback(o, c.material() != nullptr);
        o.setWorldTransform(bs ? bs->body->getWorldTransform() * cs.local : world);
        // Static objects only change when moved; keep them out of the per-step bounds update.
        o.forceActivationState(bs ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        AddObject(&o);
        if (bs) ++bs->riders;
    } else {
        bs->compound->addChildShape(cs.local, cs.shape.get());
        // Bullet appends the child, so its index is the last one.
        cs.childIndex = bs->compound->getNumChildShapes() - 1;
        bs->massDirty = true;
        MarkPairsStale(*bs);
        RefreshShape(*bs);
        RefreshMaterials(*bs);
        // A sleeping body would otherwise not react to its new shape, such as one that now
        // overlaps the ground.
        bs->body->activate(true);
    }
}

// One solid with a material of its own turns the callback on for the whole body; ContactAdded then
// looks up the right material per child. Triggers are left out because they carry the flag on
// their own object.
void WorldImpl::RefreshMaterials(BodyState& bs) {
    bool custom = false;
    for (const ColliderState* cs : bs.colliders)
        custom |= !cs->object && cs->collider->material() != nullptr;
    UseMaterialCallback(*bs.body, custom);
}

void WorldImpl::MaterialChanged(ColliderState& cs) {
    if (cs.object)
        UseMaterialCallback(*cs.object, cs.collider->material() != nullptr);
    else if (cs.body)
        RefreshMaterials(*cs.body);
}

// Brings the Bullet world up to date with the queued changes. Masses come after the attachments,
// so a body that gained ten colliders is computed once, and the stale pairs last, after the steps
// that mark them.
void WorldImpl::Flush() {
    if (matrixChanged) {
        matrixChanged = false;
        ReAddAll();
    }
    while (!attachQueue.empty()) {
        // The queue is moved out first, so an entry added during the work lands in the next round
        // and does not disturb the loop. The clear gives the moved-from vector a known state.
        auto list = std::move(attachQueue);
        attachQueue.clear();
        for (ColliderState* cs : list) {
            cs->queued = false;
            Detach(*cs);
            Place(*cs);
        }
    }
    for (auto& bs : bodies)
        if (bs->massDirty) UpdateMass(*bs);
    CleanStalePairs();
}

namespace {

// Drops the cached algorithms of every pair with a marked body, in one pass over the pairs.
struct StalePairCleaner : btOverlapCallback {
    btOverlappingPairCache* cache = nullptr;
    btDispatcher* dispatcher = nullptr;
    static bool Stale(const btBroadphaseProxy* p) {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        return o->getUserIndex() == KindBody && static_cast<const BodyState*>(o->getUserPointer())->pairsStale;
    }
    bool processOverlap(btBroadphasePair& pair) override {
        if (pair.m_algorithm && (Stale(pair.m_pProxy0) || Stale(pair.m_pProxy1)))
            cache->cleanOverlappingPair(pair, dispatcher);
        // False keeps the pair itself; only its cached algorithm is gone, and Bullet makes a new
        // one for the current shape.
        return false;
    }
};

} // namespace

void WorldImpl::MarkPairsStale(BodyState& bs) {
    // A body outside the broadphase has no pairs to clean, and the flag keeps a body from being
    // listed twice.
    if (!bs.body->getBroadphaseHandle() || bs.pairsStale) return;
    bs.pairsStale = true;
    staleBodies.push_back(&bs);
}

void WorldImpl::CleanStalePairs() {
    if (staleBodies.empty()) return;
    StalePairCleaner cleaner;
    cleaner.cache = world.getPairCache();
    cleaner.dispatcher = &dispatcher;
    cleaner.cache->processAllOverlappingPairs(&cleaner, &dispatcher);
    for (BodyState* bs : staleBodies)
        bs->pairsStale = false;
    staleBodies.clear();
}

// Leaving and entering the broadphase drops the old pairs and asks PairFilter about them anew,
// which a changed layer matrix needs.
void WorldImpl::ReAddAll() {
    for (auto& bs : bodies) {
        world.removeRigidBody(bs->body.get());
        AddToWorld(*bs);
    }
    for (auto& cs : colliders)
        if (cs->object) {
            world.removeCollisionObject(cs->object.get());
            AddObject(cs->object.get());
        }
}

// Marks the present transforms of a body and its colliders as seen, so the next SyncTransforms
// does not treat them as moved.
void WorldImpl::RecordVersions(BodyState& bs) {
    bs.version = bs.transform->version();
    for (ColliderState* cs : bs.colliders)
        cs->version = cs->transform->version();
}

void WorldImpl::SetInterpolated(BodyState& bs, bool on) {
    if (bs.interpolated == on) return;
    bs.interpolated = on;
    interpolatedCount += on ? 1 : -1;
    // Starts from the current pose, so the first blended frame does not begin at an old one.
    if (on) bs.previous = bs.kinematic ? bs.motion.pose : bs.body->getWorldTransform();
}

void WorldImpl::WriteBack(BodyState& bs, const btTransform& comPose) {
    Rigidbody& rb = *bs.rb;
    Quaternion r = FromBt(comPose.getRotation());
    // The reverse of BodyFrame: a centre of mass at (0, 5, 0) with a local offset of (0, 1, 0) and
    // no turn puts the transform at (0, 4, 0).
    Vector3 p = FromBt(comPose.getOrigin()) - r * rb.centerOfMass_;
    // Only children that nobody else moved since the last step may take the new version as seen.
    Transform& t = *bs.transform;
    std::vector<char>& clean = cleanScratch;
    clean.resize(bs.colliders.size());
    // Has to be taken before the write below, which changes the versions of child transforms as
    // well. A child moved by someone else keeps its old number here and is picked up by
    // SyncTransforms.
    for (size_t i = 0; i < bs.colliders.size(); ++i)
        clean[i] = bs.colliders[i]->version == bs.colliders[i]->transform->version();
    t.SetPositionAndRotation(p, r);
    bs.version = t.version();
    for (size_t i = 0; i < bs.colliders.size(); ++i)
        if (clean[i]) bs.colliders[i]->version = bs.colliders[i]->transform->version();
}

// Carries changes made to transforms and layers since the last step into Bullet, bodies first
// because collider offsets are measured against them. Rescaled colliders are queued, and the Flush
// near the end rebuilds them.
void WorldImpl::SyncTransforms() {
    // Layers are looked at only after some object's layer changed.
    const uint64_t layers = Engine::HasCurrent() ? Engine::Current().layersVersion() : 0;
    // Version 0 tells nothing, so layers are then compared in full.
    const bool checkLayers = layers == 0 || layers != layersSeen;
    layersSeen = layers;
    for (auto& owned : bodies) {
        BodyState& bs = *owned;
        Rigidbody& rb = *bs.rb;
        if (checkLayers && rb.gameObject().layer() != bs.layer) {
            bs.layer = rb.gameObject().layer();
            // The layer is part of the filter group, which is read when the body is added.
            world.removeRigidBody(bs.body.get());
            AddToWorld(bs);
        }
        const Transform& t = *bs.transform;
        if (t.version() != bs.version) {
            bs.version = t.version();
            btTransform frame = BodyFrame(bs);
            // A kinematic body gets just a target, and Bullet derives its speed from the way
            // there. A dynamic one is set down at the new place at once, with its interpolation
            // pose, and woken so that it notices what is around it.
            if (bs.kinematic) {
                bs.motion.pose = frame;
            } else {
                bs.body->setWorldTransform(frame);
                bs.body->setInterpolationWorldTransform(frame);
                bs.body->activate(true);
                world.updateSingleAabb(bs.body.get());
            }
        }
        if (bs.movePending && (rb.movePosition_ || rb.moveRotation_)) {
            const btTransform& current = bs.kinematic ? bs.motion.pose : bs.body->getWorldTransform();
            // The half that was not asked for is taken from the current pose. For the position
            // that means going back from the centre of mass to the transform, so that the line
            // below can add the offset with the new rotation.
            Quaternion r = rb.moveRotation_ ? rb.moveRotation_->Normalized() : FromBt(current.getRotation());
            Vector3 p = rb.movePosition_
                            ? *rb.movePosition_
                            : FromBt(current.getOrigin()) - FromBt(current.getRotation()) * rb.centerOfMass_;
            btTransform target = Pose(p + r * rb.centerOfMass_, r);
            if (bs.kinematic) {
                bs.motion.pose = target;
            } else {
                bs.body->setWorldTransform(target);
                bs.body->setInterpolationWorldTransform(target);
                bs.body->activate(true);
            }
            rb.movePosition_.reset();
            rb.moveRotation_.reset();
            // Makes Step write the pose to the transform, which it otherwise does not do for
            // kinematic or sleeping bodies.
            bs.moved = true;
        }
        bs.movePending = false;
    }
    for (auto& owned : colliders) {
        ColliderState& cs = *owned;
        // Place will read layer, version and scale afresh, so a queued collider needs no work
        // here.
        if (cs.queued) continue;
        Collider& c = *cs.collider;
        if (checkLayers && c.gameObject().layer() != cs.layer) {
            cs.layer = c.gameObject().layer();
            if (cs.object) {
                world.removeCollisionObject(cs.object.get());
                AddObject(cs.object.get());
            }
        }
        const Transform& t = *cs.transform;
        if (t.version() == cs.version) continue;
        cs.version = t.version();
        // The scale is baked into the shape, so it takes a new shape and not just a new pose.
        if (!SameScale(cs.builtScale, AbsScale(t.lossyScale()))) {
            cs.shapeDirty = true;
            QueueAttach(&cs);
            continue;
        }
        if (cs.body) {
            btTransform local = LocalPose(c, *cs.body);
            // A collider that was merely carried along by its body has a new version but the same
            // offset; leaving it alone avoids needless mass and shape work.
            if (!SamePose(local, cs.local)) {
                cs.local = local;
                if (cs.childIndex >= 0) {
                    // Moving a lone child off the centre, or back to it, changes which shape the
                    // body should use, hence the refresh that follows.
                    cs.body->compound->updateChildTransform(cs.childIndex, local, true);
                    cs.body->massDirty = true;
                    RefreshShape(*cs.body);
                }
            }
        } else if (cs.object) {
            cs.object->setWorldTransform(ColliderWorldPose(c));
            world.updateSingleAabb(cs.object.get());
        }
    }
    Flush();
    // Triggers ride on their bodies.
    for (auto& owned : bodies)
        if (owned->riders)
            for (ColliderState* cs : owned->colliders)
            if (cs->object) {
                // Bullet takes over a kinematic target during the step, so until then the motion
                // state holds the newer pose.
                const btTransform& base =
                    owned->kinematic ? owned->motion.pose : owned->body->getWorldTransform();
                cs->object->setWorldTransform(base * cs->local);
                world.updateSingleAabb(cs->object.get());
            }
}

// ---- the step ----

void WorldImpl::Step(float dt) {
    // Places waiting colliders first, so that SyncTransforms works on finished states; it flushes
    // again for what it queues itself.
    Flush();
    SyncTransforms();
    for (VehicleState* v : vehicles) {
        Rigidbody* rb = v->chassis.get();
        BodyState* bs = rb ? rb->state_ : nullptr;
        // Covers a chassis that gained, lost or replaced its body state. When both are null there
        // is nothing to build or tear down.
        if (bs != v->builtFor) {
            DestroyVehicle(*v);
            if (bs) BuildVehicle(*v, *bs);
        }
    }
    if (!joints.empty()) UpdateJoints();
    for (auto& owned : bodies) {
        BodyState& bs = *owned;
        Rigidbody& rb = *bs.rb;
        btRigidBody& b = *bs.body;
        // Interpolate blends from this pose to the one after the step, so it has to be taken
        // before the simulation.
        if (bs.interpolated) bs.previous = b.getWorldTransform();
        // The solver changes velocities on contact, so the speed before the step is kept for the
        // collision events.
        bs.preStepVelocity = b.getLinearVelocity();
        const bool pending = bs.forcesPending;
        bs.forcesPending = false;
        if (bs.kinematic) {
            // Forces do not act on a kinematic body. They are thrown away so that they do not
            // burst out when it turns dynamic.
            if (pending) {
                rb.pendingForce_ = rb.pendingDeltaV_ = rb.pendingTorque_ = {};
                rb.pendingAngularImpulse_ = rb.pendingAngularAccel_ = rb.pendingAngularDeltaV_ = {};
            }
            continue;
        }
        if (bs.dampingDirty || bs.dampingDt != dt) {
            b.setDamping(DampingFor(rb.drag_, dt), DampingFor(rb.angularDrag_, dt));
            bs.dampingDirty = false;
            bs.dampingDt = dt;
        }
        if (!pending) continue;
        bool any = false;
        auto nonZero = [&](const Vector3& v) {
            bool nz = v.x != 0 || v.y != 0 || v.z != 0;
            any |= nz;
            return nz;
        };
        if (nonZero(rb.pendingForce_)) b.applyCentralForce(ToBt(rb.pendingForce_));
        // Setting a velocity bypasses the linear factor, so it is applied by hand to keep frozen
        // axes still. applyCentralForce above does that itself.
        if (nonZero(rb.pendingDeltaV_))
            b.setLinearVelocity(b.getLinearVelocity() + ToBt(rb.pendingDeltaV_) * b.getLinearFactor());
        btMatrix3x3 invInertia = b.getInvInertiaTensorWorld();
        if (nonZero(rb.pendingTorque_)) b.applyTorque(ToBt(rb.pendingTorque_));
        if (nonZero(rb.pendingAngularAccel_)) {
            btVector3 a = ToBt(rb.pendingAngularAccel_);
            // torque = I a, with I the inverse of the world inverse inertia
            btMatrix3x3 inertia =
                invInertia.determinant() != 0 ? invInertia.inverse() : btMatrix3x3::getIdentity();
            b.applyTorque(inertia * a);
        }
        // An angular impulse changes the spin by the inverse inertia times the impulse: 2 about an
        // axis with inertia 4 adds 0.5 rad/s. The mass-independent delta below skips that product.
        if (nonZero(rb.pendingAngularImpulse_))
            b.setAngularVelocity(b.getAngularVelocity() +
                                 (invInertia * ToBt(rb.pendingAngularImpulse_)) * b.getAngularFactor());
        if (nonZero(rb.pendingAngularDeltaV_))
            b.setAngularVelocity(b.getAngularVelocity() +
                                 ToBt(rb.pendingAngularDeltaV_) * b.getAngularFactor());
        // With no nonzero value there is nothing to clear, and a sleeping body is left asleep.
        if (any) {
            rb.pendingForce_ = rb.pendingDeltaV_ = rb.pendingTorque_ = {};
            rb.pendingAngularImpulse_ = rb.pendingAngularAccel_ = rb.pendingAngularDeltaV_ = {};
            b.activate(true);
        }
    }
    // BuildVehicle needs the step length to turn brake forces into impulses.
    for (VehicleState* v : vehicles)
        v->lastDt = dt;

    // Raised before CollectEvents, which stamps touching pairs with it and takes those with an
    // older stamp as ended.
    ++stepCount;
    lastStepDt = dt;
    // With 0 substeps Bullet takes one step of exactly dt and does no time keeping of its own; the
    // caller decides on the rate.
    world.stepSimulation(dt, 0, dt);

    for (auto& owned : bodies) {
        BodyState& bs = *owned;
        btRigidBody& b = *bs.body;
        if (!bs.kinematic) {
            // A sleeping body has no speed to limit and a pose already written.
            if (b.isActive()) {
                float maxW = bs.maxAngularVelocity;
                btVector3 w = b.getAngularVelocity();
                // Scales the vector so that the axis stays the same: a limit of 7 at a speed of 14
                // halves it. A negative limit means none.
                if (maxW >= 0 && w.length2() > maxW * maxW) b.setAngularVelocity(w * (maxW / w.length()));
                if (bs.constrained) {
                    // Gyroscopic terms bypass the angular factor; frozen axes stay exactly still.
                    b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor());
                    b.setLinearVelocity(b.getLinearVelocity() * b.getLinearFactor());
                }
            }
            // A body moved on request is written even if it fell asleep in this very step.
            if (b.isActive() || bs.moved) WriteBack(bs, b.getWorldTransform());
        } else if (bs.moved) {
            WriteBack(bs, bs.motion.pose);
        }
        bs.moved = false;
        // Bullet does not carry these objects with the body, so they are put at the solved pose
        // here.
        if (bs.riders)
            for (ColliderState* cs : bs.colliders)
                if (cs->object) {
                    cs->object->setWorldTransform(b.getWorldTransform() * cs->local);
                    world.updateSingleAabb(cs->object.get());
                }
    }

    CollectEvents();
}

namespace {

// Whether a component that would receive this pair's events is there: on the collider's object or
// on its body's.
bool Listens(ColliderState& cs, uint32_t hook, uint64_t version) {
    // The hook bits are cached per collider and read again when the engine's version differs;
    // Place resets the stored version because the body may have changed.
    if (cs.hooksVersion != version) {
        cs.hooksVersion = version;
        cs.listenerHooks = cs.collider->gameObject().componentHooks();
        if (cs.body) cs.listenerHooks |= cs.body->rb->gameObject().componentHooks();
    }
    return cs.listenerHooks & hook;
}

} // namespace

// Stores in each collision object which callbacks its components have, so CollectEvents can pass
// over a manifold with one test. A body collects the bits of its solids, a separate object those
// of its collider and its body.
void WorldImpl::RefreshListeners(uint64_t hooksVersion) {
    listenersDirty = false;
    listenersVersion = hooksVersion;
    anyListener = false;
    constexpr uint32_t kListened = HookTrigger | HookCollision;
    for (auto& bs : bodies) {
        uint32_t hooks = bs->rb->gameObject().componentHooks();
        for (const ColliderState* cs : bs->colliders)
            if (!cs->object) hooks |= cs->collider->gameObject().componentHooks();
        bs->body->setUserIndex3(int(hooks));
        anyListener |= (hooks & kListened) != 0;
    }
    for (auto& cs : colliders)
        if (cs->object) {
            uint32_t hooks = cs->collider->gameObject().componentHooks();
            if (cs->body) hooks |= cs->body->rb->gameObject().componentHooks();
            cs->object->setUserIndex3(int(hooks));
            anyListener |= (hooks & kListened) != 0;
        }
}

void WorldImpl::CollectEvents() {
    // Touching pairs of this step, straight from the manifolds. A manifold whose two objects have
    // no listener anywhere is passed over on the hook bits kept in the objects themselves; the
    // rest cost a lookup of their two colliders.
    touches.clear();
    const uint64_t hooks = Engine::HasCurrent() ? Engine::Current().componentHooksVersion() : 0;
    // Attaching, detaching or a change of components outdates the stored bits, so they are renewed
    // before the manifolds are read.
    if (listenersDirty || listenersVersion != hooks) RefreshListeners(hooks);
    constexpr int kListened = int(HookTrigger | HookCollision);
    // Without a listener no manifold is read. The loop further down still runs and ends the pairs
    // that were open.
    const int n = anyListener ? dispatcher.getNumManifolds() : 0;
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (!((m->getBody0()->getUserIndex3() | m->getBody1()->getUserIndex3()) & kListened)) continue;
        const int count = m->getNumContacts();
        if (count == 0) continue;
        size_t first = touches.size();
        ColliderState *lastA = nullptr, *lastB = nullptr;
        bool lastListens = false;
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderState* ca = Resolve(m->getBody0(), pt.m_index0);
            ColliderState* cb = Resolve(m->getBody1(), pt.m_index1);
            if (!ca || !cb || ca == cb) continue;
            // Neighbouring points of the same two colliders reuse the last answer.
            if (ca != lastA || cb != lastB) {
                lastA = ca;
                lastB = cb;
                uint32_t hook = ca->trigger || cb->trigger ? HookTrigger : HookCollision;
                lastListens = Listens(*ca, hook, hooks) || Listens(*cb, hook, hooks);
            }
            if (!lastListens) continue;
            Touch* t = nullptr;
            // Looks only at the touches of this manifold. Two compound bodies share one manifold
            // but can touch through several collider pairs, and each pair gets its own entry.
            for (size_t k = first; k < touches.size(); ++k)
                if (touches[k].a == ca && touches[k].b == cb) t = &touches[k];
            if (!t) {
                touches.push_back({ca, cb, {}});
                t = &touches.back();
            }
            t->contacts.push_back(
                {pt.getPositionWorldOnA(), pt.getPositionWorldOnB(), pt.m_normalWorldOnB, pt.getDistance()});
        }
    }
    // A dynamic body reports the speed it had before the solver changed it, a kinematic one the
    // speed Bullet derived for it, and a static collider none.
    auto velocityOf = [](const ColliderState* cs) {
        return cs->body && !cs->body->kinematic ? FromBt(cs->body->preStepVelocity)
               : cs->body                       ? FromBt(cs->body->body->getLinearVelocity())
                                                : Vector3{};
    };
    for (Touch& t : touches) {
        bool trigger = t.a->trigger || t.b->trigger;
        // A solid closing in on a contact ahead of it was stopped there by this step's solver: it
        // touches now, at the speed it came in with.
        btVector3 closing = ToBt(velocityOf(t.a) - velocityOf(t.b)) * lastStepDt;
        // The normal points from B to A, so an approach makes the dot product negative. A gap of
        // 0.05 closed at 10 units per second with dt 0.02 gives 0.05 - 0.2 = -0.15, which counts
        // as touching. Triggers use the measured distance alone.
        float deepest = 1e30f;
        for (const ContactData& c : t.contacts)
            deepest = std::min({deepest, c.distance, trigger ? c.distance : c.distance + closing.dot(c.normalOnB)});
        if (deepest > (trigger ? 0.0f : kContactOffset)) continue;
        uint64_t ka = KeyOf(*t.a->collider), kb = KeyOf(*t.b->collider);
        // The pair map needs the same key whichever way round Bullet reports the two. Swapping the
        // sides also swaps the points and flips the normal, so that it still points towards side
        // A.
        if (ka > kb) {
            std::swap(t.a, t.b);
            std::swap(ka, kb);
            for (ContactData& c : t.contacts) {
                std::swap(c.pointOnA, c.pointOnB);
                c.normalOnB = -c.normalOnB;
            }
        }
        auto key = std::make_pair(ka, kb);
        PendingEvent e;
        e.key = key;
        e.a = t.a->collider;
        e.b = t.b->collider;
        e.bodyA = t.a->body ? t.a->body->rb : nullptr;
        e.bodyB = t.b->body ? t.b->body->rb : nullptr;
        e.velocityA = velocityOf(t.a);
        e.velocityB = velocityOf(t.b);
        e.trigger = trigger;
        auto it = pairs.find(key);
        if (it != pairs.end() && it->second.seen == stepCount) continue; // a second manifold, same pair
        // A collider became a trigger, or stopped being one, while touching. The old kind of
        // contact ends and, with the entry erased, the new kind starts with an enter event in the
        // same step.
        if (it != pairs.end() && it->second.trigger != trigger) {
            PendingEvent exit = e;
            exit.kind = EventKind::Exit;
            exit.trigger = it->second.trigger;
            events.push_back(std::move(exit));
            pairs.erase(it);
            it = pairs.end();
        }
        if (it == pairs.end()) {
            // A new entry means the pair did not touch in the step before; an existing one,
            // stamped below, gives a stay event.
            pairs[key] = PairState{e.a, e.b, trigger, stepCount};
            e.kind = EventKind::Enter;
        } else {
            it->second.seen = stepCount;
            e.kind = EventKind::Stay;
        }
        if (!trigger) e.contacts = std::move(t.contacts);
        events.push_back(std::move(e));
    }
    // An entry not stamped in this step no longer touches, or has nobody listening any more, and
    // ends here.
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->second.seen == stepCount) {
            ++it;
            continue;
        }
        events.push_back(ExitEventOf(it->first, it->second));
        it = pairs.erase(it);
    }
    touches.clear();
    // Handlers can change the world, so they run after the pairs and touches have been dealt with.
    Dispatch();
}

void WorldImpl::RemovePairsOf(Collider* c) {
    uint64_t k = KeyOf(*c);
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->first.first != k && it->first.second != k) {
            ++it;
            continue;
        }
        // Enter and stay events still waiting would arrive for a collider that is leaving, so they
        // are cancelled; the exit added below takes their place.
        for (PendingEvent& q : events)
            if (q.key == it->first && q.kind != EventKind::Exit) q.cancelled = true;
        events.push_back(ExitEventOf(it->first, it->second));
        it = pairs.erase(it);
    }
}

namespace {

template <class Fn>
void ForEachReceiver(Collider& self, Rigidbody* body, Fn&& fn) {
    GameObject* objects[2] = {&self.gameObject(), body ? &body->gameObject() : nullptr};
    // The collider and its body often share an object, which must not get the event twice.
    if (objects[1] == objects[0]) objects[1] = nullptr;
    for (GameObject* o : objects) {
        if (!o) continue;
        // Counts by index and asks for the size again each time, because a handler may add or
        // remove components. For the same reason the object's state is tested before each call,
        // not once.
        for (size_t i = 0; i < o->components().size(); ++i) {
            if (!o->activeInHierarchy() || o->IsDestroyed()) break;
            Component* c = o->components()[i].get();
            if (c->IsDestroyed()) continue;
            // A false result ends the whole walk, including the body's object.
            if (!fn(*c)) return;
        }
    }
}

// Describes the event as seen from one side: velocity and normal are turned so that they are
// relative to self, with the normal pointing from the other collider towards it.
Collision MakeCollision(const PendingEvent& e, bool sideA, Collider& self, Collider& other) {
    Collision col;
    col.collider = &other;
    // With a body on the other side, its transform and object are reported and not those of the
    // child collider that was hit.
    col.rigidbody = sideA ? e.bodyB.get() : e.bodyA.get();
    col.transform = col.rigidbody ? &col.rigidbody->transform() : &other.transform();
    col.gameObject = &col.transform->gameObject();
    col.relativeVelocity = sideA ? e.velocityA - e.velocityB : e.velocityB - e.velocityA;
    col.contacts.reserve(e.contacts.size());
    for (const ContactData& c : e.contacts) {
        ContactPoint p;
        // The two surface points differ by the gap or overlap, so the middle is taken as the place
        // of contact.
        p.point = FromBt((c.pointOnA + c.pointOnB) * 0.5f);
        p.normal = FromBt(sideA ? c.normalOnB : -c.normalOnB);
        p.separation = c.distance;
        p.thisCollider = &self;
        p.otherCollider = &other;
        col.contacts.push_back(p);
    }
    return col;
}

} // namespace

void WorldImpl::Dispatch() {
    // A handler that removes a collider ends up here again. The inner call returns at once, and
    // the loop of the outer one delivers what was added, so events stay in order.
    if (dispatching) return;
    if (Engine::HasCurrent() && Engine::Current().unloading()) {
        events.clear();
        return;
    }
    dispatching = true;
    while (!events.empty()) {
        // Taken out of the queue before the handlers run, because they can add to it or cancel
        // entries in it.
        PendingEvent e = std::move(events.front());
        events.pop_front();
        if (e.cancelled) continue;
        for (int side = 0; side < 2; ++side) {
            bool sideA = side == 0;
            Ref<Collider> selfRef = sideA ? e.a : e.b, otherRef = sideA ? e.b : e.a;
            Collider* self = selfRef.get();
            Collider* other = otherRef.get();
            // A collider may have gone between queueing and delivery, or in the handlers of the
            // first side; then nobody is told about the rest.
            if (!self || !other) break;
            Rigidbody* body = (sideA ? e.bodyA : e.bodyB).get();
            if (e.trigger) {
                ForEachReceiver(*self, body, [&](Component& c) {
                    // Looked up again for each component, since the handler before may have
                    // destroyed the other collider.
                    Collider* o = otherRef.get();
                    if (!o) return false;
                    switch (e.kind) {
                    case EventKind::Enter:
                        c.OnTriggerEnter(*o);
                        break;
                    case EventKind::Stay:
                        c.OnTriggerStay(*o);
                        break;
                    case EventKind::Exit:
                        c.OnTriggerExit(*o);
                        break;
                    }
                    return true;
                });
            } else {
                // Built once per side and shared by its receivers.
                Collision col = MakeCollision(e, sideA, *self, *other);
                ForEachReceiver(*self, body, [&](Component& c) {
                    if (!otherRef.get()) return false;
                    switch (e.kind) {
                    case EventKind::Enter:
                        c.OnCollisionEnter(col);
                        break;
                    case EventKind::Stay:
                        c.OnCollisionStay(col);
                        break;
                    case EventKind::Exit:
                        c.OnCollisionExit(col);
                        break;
                    }
                    return true;
                });
            }
        }
    }
    dispatching = false;
}

// Shows bodies between two steps by writing a blended pose to their transforms. The pose inside
// Bullet is left alone, and WriteBack records the new version so that SyncTransforms does not feed
// the shown pose back into the simulation.
void WorldImpl::Interpolate(float alpha) {
    if (interpolatedCount == 0) return;
    for (auto& owned : bodies) {
        BodyState& bs = *owned;
        if (!bs.interpolated || bs.kinematic || !bs.body->isActive()) continue;
        RigidbodyInterpolation mode = bs.rb->interpolation_;
        if (bs.transform->version() != bs.version) continue; // moved by someone: leave it
        const btTransform& now = bs.body->getWorldTransform();
        btTransform shown;
        if (mode == RigidbodyInterpolation::Interpolate) {
            // With alpha 0.25, a body that went from x = 1 to x = 2 is shown at 1.25, so it trails
            // the simulation by up to one step.
            shown.setOrigin(bs.previous.getOrigin().lerp(now.getOrigin(), alpha));
            shown.setRotation(bs.previous.getRotation().slerp(now.getRotation(), alpha));
        } else {
            // Extrapolation runs on from the latest pose at the current speed, for the part of a
            // step that has passed since.
            btTransformUtil::integrateTransform(now, bs.body->getLinearVelocity(),
                                                bs.body->getAngularVelocity(), alpha * lastStepDt, shown);
        }
        WriteBack(bs, shown);
    }
}

// ---- vehicles ----

namespace {

// Wheel rays: solid colliders the chassis may touch, never the chassis itself or triggers.
struct WheelRaycaster : btVehicleRaycaster {
    WorldImpl* w = nullptr;
    const btRigidBody* chassis = nullptr;
    int layer = 0;

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        const WheelRaycaster* owner;
        Callback(const btVector3& from, const btVector3& to, const WheelRaycaster* o)
            : ClosestRayResultCallback(from, to), owner(o) {
            // Chooses Bullet's GJK cast for rays against convex shapes in place of its default
            // method.
            m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // Triggers have no contact response, so this test keeps wheels from standing on them.
            if (o == owner->chassis || !o->hasContactResponse()) return false;
            ObjectInfo info = InfoOf(o);
            if (!info.valid || !owner->w->LayersCollide(info.layer, owner->layer)) return false;
            if (info.body && info.body->body.get() == owner->chassis) return false;
            return true;
        }
    };

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        Callback cb(from, to, this);
        w->world.rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        // A static collider is a plain collision object and upcast gives null for it. fixedBody
        // takes its place, because a null result would mean that the wheel is in the air.
        if (const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject))
            return const_cast<btRigidBody*>(body);
        return &w->fixedBody;
    }
};

} // namespace

// Only registers the vehicle; Step builds it once the chassis has a body. The caller keeps
// ownership and has to call RemoveVehicle before freeing it.
void WorldImpl::AddVehicle(VehicleState* v) {
    v->world = this;
    vehicles.push_back(v);
}

void WorldImpl::RemoveVehicle(VehicleState* v) {
    DestroyVehicle(*v);
    std::erase(vehicles, v);
    v->world = nullptr;
}

void WorldImpl::BuildVehicle(VehicleState& v, BodyState& bs) {
    auto caster = std::make_unique<WheelRaycaster>();
    caster->w = this;
    caster->chassis = bs.body.get();
    caster->layer = bs.layer;
    btRaycastVehicle::btVehicleTuning tuning;
    v.vehicle = std::make_unique<btRaycastVehicle>(tuning, bs.body.get(), caster.get());
    // The Bullet vehicle holds a plain pointer to the caster, so the state owns it. Moving the
    // unique_ptr does not change the address.
    v.raycaster = std::move(caster);
    // Right, up and forward are the x, y and z axes.
    v.vehicle->setCoordinateSystem(0, 1, 2);
    // Wheel points are given relative to the transform, while Bullet's chassis frame has its
    // origin at the centre of mass.
    Vector3 com = bs.rb->centerOfMass();
    for (size_t i = 0; i < v.wheels.size(); ++i) {
        const auto& s = v.wheels[i];
        btRaycastVehicle::btVehicleTuning t;
        t.m_suspensionStiffness = s.suspensionStiffness;
        t.m_suspensionCompression = s.dampingCompression;
        t.m_suspensionDamping = s.dampingRelaxation;
        // Bullet wants centimetres here: a travel of 0.3 becomes 30.
        t.m_maxSuspensionTravelCm = s.maxSuspensionTravel * 100.0f;
        t.m_frictionSlip = s.frictionSlip;
        t.m_maxSuspensionForce = s.maxSuspensionForce;
        btWheelInfo& w =
            v.vehicle->addWheel(ToBt(s.connectionPoint - com), ToBt(s.direction.Normalized()),
                                ToBt(s.axle.Normalized()), s.suspensionRestLength, s.radius, t, s.front);
        w.m_rollInfluence = s.rollInfluence;
        // A rebuilt vehicle starts with its controls at zero, so the stored values are applied
        // again.
        v.vehicle->setSteeringValue(v.steering[i], int(i));
        v.vehicle->applyEngineForce(v.engine[i], int(i));
        // Bullet takes the brake as an impulse per step: a force of 1000 at dt 0.02 is 20.
        v.vehicle->setBrake(v.brake[i] * v.lastDt, int(i));
    }
    // A sleeping chassis would not answer to the engine or the steering.
    bs.body->forceActivationState(DISABLE_DEACTIVATION);
    bs.body->setUserIndex2(1); // keeps the chassis awake across kind changes
    world.addAction(v.vehicle.get());
    v.builtFor = &bs;
}

// The action leaves the world before the vehicle is freed, and the vehicle is freed before its
// caster. The body must still exist if builtFor is set, which is why RemoveBody calls this early.
// On a vehicle that was not built it does nothing.
void WorldImpl::DestroyVehicle(VehicleState& v) {
    if (v.vehicle) world.removeAction(v.vehicle.get());
    if (BodyState* bs = v.builtFor) {
        bs->body->setUserIndex2(-1);
        // A kinematic body has to stay awake for its own reasons, see UpdateBodyFlags.
        if (!bs->kinematic) bs->body->forceActivationState(ACTIVE_TAG);
    }
    v.vehicle.reset();
    v.raycaster.reset();
    v.builtFor = nullptr;
}

// ---- debug drawing ----

namespace {

// Passes Bullet's lines on to the engine's line list in the colour chosen by DrawDebug, ignoring
// the one Bullet sends.
struct LineDrawer : btIDebugDraw {
    DebugLines* out = nullptr;
    Color color;
    int mode = DBG_DrawWireframe;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3&) override {
        out->AddLine(FromBt(from), FromBt(to), color);
    }
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char* text) override { Log::Warning("physics: ", text); }
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int m) override { mode = m; }
    int getDebugMode() const override { return mode; }
};

} // namespace

void WorldImpl::DrawDebug() {
    LineDrawer drawer;
    drawer.out = &debug;
    // The drawer lives on the stack, so the world must let go of it before this method returns.
    world.setDebugDrawer(&drawer);
    auto draw = [&](const btCollisionObject& o, const btTransform& pose, const btCollisionShape& shape,
                    Color color) {
        (void)o;
        drawer.color = color;
        world.debugDrawObject(pose, &shape, ToBt(Vector3(color.r, color.g, color.b)));
    };
    for (auto& cs : colliders) {
        // Solids on a body have no object and are drawn below as part of the body's shape.
        if (!cs->object) continue;
        Color c = cs->trigger ? Color(1, 0.8f, 0) : Color(0.6f, 0.6f, 0.6f);
        draw(*cs->object, cs->object->getWorldTransform(), *cs->shape, c);
    }
    for (auto& bs : bodies) {
        // Blue is kinematic, bright green awake and dark green asleep.
        Color c = bs->kinematic ? Color(0.2f, 0.5f, 1)
                                : (bs->body->isActive() ? Color(0, 1, 0) : Color(0, 0.5f, 0));
        draw(*bs->body, bs->body->getWorldTransform(), *bs->body->getCollisionShape(), c);
    }
    drawer.color = Color(1, 0, 1);
    for (VehicleState* v : vehicles)
        if (v->vehicle) v->vehicle->debugDraw(&drawer);
    world.setDebugDrawer(nullptr);
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<WorldImpl>()) {}
// Defined here because deleting the unique_ptr needs the complete WorldImpl type.
PhysicsWorld::~PhysicsWorld() = default;

// Creates the system on first use and needs a current engine. Find is the form that creates
// nothing and returns null without an engine.
PhysicsWorld& PhysicsWorld::Get() {
    Engine& e = Engine::Current();
    if (PhysicsWorld* w = e.GetSystem<PhysicsWorld>()) return *w;
    return e.AddSystem<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::Find() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::PhysicsStep(float dt) { impl_->Step(dt); }

void PhysicsWorld::Animate() {
    const Engine::Clock& c = Engine::Current().clock();
    // The share of a step that has built up since the last one: 0.005 left of a step of 0.02 gives
    // 0.25. Without a step length the latest pose is shown.
    float alpha = c.fixedDeltaTime > 0 ? static_cast<float>(c.fixedAccumulator / c.fixedDeltaTime) : 1.0f;
    impl_->Interpolate(std::clamp(alpha, 0.0f, 1.0f));
    impl_->debug.BeginFrame(c.unscaledTime);
    if (impl_->debug.enabled()) impl_->DrawDebug();
}

void PhysicsWorld::EndFrame() {}

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int PhysicsWorld::constraintCount() const { return impl_->world.getNumConstraints(); }
// Counts the pairs kept for events; contacts that nobody listens to are not among them.
int PhysicsWorld::touchingPairCount() const { return static_cast<int>(impl_->pairs.size()); }

} // namespace engine
