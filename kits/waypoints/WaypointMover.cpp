/*
 * Sends the navigation agent to one child of the route at a time and takes the next when little
 * enough of the way is left. Start chooses the first waypoint, Update watches the progress, and
 * both set the destination through HeadFor. currentWaypoint carries the progress between them,
 * while paused_ and finished_ hold Update back.
 */
#include "kits/waypoints/WaypointMover.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/serialize/Fields.h"

#include <algorithm>
#include <limits>

namespace kits::waypoints {

CONVOY_REGISTER(WaypointMover)

void WaypointMover::Reflect(engine::TypeBuilder<WaypointMover>& t) {
    using W = WaypointMover;
    t.Field("route", &W::route);
    t.Field("loop", &W::loop);
    t.Field("reachDistance", &W::reachDistance);
    t.Field("currentWaypoint", &W::currentWaypoint);
    t.Operation("Pause", &W::Pause);
    t.Operation("Resume", &W::Resume);
}

engine::NavMeshAgent* WaypointMover::Agent() const { return GetComponent<engine::NavMeshAgent>(); }

int WaypointMover::WaypointCount() const {
    engine::Transform* r = route;
    return r ? r->childCount() : 0;
}

void WaypointMover::Pause(float seconds) {
    paused_ = true;
    // Zero, a negative number and NaN all become 0, which Update reads as a pause without an end.
    pauseLeft_ = seconds > 0 ? seconds : 0;
    if (engine::NavMeshAgent* agent = Agent()) agent->Stop();
}

void WaypointMover::Resume() {
    paused_ = false;
    pauseLeft_ = 0;
    if (engine::NavMeshAgent* agent = Agent()) agent->Resume();
}

void WaypointMover::Start() {
    const int count = WaypointCount();
    if (count == 0 || !Agent()) {
        if (!warned_)
            engine::Log::Warning("WaypointMover on ", gameObject().Path(),
                                 count == 0 ? ": the route has no waypoints" : ": no navigation agent",
                                 "; it stays where it is");
        warned_ = true;
        return;
    }
    // An index already in range is kept, so a mover can be set to begin at a chosen waypoint.
    // Otherwise the nearest in a straight line wins, and the lower index on a tie.
    if (currentWaypoint < 0 || currentWaypoint >= count) {
        const engine::Vector3 here = transform().position();
        float best = std::numeric_limits<float>::max();
        for (int i = 0; i < count; ++i) {
            float d = engine::Vector3::Distance(here, route->GetChild(i)->position());
            if (d < best) best = d, currentWaypoint = i;
        }
    }
    HeadFor(currentWaypoint);
    // Pause may have come before Start, so the agent is stopped again after HeadFor has given it a
    // destination.
    if (paused_) Agent()->Stop();
}

void WaypointMover::HeadFor(int index) {
    currentWaypoint = index;
    if (engine::NavMeshAgent* agent = Agent()) agent->SetDestination(route->GetChild(index)->position());
}

void WaypointMover::Update() {
    if (paused_) {
        if (pauseLeft_ <= 0) return; // until told
        pauseLeft_ -= engine::Time::DeltaTime();
        if (pauseLeft_ > 0) return;
        Resume();
    }
    const int count = WaypointCount();
    engine::NavMeshAgent* agent = Agent();
    if (count == 0 || !agent || finished_ || currentWaypoint < 0) return;
    // With index 7 and only 5 waypoints left, this gives 4 and keeps the GetChild calls below in
    // range.
    if (currentWaypoint >= count) currentWaypoint = count - 1; // the route lost waypoints
    // A reach of 0 could never be met by an agent that stops at its destination.
    const float reach = std::max(reachDistance, MinimumReach);
    if (agent->hasPath()) {
        if (agent->remainingDistance() > reach) return;
    } else if (engine::Vector3::Distance(transform().position(), route->GetChild(currentWaypoint)->position()) >
               reach + agent->baseOffset) {
        // The agent lost its path (its object was switched off and on again): the same waypoint again.
        HeadFor(currentWaypoint);
        return;
    }
    // While a new path is pending, the distance read above may not belong to it, and moving on now
    // could skip a waypoint.
    if (agent->pathPending() || !agent->isOnNavMesh()) return;
    int next = currentWaypoint + 1;
    // On a route of 4, the waypoint after index 3 is 0 when looping; otherwise currentWaypoint
    // stays 3 and finished_ stops later updates.
    if (next >= count) {
        if (!loop) {
            finished_ = true;
            return;
        }
        next = 0;
    }
    HeadFor(next);
}

} // namespace kits::waypoints
