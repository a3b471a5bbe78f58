#pragma once

#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

#include <cmath>
#include <vector>

namespace engine {

class Collider;
class DebugLines;

// Whether a query sees trigger colliders. UseGlobal follows Physics::SetQueriesHitTriggers (on by
// default).
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

// Queries and settings of the current scene's physics world. Distances may be infinite; directions
// need not be normalised (a zero direction hits nothing). Casts ignore colliders they start inside.
class Physics {
public:
    static constexpr float Infinity = INFINITY;

    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                        LayerMask mask = LayerMask::DefaultRaycastLayers(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        LayerMask mask = LayerMask::DefaultRaycastLayers(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit>
    RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
               LayerMask mask = LayerMask::DefaultRaycastLayers(),
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(Vector3 start, Vector3 end, LayerMask mask = LayerMask::DefaultRaycastLayers(),
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit,
                         LayerMask mask = LayerMask::DefaultRaycastLayers(),
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = Infinity, LayerMask mask = LayerMask::DefaultRaycastLayers(),
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // A capsule between the centres of its end spheres, `point1` and `point2`, swept along `direction`.
    static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                            float maxDistance = Infinity, LayerMask mask = LayerMask::DefaultRaycastLayers(),
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                            float maxDistance = Infinity, LayerMask mask = LayerMask::DefaultRaycastLayers(),
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders touching the sphere, each once, in a stable order.
    static std::vector<Collider*>
    OverlapSphere(Vector3 position, float radius, LayerMask mask = LayerMask::All(),
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(Vector3 position, float radius,
                            LayerMask mask = LayerMask::DefaultRaycastLayers(),
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*>
    OverlapCapsule(Vector3 point1, Vector3 point2, float radius, LayerMask mask = LayerMask::All(),
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckCapsule(Vector3 point1, Vector3 point2, float radius,
                             LayerMask mask = LayerMask::DefaultRaycastLayers(),
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // The layer collision table; every pair collides until told otherwise. Changes apply from the
    // next step, also to objects already touching.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Two particular colliders pass through each other (for solid children, their whole bodies do).
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider& a, const Collider& b);

    static Vector3 gravity();
    static void SetGravity(Vector3 g);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);
    // Moved transforms reach the world at the next step; with this set, queries pick them up first.
    static bool autoSyncTransforms();
    static void SetAutoSyncTransforms(bool value);
    // Brings moved transforms and changed colliders into the world now.
    static void SyncTransforms();

    // Collider outlines and other debug lines for the renderer; see DebugLines.
    static DebugLines& debugLines();
};

} // namespace engine
