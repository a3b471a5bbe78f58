#pragma once

// The Bullet side of the physics world. Only engine/physics sources include this.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/DebugLines.h"
#include "engine/physics/RaycastVehicle.h"
#include "engine/physics/detail/SlotPool.h"

#include <btBulletDynamicsCommon.h>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {
class Collider;
class Joint;
class Rigidbody;
class Transform;
} // namespace engine

namespace engine::detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform Pose(Vector3 p, Quaternion q) { return btTransform(ToBt(q.Normalized()), ToBt(p)); }

// What a Bullet object's user index says its user pointer is.
enum UserKind : int { KindNone = -1, KindBody = 1, KindCollider = 2 };

struct BodyState;
struct WorldImpl;

// Sets the pose a kinematic body moves to during the next step.
struct KinematicMotion : btMotionState {
    btTransform pose = btTransform::getIdentity();
    void getWorldTransform(btTransform& out) const override { out = pose; }
    void setWorldTransform(const btTransform&) override {}
};

struct ColliderState {
    Collider* collider = nullptr;
    const Transform* transform = nullptr; // the collider's, looked at every step
    size_t index = 0;          // in WorldImpl::colliders
    BodyState* body = nullptr; // the body it moves with, if any
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;           // triangles of a concave mesh shape
    std::unique_ptr<btCollisionObject> object;      // static solids and every trigger have their own
    btTransform local = btTransform::getIdentity(); // relative to the body's centre of mass
    uint64_t version = 0;                           // transform version last brought in
    Vector3 builtScale{1, 1, 1};
    int layer = 0;
    int childIndex = -1; // in the body's compound shape
    bool trigger = false;
    bool shapeDirty = true;
    bool queued = false; // waiting to be (re)attached
    bool hullWarned = false;
    // The hooks of the components that would hear its events, as of the engine's hooks version.
    uint64_t hooksVersion = 0;
    uint32_t listenerHooks = 0;
};

// What the step reads of a body every time is kept here, beside its Bullet body, so that a step
// visits the component only when something was asked of it.
struct BodyState {
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr; // the body's own
    size_t index = 0;               // in WorldImpl::bodies
    // Holds every solid collider; the body uses it only when it has several or one off its centre,
    // otherwise that collider's own shape, which spares Bullet the compound contact path.
    std::unique_ptr<btCompoundShape> compound;
    SlotPool<btRigidBody>::Ptr body;
    KinematicMotion motion;
    std::vector<ColliderState*> colliders; // attached, solid and trigger
    uint64_t version = 0;
    int layer = 0;
    bool kinematic = false;
    bool massDirty = true;
    bool pairsStale = false; // its pairs' cached algorithms are to be dropped before the next step
    bool dampingDirty = true;
    float dampingDt = 0;
    bool moved = false;                                // placed by MovePosition/MoveRotation this step
    bool forcesPending = true; // the component holds forces or impulses for the next step
    bool movePending = true;   // and a MovePosition or MoveRotation
    bool constrained = false;  // some axis frozen
    bool interpolated = false;
    float maxAngularVelocity = 7.0f;
    int riders = 0; // attached colliders with their own Bullet object (triggers)
    btTransform previous = btTransform::getIdentity(); // before the last step, for interpolation
    btVector3 preStepVelocity{0, 0, 0};
};

struct VehicleState {
    WorldImpl* world = nullptr;
    Ref<Rigidbody> chassis;
    std::vector<RaycastVehicle::WheelSettings> wheels;
    std::vector<float> steering, engine, brake;
    std::unique_ptr<btVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    BodyState* builtFor = nullptr;
    float lastDt = 0.02f;
};

// A joint's Bullet constraint, made when both its bodies are in the world and one is dynamic.
struct JointState {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyState* own = nullptr;       // what the constraint was built for
    BodyState* connected = nullptr; // null: the world
    bool limitsDirty = true; // the limits are soft: a fast swing goes a few degrees past before it stops
    bool restTaken = false;
    const Rigidbody* restFor = nullptr; // the connected body the rest pose was taken against
};

enum class EventKind { Enter, Stay, Exit };

struct ContactData {
    btVector3 pointOnA, pointOnB, normalOnB; // normal points from B towards A
    float distance = 0;
};

using PairKey = std::pair<uint64_t, uint64_t>;

struct PairKeyHash {
    size_t operator()(const PairKey& k) const noexcept {
        return std::hash<uint64_t>{}(k.first * 0x9E3779B97F4A7C15ull ^ k.second);
    }
};

struct PendingEvent {
    EventKind kind = EventKind::Enter;
    bool trigger = false;
    PairKey key;
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    std::vector<ContactData> contacts;
    Vector3 velocityA, velocityB;
    bool cancelled = false;
};

struct PairState {
    Ref<Collider> a, b;
    bool trigger = false;
    uint64_t seen = 0;
};

// Accepts a pair of Bullet objects when the layer table, the body kinds and the ignore list allow it.
struct PairFilter : btOverlapFilterCallback {
    WorldImpl* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct WorldImpl {
    WorldImpl();
    ~WorldImpl();

    // Membership.
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void QueueAttach(ColliderState* cs);
    void Flush();
    void SyncTransforms();
    void RebuildBodyKind(BodyState& bs);
    void UpdateBodyFlags(BodyState& bs);
    void AddVehicle(VehicleState* v);
    void RemoveVehicle(VehicleState* v);
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);

    // The step.
    void Step(float dt);
    void Interpolate(float alpha);

    // Queries and events.
    bool LayersCollide(int a, int b) const { return !((ignoreMatrix[a & 31] >> (b & 31)) & 1u); }
    bool CollidersIgnored(const btCollisionObject* a, const btCollisionObject* b) const;
    ColliderState* Resolve(const btCollisionObject* o, int childIndex) const;
    ColliderState* ResolveWrapper(const btCollisionObjectWrapper* w) const;
    void RemovePairsOf(Collider* c);
    void CollectEvents();
    // Puts into each Bullet object's user index 3 the hooks of every component that could hear
    // its events.
    void RefreshListeners(uint64_t hooksVersion);
    void Dispatch();
    void DrawDebug();

    // Helpers.
    btTransform ColliderWorldPose(const Collider& c) const;
    btTransform BodyFrame(const BodyState& bs) const; // centre of mass pose from the transform
    btTransform LocalPose(const Collider& c, const BodyState& bs) const; // relative to the body frame
    void WriteBack(BodyState& bs, const btTransform& comPose);
    void RecordVersions(BodyState& bs);
    void SetInterpolated(BodyState& bs, bool on);
    void BuildShape(ColliderState& cs);
    void Detach(ColliderState& cs);
    void Place(ColliderState& cs);
    static BodyState* FindBody(const Collider& c);
    void UpdateMass(BodyState& bs);
    void RefreshShape(BodyState& bs);
    void RefreshMaterials(BodyState& bs); // whether its contacts need the material callback
    void MaterialChanged(ColliderState& cs);
    void MarkPairsStale(BodyState& bs);
    void CleanStalePairs();
    // Into the Bullet world, with the object's filter bits as its broadphase group; again after any
    // change of layer, kind or body, so that its pairs are filtered anew.
    void AddObject(btCollisionObject* o);
    void AddToWorld(BodyState& bs);
    void ReAddAll();
    void BuildVehicle(VehicleState& v, BodyState& bs);
    void DestroyVehicle(VehicleState& v);
    void UpdateJoints();
    void BuildJoint(JointState& js, BodyState& own, BodyState* connected);
    void DestroyJoint(JointState& js);
    void ApplyLimits(JointState& js);
    void DropJointsOf(const BodyState& bs);

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btRigidBody fixedBody{0, nullptr, nullptr};

    SlotPool<btRigidBody> bodyPool;
    SlotPool<BodyState> statePool;
    std::vector<SlotPool<BodyState>::Ptr> bodies;
    std::vector<std::unique_ptr<ColliderState>> colliders;
    std::vector<ColliderState*> attachQueue;
    std::vector<BodyState*> staleBodies;
    std::vector<VehicleState*> vehicles;
    std::vector<std::unique_ptr<JointState>> joints;
    uint32_t ignoreMatrix[32] = {};
    std::unordered_set<PairKey, PairKeyHash> ignoredColliders;
    bool matrixChanged = false;
    bool queriesHitTriggers = true;
    bool autoSyncTransforms = false;

    bool listenersDirty = true; // colliders joined or left bodies since the last refresh
    uint64_t layersSeen = 0;    // the engine's layers version at the last check
    int interpolatedCount = 0;
    uint64_t listenersVersion = 0;
    bool anyListener = true; // some object's user index 3 has a trigger or collision hook

    // Touching pairs that some component listens to.
    std::unordered_map<PairKey, PairState, PairKeyHash> pairs;
    std::deque<PendingEvent> events;
    bool dispatching = false;
    uint64_t stepCount = 0;
    float lastStepDt = 0.02f;
    btVector3 gravity{0, -9.81f, 0};
    DebugLines debug;

    // Scratch space of the step, kept to spare allocations.
    struct Touch {
        ColliderState* a;
        ColliderState* b;
        std::vector<ContactData> contacts;
    };
    std::vector<Touch> touches;
    std::vector<char> cleanScratch;
};

inline uint64_t KeyOf(const Object& o) {
    ObjectId id = o.GetInstanceId();
    return (uint64_t(id.index) << 32) | id.generation;
}

} // namespace engine::detail
