#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"

#include <cstdint>
#include <vector>

namespace engine {

class NavSystem;
namespace detail {
class NavWorld;
}

enum class ObstacleAvoidanceType {
    NoObstacleAvoidance,
    LowQualityObstacleAvoidance,
    MedQualityObstacleAvoidance,
    GoodQualityObstacleAvoidance,
    HighQualityObstacleAvoidance,
};

// Moves its object over the nav mesh towards a destination, steering around other agents and
// obstacles. Paths are planned when the destination is set, so remainingDistance is valid at once.
// Moving the transform from outside teleports the agent there (on the mesh).
class NavMeshAgent : public Behaviour {
    CONVOY_COMPONENT(NavMeshAgent, Behaviour)
public:
    float speed = 3.5f;         // top speed, m/s
    float angularSpeed = 120;   // turn rate, degrees/s
    float acceleration = 8;     // m/s²
    float stoppingDistance = 0; // stops this far (along the path) from the destination
    bool autoBraking = true;    // slows down so that it stops at the stopping distance
    float radius = 0.5f;
    float height = 2.0f;
    float baseOffset = 0; // the object's height above the mesh
    bool updatePosition = true;
    bool updateRotation = true;
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
    int areaMask = NavMesh::AllAreas;
    // Holds the agent where it is (braking with its acceleration) and keeps its path for later.
    bool isStopped = false;

    // Returns false when the point is not near the mesh (the current path is kept then). Before the
    // agent is on a mesh the destination waits until it is.
    bool SetDestination(Vector3 target);
    // Where the agent is heading (on the mesh); its own position when it has no destination.
    Vector3 destination() const;
    void ResetPath();
    // Moves the agent to the point on the mesh nearest `position` at once; the path, if any, is
    // planned again from there. False when no mesh is near.
    bool Warp(Vector3 position);
    void Stop() { isStopped = true; }
    void Resume() { isStopped = false; }

    // Distance left along the path; 0 without a path.
    float remainingDistance() const;
    bool hasPath() const;
    bool pathPending() const;
    NavMeshPathStatus pathStatus() const;
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }
    Vector3 velocity() const { return velocity_; }
    Vector3 desiredVelocity() const;
    // The simulated position, which the transform follows while updatePosition is on.
    Vector3 nextPosition() const;
    // The corners ahead, from the agent's position to the end of its current path.
    void GetPathCorners(std::vector<Vector3>& out) const;

    ~NavMeshAgent() override;
    static void Reflect(TypeBuilder<NavMeshAgent>& t);
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavSystem;
    // Puts the agent into the crowd at its transform; false when no mesh is near.
    bool Place(NavSystem& system);
    void Unplace(NavSystem& system);
    bool AddToCrowd(NavSystem& system, Vector3 onMesh, Vector3 velocity);
    bool PlanPath(NavSystem& system);
    void BeforeStep(NavSystem& system);
    void AfterStep(NavSystem& system, float dt);
    float SteerSpeed(NavSystem& system) const;

    int crowdIndex_ = -1;
    bool hasDestination_ = false;
    bool destinationPending_ = false; // set, but not yet planned on a mesh
    bool partial_ = false;
    bool warnedOffMesh_ = false;
    Vector3 requested_;   // as asked
    Vector3 target_;      // on the mesh
    Vector3 lastWritten_; // where this agent last put the transform
    float yaw_ = 0;       // the heading it gave it
    uint64_t writtenVersion_ = 0; // the transform's version after that
    Vector3 velocity_;
    float appliedRadius_ = 0;
    mutable bool remainingValid_ = false; // this frame's remaining_
    mutable float remaining_ = 0;
    // The corners of the route when it was last measured, each with the distance from it to the
    // end, so that following the same route costs a lookup of the crowd's next corner.
    struct RouteCorner {
        Vector3 at;
        float toEnd;
    };
    mutable std::vector<RouteCorner> route_;
    mutable size_t routeNext_ = 0;
    mutable Vector3 routeTarget_;
    mutable uint64_t routeLastPoly_ = 0;
    mutable bool routeValid_ = false;
    float MeasureRemaining(detail::NavWorld& w) const;
};

} // namespace engine
