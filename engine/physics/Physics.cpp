/*
 * Answers scene queries and changes world settings on top of Bullet. A query first brings pending
 * changes into the world through Ready, then runs a Bullet test whose callback maps each hit
 * object back to a ColliderState and filters it by layer and trigger. Rays go through CastRay,
 * moving shapes through Sweep, and standing shapes through Overlap, which Sweep also uses to find
 * what it starts in. Queries and getters use PhysicsWorld::Find and have an answer for when there
 * is no world; setters other than SyncTransforms go through PhysicsWorld::Get.
 */
#include "engine/physics/Physics.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletWorld.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <set>

namespace engine {

using namespace detail;

// MakeHit prefers the body's transform, so for a collider on a child object this is the
// Rigidbody's object. Null for a hit that was never filled in.
GameObject* RaycastHit::gameObject() const { return transform ? &transform->gameObject() : nullptr; }

namespace {

// Rays and sweeps longer than this are cut to it: Bullet needs finite end points.
constexpr float kMaxQueryDistance = 1.0e5f;

// Each query calls this before it touches Bullet, as it decides how fresh the world is: with
// autoSyncTransforms moved transforms are taken in too, otherwise only Flush runs. Null when there
// is no world, which callers turn into an empty result.
WorldImpl* Ready() {
    PhysicsWorld* w = PhysicsWorld::Find();
    if (!w) return nullptr;
    WorldImpl& impl = w->impl();
    if (impl.autoSyncTransforms)
        impl.SyncTransforms();
    else
        impl.Flush();
    return &impl;
}

// Tests twice: Object on whole Bullet objects before the narrow phase, Accept on the single
// collider once it is known. A body's children can differ in layer and trigger flag, so a body
// cannot be refused early.
struct Filter {
    const WorldImpl* w;
    LayerMask mask;
    bool triggers;

    bool Object(const btCollisionObject* o) const {
        if (o->getUserIndex() == KindBody) return true; // children are checked one by one
        if (o->getUserIndex() != KindCollider) return false;
        return Accept(static_cast<const ColliderState*>(o->getUserPointer()));
    }
    // Takes null, so a hit that resolves to no collider is simply refused.
    bool Accept(const ColliderState* cs) const {
        return cs && mask.Contains(cs->layer) && (triggers || !cs->trigger);
    }
};

bool HitsTriggers(const WorldImpl& w, QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::UseGlobal ? w.queriesHitTriggers
                                                   : q == QueryTriggerInteraction::Collide;
}

// `cs` must have a live collider. `collider` is the exact one hit, while `transform` is its body's
// whenever it has one.
RaycastHit MakeHit(const ColliderState& cs, const btVector3& point, const btVector3& normal, float distance,
                   int triangle) {
    RaycastHit h;
    h.point = FromBt(point);
    // A zero normal is passed on as it is, since normalising it would divide by zero.
    h.normal = FromBt(normal.length2() > 0 ? normal.normalized() : normal);
    h.distance = distance;
    h.collider = cs.collider;
    h.rigidbody = cs.body ? cs.body->rb : nullptr;
    h.transform = h.rigidbody ? &h.rigidbody->transform() : &cs.collider->transform();
    h.triangleIndex = triangle;
    return h;
}

// Which collider of an object a ray or sweep hit: a body's child by index, or the object's own.
const ColliderState* HitCollider(const WorldImpl& w, const btCollisionObject* o,
                                 const btCollisionWorld::LocalShapeInfo* info, int& triangle) {
    triangle = -1;
    // For a body, Bullet's triangle index is read as the child index, so `triangle` stays -1 and
    // the hit reports no triangle.
    if (o->getUserIndex() == KindBody) return w.Resolve(o, info ? info->m_triangleIndex : -1);
    if (info) triangle = info->m_triangleIndex;
    return w.Resolve(o, -1);
}

// Collects one nearest hit or every hit. Bullet skips what lies beyond m_closestHitFraction, so
// that value decides which of the two it is.
struct RayCallback : btCollisionWorld::RayResultCallback {
    const WorldImpl* w;
    Filter filter;
    btVector3 from, to;
    float length;
    bool all;
    std::vector<RaycastHit> hits;

    RayCallback(const WorldImpl* world, Filter f, btVector3 a, btVector3 b, bool everyHit)
        : w(world), filter(f), from(a), to(b), length((b - a).length()), all(everyHit) {
        // The default ray test loses centimetres on large boxes such as a ground slab.
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int triangle = -1;
        const ColliderState* cs = HitCollider(*w, r.m_collisionObject, r.m_localShapeInfo, triangle);
        // Returning the fraction unchanged leaves the ray its full reach, so a refused collider
        // does not hide what is behind it.
        if (!filter.Accept(cs)) return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace
                               ? r.m_hitNormalLocal
                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A ray that starts inside a shape does not hit it.
        if (r.m_hitFraction <= 0 && normal.length2() < 1e-12f) return m_closestHitFraction;
        // The fraction runs from 0 at `from` to 1 at `to`: 0.25 on a ray of length 20 is a hit at
        // distance 5.
        btVector3 point = from.lerp(to, r.m_hitFraction);
        RaycastHit h = MakeHit(*cs, point, normal, r.m_hitFraction * length, triangle);
        m_collisionObject = r.m_collisionObject;
        // The fraction is not lowered here; doing so would cut off hits farther along that are
        // still to be reported.
        if (all) {
            hits.push_back(h);
            return m_closestHitFraction;
        }
        // Shortens the ray to this hit, so a later report is a nearer one and replaces it.
        m_closestHitFraction = r.m_hitFraction;
        hits.assign(1, h);
        return r.m_hitFraction;
    }
};

// Fills `dir` and `distance` only when it returns true, so callers must stop on false. Writing the
// test as !(maxDistance > 0) refuses NaN as well as zero and negative lengths; infinity passes and
// is cut to the maximum.
bool Direction(Vector3 direction, float maxDistance, btVector3& dir, float& distance) {
    float m = direction.Magnitude();
    if (m < 1e-8f || !(maxDistance > 0)) return false;
    dir = ToBt(direction / m);
    distance = std::min(maxDistance, kMaxQueryDistance);
    return true;
}

// Shared by the Raycast overloads and RaycastAll. Without `all` the list holds one hit at most;
// with it, Bullet reports in no useful order, so the hits are sorted by distance. Hits at equal
// distance have no fixed order.
std::vector<RaycastHit> CastRay(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                                QueryTriggerInteraction q, bool all) {
    WorldImpl* w = Ready();
    btVector3 dir;
    float distance;
    if (!w || !Direction(direction, maxDistance, dir, distance)) return {};
    btVector3 from = ToBt(origin), to = from + dir * distance;
    RayCallback cb(w, Filter{w, mask, HitsTriggers(*w, q)}, from, to, all);
    w->world.rayTest(from, to, cb);
    if (all)
        std::sort(cb.hits.begin(), cb.hits.end(),
                  [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    // A member of a local object is not moved out by itself, so the explicit move saves a copy.
    return std::move(cb.hits);
}

// Colliders touching a shape at a pose.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const WorldImpl* w;
    Filter filter;
    const btCollisionObject* probe;
    std::vector<const ColliderState*> found;
    // Only answers whether a collider was already found. The result comes from `found`, because
    // this set is ordered by address, which can differ between runs.
    std::set<const ColliderState*> seen;

    OverlapCallback(const WorldImpl* world, Filter f, const btCollisionObject* p)
        : w(world), filter(f), probe(p) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet may pass the probe on either side of the pair.
        const btCollisionObjectWrapper* other = w0->m_collisionObject == probe ? w1 : w0;
        // A positive distance is a gap between the surfaces, so only touching (0) or overlapping
        // (negative) points count.
        if (cp.getDistance() > 0) return 0;
        const ColliderState* cs = w->ResolveWrapper(other);
        // One collider can give several contact points; insert fails from the second on, which
        // keeps it in the list once.
        if (!filter.Accept(cs) || !seen.insert(cs).second) return 0;
        found.push_back(cs);
        return 0;
    }
};

// The probe is a temporary object that is never added to the world, so it cannot turn up in other
// queries. It borrows `shape`, which must live through the call.
std::vector<const ColliderState*> Overlap(WorldImpl& w, btCollisionShape& shape, const btTransform& pose,
                                          Filter f) {
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    OverlapCallback cb(&w, f, &probe);
    w.world.contactTest(&probe, cb);
    return std::move(cb.found);
}

// Bullet's capsule stands along Y and its height runs between the sphere centres, caps excluded,
// so the pose turns up onto the line from p1 to p2. For (0,0,0) and (0,0,2), height is 2 and the
// centre (0,0,1), with up turned to +Z. Nearly equal points have no direction, so the rotation
// stays identity and the shape is in effect a sphere.
btTransform CapsulePose(Vector3 p1, Vector3 p2, float& height) {
    Vector3 axis = p2 - p1;
    height = axis.Magnitude();
    Quaternion r =
        height > 1e-6f ? Quaternion::FromToRotation(Vector3::Up(), axis / height) : Quaternion::Identity();
    return Pose((p1 + p2) * 0.5f, r);
}

// Keeps the nearest hit of a moving shape. `startInside` is borrowed and must outlive the
// callback.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const WorldImpl* w;
    Filter filter;
    float length;
    const std::vector<const ColliderState*>* startInside;
    bool found = false;
    RaycastHit hit;

    SweepCallback(const WorldImpl* world, Filter f, const btVector3& a, const btVector3& b,
                  const std::vector<const ColliderState*>* inside)
        : ClosestConvexResultCallback(a, b), w(world), filter(f), length((b - a).length()),
          startInside(inside) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int triangle = -1;
        const ColliderState* cs = HitCollider(*w, r.m_hitCollisionObject, r.m_localShapeInfo, triangle);
        if (!filter.Accept(cs)) return m_closestHitFraction;
        // Skipped without shortening the sweep, so a shape that starts in one collider can still
        // hit the next.
        if (std::find(startInside->begin(), startInside->end(), cs) != startInside->end())
            return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace
                               ? r.m_hitNormalLocal
                               : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The base class's addSingleResult is replaced, not called, so its closest fraction has to
        // be lowered here for Bullet to drop farther hits.
        m_closestHitFraction = r.m_hitFraction;
        m_hitCollisionObject = r.m_hitCollisionObject;
        // Despite its name, m_hitPointLocal is in world space, as Bullet's own closest-hit
        // callback also treats it, so it needs no transform.
        hit = MakeHit(*cs, r.m_hitPointLocal, normal, r.m_hitFraction * length, triangle);
        found = true;
        return r.m_hitFraction;
    }
};

// Overlap and the sweep share one filter and one Ready call, so both see the same world. `out` may
// be null when only the answer matters, and is left untouched on a miss.
bool Sweep(btConvexShape& shape, const btTransform& start, Vector3 direction, float maxDistance,
           LayerMask mask, QueryTriggerInteraction q, RaycastHit* out) {
    WorldImpl* w = Ready();
    btVector3 dir;
    float distance;
    if (!w || !Direction(direction, maxDistance, dir, distance)) return false;
    Filter f{w, mask, HitsTriggers(*w, q)};
    // Colliders the shape starts in are not hit, as with rays.
    auto inside = Overlap(*w, shape, start, f);
    // Only the origin moves; the shape keeps its starting rotation all the way.
    btTransform end = start;
    end.setOrigin(start.getOrigin() + dir * distance);
    SweepCallback cb(w, f, start.getOrigin(), end.getOrigin(), &inside);
    w->world.convexSweepTest(&shape, start, end, cb, 0.0f);
    if (!cb.found) return false;
    if (out) *out = cb.hit;
    return true;
}

// Keeps the order of `states`. The pointers are borrowed from the scene.
std::vector<Collider*> ToColliders(const std::vector<const ColliderState*>& states) {
    std::vector<Collider*> out;
    out.reserve(states.size());
    for (const ColliderState* cs : states)
        out.push_back(cs->collider);
    return out;
}

} // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction q) {
    return !CastRay(origin, direction, maxDistance, mask, q, false).empty();
}

// `hit` is written only when something was hit.
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction q) {
    auto hits = CastRay(origin, direction, maxDistance, mask, q, false);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            LayerMask mask, QueryTriggerInteraction q) {
    return CastRay(origin, direction, maxDistance, mask, q, true);
}

// The segment gives both direction and length: from (0,0,0) to (0,0,5) the ray runs 5 along +Z.
// Equal end points give a zero direction and so no hit.
bool Physics::Linecast(Vector3 start, Vector3 end, LayerMask mask, QueryTriggerInteraction q) {
    return Raycast(start, end - start, (end - start).Magnitude(), mask, q);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, LayerMask mask,
                       QueryTriggerInteraction q) {
    return Raycast(start, end - start, hit, (end - start).Magnitude(), mask, q);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         LayerMask mask, QueryTriggerInteraction q) {
    // A zero or negative radius becomes a tiny sphere, so the cast acts almost as a ray. The
    // overlap queries return nothing for such a radius instead.
    btSphereShape shape(std::max(radius, 1e-4f));
    return Sweep(shape, Pose(origin, Quaternion::Identity()), direction, maxDistance, mask, q, &hit);
}

// Passes no hit to Sweep, which otherwise runs just as in the overload below.
bool Physics::CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, float maxDistance,
                          LayerMask mask, QueryTriggerInteraction q) {
    float h;
    btTransform pose = CapsulePose(point1, point2, h);
    btCapsuleShape shape(std::max(radius, 1e-4f), h);
    return Sweep(shape, pose, direction, maxDistance, mask, q, nullptr);
}

bool Physics::CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                          float maxDistance, LayerMask mask, QueryTriggerInteraction q) {
    float h;
    btTransform pose = CapsulePose(point1, point2, h);
    btCapsuleShape shape(std::max(radius, 1e-4f), h);
    return Sweep(shape, pose, direction, maxDistance, mask, q, &hit);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, LayerMask mask,
                                              QueryTriggerInteraction q) {
    WorldImpl* w = Ready();
    // Also refuses a NaN radius, which radius <= 0 would let through.
    if (!w || !(radius > 0)) return {};
    btSphereShape shape(radius);
    return ToColliders(
        Overlap(*w, shape, Pose(position, Quaternion::Identity()), Filter{w, mask, HitsTriggers(*w, q)}));
}

// Builds the full list and tests whether it is empty, so it costs as much as OverlapSphere.
bool Physics::CheckSphere(Vector3 position, float radius, LayerMask mask, QueryTriggerInteraction q) {
    return !OverlapSphere(position, radius, mask, q).empty();
}

std::vector<Collider*> Physics::OverlapCapsule(Vector3 point1, Vector3 point2, float radius, LayerMask mask,
                                               QueryTriggerInteraction q) {
    WorldImpl* w = Ready();
    if (!w || !(radius > 0)) return {};
    float h;
    btTransform pose = CapsulePose(point1, point2, h);
    btCapsuleShape shape(radius, h);
    return ToColliders(Overlap(*w, shape, pose, Filter{w, mask, HitsTriggers(*w, q)}));
}

bool Physics::CheckCapsule(Vector3 point1, Vector3 point2, float radius, LayerMask mask,
                           QueryTriggerInteraction q) {
    return !OverlapCapsule(point1, point2, radius, mask, q).empty();
}

// Each layer has a 32-bit word in ignoreMatrix with one bit per other layer, hence the 0-31 range.
// Both directions are written to keep the table symmetric: ignoring 3 and 5 sets bit 5 in word 3
// and bit 3 in word 5.
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
        Log::Error("IgnoreLayerCollision(", layer1, ", ", layer2, "): layers are 0-31");
        return;
    }
    WorldImpl& w = PhysicsWorld::Get().impl();
    bool was = !w.LayersCollide(layer1, layer2);
    // Nothing changes, so matrixChanged is not raised for a repeated call.
    if (was == ignore) return;
    auto set = [&](int a, int b) {
        if (ignore)
            w.ignoreMatrix[a] |= 1u << b;
        else
            w.ignoreMatrix[a] &= ~(1u << b);
    };
    set(layer1, layer2);
    set(layer2, layer1);
    w.matrixChanged = true;
}

// Out-of-range layers give false without an error, and so does a missing world.
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    PhysicsWorld* w = PhysicsWorld::Find();
    return w && !w->impl().LayersCollide(layer1, layer2);
}

// The pair is stored with the smaller key first, so (a, b) and (b, a) are one entry: keys 9 and 4
// become (4, 9). Lookups must order it the same way. insert and erase tell whether the set really
// changed, and only then is matrixChanged raised.
void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    WorldImpl& w = PhysicsWorld::Get().impl();
    uint64_t ka = KeyOf(a), kb = KeyOf(b);
    auto key = std::make_pair(std::min(ka, kb), std::max(ka, kb));
    bool changed = ignore ? w.ignoredColliders.insert(key).second : w.ignoredColliders.erase(key) > 0;
    if (changed) w.matrixChanged = true;
}

bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
    PhysicsWorld* w = PhysicsWorld::Find();
    if (!w) return false;
    uint64_t ka = KeyOf(a), kb = KeyOf(b);
    return w->impl().ignoredColliders.count({std::min(ka, kb), std::max(ka, kb)}) > 0;
}

// Without a world this answers with ordinary downward gravity.
Vector3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::Find();
    return w ? FromBt(w->impl().gravity) : Vector3(0, -9.81f, 0);
}

// The new value is stored before the bodies are visited, so UpdateBodyFlags runs with it in place.
// Bodies are then woken, because Bullet leaves sleeping ones at rest and they would not respond to
// the change.
void Physics::SetGravity(Vector3 g) {
    WorldImpl& w = PhysicsWorld::Get().impl();
    w.gravity = ToBt(g);
    w.world.setGravity(w.gravity);
    for (auto& bs : w.bodies) {
        w.UpdateBodyFlags(*bs);
        bs->body->activate(true);
    }
}

// True without a world, in line with the documented default; autoSyncTransforms answers false in
// that case.
bool Physics::queriesHitTriggers() {
    PhysicsWorld* w = PhysicsWorld::Find();
    return !w || w->impl().queriesHitTriggers;
}

void Physics::SetQueriesHitTriggers(bool value) { PhysicsWorld::Get().impl().queriesHitTriggers = value; }

bool Physics::autoSyncTransforms() {
    PhysicsWorld* w = PhysicsWorld::Find();
    return w && w->impl().autoSyncTransforms;
}

void Physics::SetAutoSyncTransforms(bool value) { PhysicsWorld::Get().impl().autoSyncTransforms = value; }

// Does nothing when there is no world.
void Physics::SyncTransforms() {
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->impl().SyncTransforms();
}

// The reference belongs to the current world, so fetch it again instead of keeping it.
DebugLines& Physics::debugLines() { return PhysicsWorld::Get().impl().debug; }

} // namespace engine
