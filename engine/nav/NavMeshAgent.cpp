/*
 * Moves a game object over the nav mesh as one agent of a Detour crowd. BeforeStep puts the agent
 * into the crowd if needed, follows outside moves of the transform, plans a waiting destination
 * and sets this step's speed limit; after the crowd has moved, AfterStep copies position and
 * heading back to the transform. In between, crowdIndex_ ties the object to its crowd slot and is
 * negative while it has none. SetDestination plans at once where it can and otherwise leaves the
 * request pending for BeforeStep. Distance and route caches are filled on demand by const getters
 * and dropped as the agent moves or replans.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/detail/NavWorld.h"
#include "engine/serialize/Fields.h"

#include <DetourCommon.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

CONVOY_REGISTER(NavMeshAgent)

namespace {

// The crowd's corridors hold up to 256 polygons; a longer route is followed in pieces.
constexpr int kMaxCorridor = 250;
// Sizes the stack buffers for corner points, three floats each.
constexpr int kMaxCorners = 256;

// How far from the mesh an agent may stand and still be placed on it. Radius 0.5 and height 2 give
// a box of (1, 2, 1).
Vector3 PlacementExtents(const NavMeshAgent& a) {
    float side = std::max(a.radius * 2.0f, 1.0f);
    return {side, std::max(a.height, 2.0f), side};
}

// Destinations may lie further off the mesh than the agent itself: radius 0.5 and height 2 give
// (2, 4, 2) here.
Vector3 DestinationExtents(const NavMeshAgent& a) {
    float side = std::max(a.radius * 2.0f, 2.0f);
    return {side, std::max(a.height * 2.0f, 4.0f), side};
}

// Starts from a zeroed struct because BeforeStep compares the result byte by byte with the crowd's
// copy. maxSpeed is separate from the agent's `speed` so that braking can lower it.
dtCrowdAgentParams MakeParams(const NavMeshAgent& a, int filterSlot, float maxSpeed) {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.01f);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(maxSpeed, 0.0f);
    // Both ranges grow with the radius above a floor. Radius 0.5 looks 6 units around for
    // neighbours and 15 along the path, while radius 0.1 gets the minimum of 2 and 10.
    p.collisionQueryRange = std::max(p.radius * 12.0f, 2.0f);
    p.pathOptimizationRange = std::max(p.radius * 30.0f, 10.0f);
    p.separationWeight = 0;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (a.obstacleAvoidanceType != ObstacleAvoidanceType::NoObstacleAvoidance)
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    // Enum value 1 maps to avoidance setting 0, and the clamp keeps the result within 0 to 3. With
    // avoidance switched off the flag above is missing, so the crowd doesn't use this number.
    p.obstacleAvoidanceType =
        static_cast<unsigned char>(std::clamp(static_cast<int>(a.obstacleAvoidanceType) - 1, 0, 3));
    p.queryFilterType = static_cast<unsigned char>(filterSlot);
    return p;
}

// The corners of the agent's corridor from where it stands to the corridor's end; fills up to
// kMaxCorners points (x, y, z each) and returns how many.
int StraightPath(detail::NavWorld& w, const dtCrowdAgent& ag, float* points) {
    int count = 0;
    w.query().findStraightPath(ag.npos, ag.corridor.getTarget(), ag.corridor.getPath(),
                               ag.corridor.getPathCount(), points, nullptr, nullptr, &count, kMaxCorners);
    return count;
}

} // namespace

void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& t) {
    t.Field("speed", &NavMeshAgent::speed);
    t.Field("angularSpeed", &NavMeshAgent::angularSpeed);
    t.Field("acceleration", &NavMeshAgent::acceleration);
    t.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    t.Field("autoBraking", &NavMeshAgent::autoBraking);
    t.Field("radius", &NavMeshAgent::radius);
    t.Field("height", &NavMeshAgent::height);
    t.Field("baseOffset", &NavMeshAgent::baseOffset);
    t.Field("updatePosition", &NavMeshAgent::updatePosition);
    t.Field("updateRotation", &NavMeshAgent::updateRotation);
    t.Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType);
    t.Field("areaMask", &NavMeshAgent::areaMask);
    t.Operation("Stop", &NavMeshAgent::Stop);
    t.Operation("Resume", &NavMeshAgent::Resume);
    t.Operation("ResetPath", &NavMeshAgent::ResetPath);
}

// Find may return null when the engine is being torn down, and then there is nothing to leave.
NavMeshAgent::~NavMeshAgent() {
    if (NavSystem* s = NavSystem::Find()) s->Unregister(this);
}

void NavMeshAgent::OnEnable() { NavSystem::Get().Register(this); }

// The destination is forgotten as well, so an agent enabled again stands still until it gets a new
// one.
void NavMeshAgent::OnDisable() {
    if (NavSystem* s = NavSystem::Find()) s->Unregister(this);
    hasDestination_ = destinationPending_ = partial_ = false;
    velocity_ = {};
}

// BeforeStep calls this each step while the agent has no crowd slot, so a failure is simply tried
// again. The off-mesh warning is logged once and armed again when the agent gets into the crowd.
bool NavMeshAgent::Place(NavSystem& system) {
    detail::NavWorld* w = system.world();
    if (!w) return false;
    Vector3 nearest;
    // The transform sits baseOffset above the mesh, so the offset comes off before searching and
    // goes back on wherever a position is written.
    Vector3 at = transform().position() - Vector3::Up() * baseOffset;
    if (!w->Nearest(at, PlacementExtents(*this), detail::NavWorld::Filter(areaMask), nearest)) {
        if (!warnedOffMesh_)
            Log::Warning("NavMeshAgent on '", gameObject().Path(),
                         "' is not close enough to the nav mesh at (", at.x, ", ", at.y, ", ", at.z, ")");
        warnedOffMesh_ = true;
        return false;
    }
    if (!system.ReserveCrowd(radius)) return false;
    return AddToCrowd(system, nearest, {});
}

// Joins the crowd at a point already known to be on the mesh. The world and its crowd must exist,
// and callers reserve room for the radius first.
bool NavMeshAgent::AddToCrowd(NavSystem& system, Vector3 onMesh, Vector3 velocity) {
    detail::NavWorld* w = system.world();
    dtCrowd* crowd = w->crowd();
    dtCrowdAgentParams p = MakeParams(*this, w->FilterSlot(areaMask), speed);
    int index = crowd->addAgent(detail::V(onMesh), &p);
    if (index < 0) {
        Log::Error("NavMeshAgent on '", gameObject().Path(), "' could not join the crowd");
        return false;
    }
    crowdIndex_ = index;
    appliedRadius_ = radius;
    warnedOffMesh_ = false;
    remainingValid_ = routeValid_ = false;
    dtVcopy(crowd->getEditableAgent(index)->vel, detail::V(velocity));
    velocity_ = velocity;
    if (updatePosition) {
        transform().SetPosition(detail::ToVector(crowd->getAgent(index)->npos) + Vector3::Up() * baseOffset);
        // BeforeStep takes a transform that differs from lastWritten_ as moved by someone else, so
        // the agent's own write has to be recorded.
        lastWritten_ = transform().position();
    }
    // A new crowd slot knows no target, so a destination set earlier is planned again from here.
    // If that fails it stays pending, and BeforeStep retries it.
    if (hasDestination_) {
        destinationPending_ = true;
        PlanPath(system);
    }
    return true;
}

// Does nothing for an agent without a slot. The index is cleared even when the world is gone, so a
// stale slot number can't be used later.
void NavMeshAgent::Unplace(NavSystem& system) {
    if (crowdIndex_ < 0) return;
    if (detail::NavWorld* w = system.world(); w && w->crowd()) w->crowd()->removeAgent(crowdIndex_);
    crowdIndex_ = -1;
}

// True means the destination was planned, or kept because there is no mesh yet. False means the
// agent is inactive, has no crowd slot, or the target is too far from the mesh.
bool NavMeshAgent::SetDestination(Vector3 target) {
    NavSystem* system = NavSystem::Find();
    if (!system || !IsActiveAndEnabled()) {
        Log::Warning("NavMeshAgent on '", gameObject().Path(),
                     "': SetDestination needs an active, enabled agent");
        return false;
    }
    bool hadDestination = hasDestination_, wasPending = destinationPending_;
    Vector3 oldRequested = requested_;
    requested_ = target;
    hasDestination_ = destinationPending_ = true;
    remainingValid_ = false;
    // Planned right away (building the mesh first if the scene changed); an agent not yet on a
    // mesh keeps the destination for when it is.
    if (!system->ReadyWorld()) return true;
    // The request stays pending despite the false result; BeforeStep plans it once the agent has
    // been placed.
    if (crowdIndex_ < 0) return false;
    if (PlanPath(*system)) return true;
    // The target wasn't near the mesh. PlanPath gave up before touching the crowd, so the agent is
    // still on its old route and the fields must describe that one again.
    hasDestination_ = hadDestination;
    destinationPending_ = wasPending;
    requested_ = oldRequested;
    return false;
}

// Returns false without changing anything when the agent has no slot or the requested point has no
// mesh nearby. An unreachable point on the mesh still succeeds, with partial_ set.
bool NavMeshAgent::PlanPath(NavSystem& system) {
    detail::NavWorld* w = system.world();
    if (!w || crowdIndex_ < 0) return false;
    dtCrowd* crowd = w->crowd();
    dtCrowdAgent* ag = crowd->getEditableAgent(crowdIndex_);
    // Planning uses the filter the crowd steers this agent with, so both agree on which areas are
    // allowed.
    const dtQueryFilter* filter = crowd->getFilter(ag->params.queryFilterType);
    Vector3 onMesh;
    dtPolyRef targetRef = w->Nearest(requested_, DestinationExtents(*this), *filter, onMesh);
    if (!targetRef) return false;
    // Registers the target with the crowd. If the search below finds nothing, this request stays
    // in force and the crowd goes on looking itself.
    crowd->requestMoveTarget(crowdIndex_, targetRef, detail::V(onMesh));

    // The whole path now rather than over the next frames, so that the distance left is known at once.
    dtPolyRef path[kMaxCorridor];
    int count = 0;
    w->query().findPath(ag->corridor.getFirstPoly(), targetRef, ag->npos, detail::V(onMesh), filter, path,
                        &count, kMaxCorridor);
    partial_ = false;
    if (count > 0) {
        float end[3];
        dtVcopy(end, detail::V(onMesh));
        // Holds both for a target that can't be reached and for a route cut off at kMaxCorridor
        // polygons. The corridor then ends at the nearest point of its last polygon.
        partial_ = path[count - 1] != targetRef;
        if (partial_) w->query().closestPointOnPoly(path[count - 1], detail::V(onMesh), end, nullptr);
        ag->corridor.setCorridor(end, path, count);
        // The cached walls around the agent belong to the old corridor.
        ag->boundary.reset();
        ag->partial = partial_;
        // Marks the request as answered, so the crowd follows this corridor instead of starting
        // its own search.
        ag->targetState = DT_CROWDAGENT_TARGET_VALID;
        ag->targetReplanTime = 0;
    }
    // Keeps the real destination even for a partial route, which lets MeasureRemaining add the gap
    // that is left.
    target_ = onMesh;
    destinationPending_ = false;
    remainingValid_ = routeValid_ = false;
    return true;
}

// A pending request is returned as given, a planned one as its point on the mesh, and with no
// destination the agent's own position is returned.
Vector3 NavMeshAgent::destination() const {
    if (!hasDestination_) return transform().position();
    return destinationPending_ ? requested_ : target_;
}

// The agent's own fields are cleared before the slot check, so a pending request is dropped even
// for an agent outside the crowd.
void NavMeshAgent::ResetPath() {
    hasDestination_ = destinationPending_ = partial_ = false;
    remainingValid_ = routeValid_ = false;
    if (crowdIndex_ < 0) return;
    if (NavSystem* s = NavSystem::Find(); s && s->world()) s->world()->crowd()->resetMoveTarget(crowdIndex_);
}

// A failure up to the mesh search leaves the agent in its old slot. A failure after Unplace leaves
// it without one, and BeforeStep then tries to place it. A destination survives the jump because
// AddToCrowd plans it again.
bool NavMeshAgent::Warp(Vector3 position) {
    NavSystem* system = NavSystem::Find();
    if (!system || !IsActiveAndEnabled()) return false;
    detail::NavWorld* w = system->ReadyWorld();
    if (!w) return false;
    Vector3 nearest;
    if (!w->Nearest(position - Vector3::Up() * baseOffset, PlacementExtents(*this),
                    detail::NavWorld::Filter(areaMask), nearest))
        return false;
    Unplace(*system);
    if (!system->ReserveCrowd(radius) || !AddToCrowd(*system, nearest, {})) return false;
    // AddToCrowd writes the position only when updatePosition is on; a warp moves the transform
    // either way.
    transform().SetPosition(nearest + Vector3::Up() * baseOffset);
    lastWritten_ = transform().position();
    return true;
}

// An unknown distance is infinite, so an arrival test such as "remaining <= stoppingDistance"
// can't pass while a path is pending. The result is kept until the next step or plan.
float NavMeshAgent::remainingDistance() const {
    if (!hasDestination_) return 0;
    if (destinationPending_ || crowdIndex_ < 0) return INFINITY;
    if (remainingValid_) return remaining_;
    NavSystem* system = NavSystem::Find();
    if (!system || !system->world()) return INFINITY;
    remaining_ = MeasureRemaining(*system->world());
    remainingValid_ = true;
    return remaining_;
}

// Measures along the corners to the corridor's end. The straightened route is stored in route_,
// with each corner's distance to the end, so later calls can usually add one live leg to a stored
// sum instead of straightening the corridor again.
float NavMeshAgent::MeasureRemaining(detail::NavWorld& w) const {
    const dtCrowdAgent* ag = w.crowd()->getAgent(crowdIndex_);
    const dtPathCorridor& corridor = ag->corridor;
    Vector3 here = detail::ToVector(ag->npos);
    // A route longer than the corridor, or one that cannot reach the point, adds the rest as the crow flies.
    float beyond = dtVdist(corridor.getTarget(), detail::V(target_));
    // The stored route holds while the corridor ends in the same polygon and its end point has
    // moved less than 0.0001 units.
    bool sameRoute = routeValid_ && corridor.getLastPoly() == routeLastPoly_ &&
                     (detail::ToVector(corridor.getTarget()) - routeTarget_).SqrMagnitude() < 1e-8f;
    if (sameRoute && ag->ncorners == 0) return Vector3::Distance(here, routeTarget_) + beyond;
    if (sameRoute) {
        // The crowd's next corner is one of ours while the agent keeps to the route.
        Vector3 next = detail::ToVector(ag->cornerVerts);
        // Corners before routeNext_ have been passed, so the search starts there. If none lies
        // within 0.001 units of the crowd's next corner, the agent has left the stored route and
        // it is rebuilt below.
        for (size_t k = routeNext_; k < route_.size(); ++k)
            if ((route_[k].at - next).SqrMagnitude() < 1e-6f) {
                routeNext_ = k;
                return Vector3::Distance(here, route_[k].at) + route_[k].toEnd + beyond;
            }
    }
    float points[kMaxCorners * 3];
    int count = StraightPath(w, *ag, points);
    route_.clear();
    routeNext_ = 0;
    routeTarget_ = detail::ToVector(corridor.getTarget());
    routeLastPoly_ = corridor.getLastPoly();
    routeValid_ = count > 1;
    if (count <= 1) return dtVdist(ag->npos, corridor.getTarget()) + beyond;
    // The first point is where the agent stands.
    route_.resize(size_t(count - 1));
    float toEnd = 0;
    // Walks backwards to sum the legs. For points P0 to P3 with P1-P2 = 4 and P2-P3 = 3, toEnd
    // becomes 0 for P3, 3 for P2 and 7 for P1. The leg from P0 is left out because it shrinks as
    // the agent moves and is measured afresh.
    for (int i = count - 1; i >= 1; --i) {
        route_[size_t(i - 1)] = {detail::ToVector(points + i * 3), toEnd};
        if (i > 1) toEnd += dtVdist(points + i * 3, points + (i - 1) * 3);
    }
    return Vector3::Distance(here, route_[0].at) + route_[0].toEnd + beyond;
}

bool NavMeshAgent::hasPath() const {
    if (!hasDestination_ || destinationPending_ || crowdIndex_ < 0) return false;
    NavSystem* system = NavSystem::Find();
    if (!system || !system->world()) return false;
    unsigned char state = system->world()->crowd()->getAgent(crowdIndex_)->targetState;
    return state != DT_CROWDAGENT_TARGET_NONE && state != DT_CROWDAGENT_TARGET_FAILED;
}

bool NavMeshAgent::pathPending() const {
    if (!hasDestination_) return false;
    if (destinationPending_) return true;
    NavSystem* system = NavSystem::Find();
    if (crowdIndex_ < 0 || !system || !system->world()) return false;
    unsigned char state = system->world()->crowd()->getAgent(crowdIndex_)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// No destination counts as complete. A failed crowd request outranks partial_, which only
// describes the last plan.
NavMeshPathStatus NavMeshAgent::pathStatus() const {
    if (!hasDestination_) return NavMeshPathStatus::PathComplete;
    NavSystem* system = NavSystem::Find();
    if (crowdIndex_ >= 0 && system && system->world() &&
        system->world()->crowd()->getAgent(crowdIndex_)->targetState == DT_CROWDAGENT_TARGET_FAILED)
        return NavMeshPathStatus::PathInvalid;
    return partial_ ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

// The velocity the crowd steers for before avoidance and acceleration limits, unlike velocity_,
// which is the one it reached.
Vector3 NavMeshAgent::desiredVelocity() const {
    NavSystem* system = NavSystem::Find();
    if (crowdIndex_ < 0 || !system || !system->world()) return {};
    return detail::ToVector(system->world()->crowd()->getAgent(crowdIndex_)->dvel);
}

Vector3 NavMeshAgent::nextPosition() const {
    NavSystem* system = NavSystem::Find();
    if (crowdIndex_ < 0 || !system || !system->world()) return transform().position();
    return detail::ToVector(system->world()->crowd()->getAgent(crowdIndex_)->npos) +
           Vector3::Up() * baseOffset;
}

void NavMeshAgent::GetPathCorners(std::vector<Vector3>& out) const {
    out.clear();
    NavSystem* system = NavSystem::Find();
    // hasPath has already checked the crowd slot and the world, so both are used below without
    // another test.
    if (!hasPath() || !system) return;
    detail::NavWorld* w = system->world();
    const dtCrowdAgent* ag = w->crowd()->getAgent(crowdIndex_);
    float points[kMaxCorners * 3];
    int count = StraightPath(*w, *ag, points);
    for (int i = 0; i < count; ++i)
        out.push_back(detail::ToVector(points + i * 3));
}

// Gives the speed limit for this step, which BeforeStep hands to the crowd as maxSpeed; lowering
// it near the end is what brakes the agent.
float NavMeshAgent::SteerSpeed(NavSystem& system) const {
    if (isStopped) return 0;
    if (!hasDestination_ || destinationPending_) return speed;
    // Only the end of the path matters for braking; the crowd's look-ahead corners usually tell
    // whether it is near without walking the whole path.
    const dtCrowdAgent* ag = system.world()->crowd()->getAgent(crowdIndex_);
    // Distance needed to stop from full speed, v²/2a: speed 4 with acceleration 8 needs 1 unit.
    float brake = autoBraking && acceleration > 0 ? speed * speed / (2.0f * acceleration) : 0.0f;
    float ahead = 0;
    const float* from = ag->npos;
    for (int i = 0; i < ag->ncorners; ++i) {
        ahead += dtVdist(from, ag->cornerVerts + i * 3);
        from = ag->cornerVerts + i * 3;
    }
    bool endAhead = ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
    // With stoppingDistance 0.5 and a braking distance of 1, more than 2.5 units of known corners
    // settles it without measuring the route.
    if (!endAhead && ag->ncorners > 0 && ahead > stoppingDistance + brake + 1.0f) return speed;
    float left = remainingDistance() - stoppingDistance;
    if (left <= 0) return 0;
    // The highest speed from which the agent can still stop in the distance left. With
    // acceleration 8, 1 unit allows 4 and 0.25 units allow 2.
    if (autoBraking && acceleration > 0) return std::min(speed, std::sqrt(2.0f * acceleration * left));
    return speed;
}

// The order matters: a slot is needed before anything else, an outside move must be followed
// before planning from the agent's position, and the speed limit depends on the finished plan.
void NavMeshAgent::BeforeStep(NavSystem& system) {
    if (crowdIndex_ < 0 && !Place(system)) return;
    detail::NavWorld* w = system.world();
    // The version tells whether the transform was touched at all, and the distance test then
    // ignores changes that left the position within 0.001 units, such as a rotation.
    if (updatePosition && transform().version() != writtenVersion_ &&
        (transform().position() - lastWritten_).SqrMagnitude() > 1e-6f) {
        // Someone moved the transform: the agent follows it there.
        Warp(transform().position());
        if (crowdIndex_ < 0) return;
    }
    if (radius > appliedRadius_ && !w->Fits(0, radius)) system.ReserveCrowd(radius);
    appliedRadius_ = radius;
    // Unlike SetDestination there is no earlier target to return to, so an unreachable request is
    // dropped, which also keeps the warning from repeating each step.
    if (destinationPending_ && !PlanPath(system)) {
        Log::Warning("NavMeshAgent on '", gameObject().Path(), "': destination (", requested_.x, ", ",
                     requested_.y, ", ", requested_.z, ") is not near the nav mesh");
        hasDestination_ = destinationPending_ = false;
    }
    dtCrowdAgentParams p = MakeParams(*this, w->FilterSlot(areaMask), SteerSpeed(system));
    // Both are zero-filled and copied whole, padding included.
    if (std::memcmp(&p, &w->crowd()->getAgent(crowdIndex_)->params, sizeof p) != 0)
        w->crowd()->updateAgentParameters(crowdIndex_, &p);
}

void NavMeshAgent::AfterStep(NavSystem& system, float dt) {
    if (crowdIndex_ < 0) return;
    const dtCrowdAgent* ag = system.world()->crowd()->getAgent(crowdIndex_);
    velocity_ = detail::ToVector(ag->vel);
    // The agent has moved, so the distance is stale, but route_ stays usable for measuring it
    // again.
    remainingValid_ = false;
    // The heading this agent gave the transform still holds unless someone else moved it since.
    bool ownPose = transform().version() == writtenVersion_;
    if (updatePosition) {
        Vector3 to = detail::ToVector(ag->npos) + Vector3::Up() * baseOffset;
        // An agent standing still skips the write, which leaves the transform's version alone.
        if (!ownPose || to != lastWritten_) {
            transform().SetPosition(to);
            lastWritten_ = transform().position();
        }
    }
    Vector3 flat{velocity_.x, 0, velocity_.z};
    // Below about 0.01 units per second the direction is mostly noise, so the heading is kept.
    if (updateRotation && dt > 0 && flat.SqrMagnitude() > 1e-4f) {
        // Yaw 0 faces +z, so a velocity along +x wants 90 degrees.
        float want = std::atan2(flat.x, flat.z) * Mathf::Rad2Deg;
        float from = ownPose ? yaw_ : transform().eulerAngles().y;
        // angularSpeed is in degrees per second: 120 with dt 0.02 turns at most 2.4 degrees in
        // this step.
        float yaw = Mathf::MoveTowardsAngle(from, want, angularSpeed * dt);
        if (!ownPose || yaw != yaw_) transform().SetRotation(Quaternion::AngleAxis(yaw, Vector3::Up()));
        yaw_ = yaw;
    } else if (!ownPose) {
        // Takes over a heading set from outside, so the next turn starts from where the object
        // really faces.
        yaw_ = transform().eulerAngles().y;
    }
    // Has to come after the position and rotation writes, or the next BeforeStep and AfterStep
    // would take them for someone else's change.
    writtenVersion_ = transform().version();
}

} // namespace engine
