#pragma once

#include "engine/core/Component.h"

namespace engine {
class NavMeshAgent;
}

namespace kits::waypoints {

// Drives the navigation agent on its object round a route: the children of `route`, in order, as a
// loop (or once through). It heads first for the waypoint nearest to it, then on to each next one.
class WaypointMover : public engine::Behaviour {
    CONVOY_COMPONENT(WaypointMover, engine::Behaviour)
public:
    engine::Ref<engine::Transform> route;
    bool loop = true;
    // Path length left at which the waypoint ahead counts as reached and the next one is taken.
    float reachDistance = 3.0f;
    static constexpr float MinimumReach = 0.5f;
    // The waypoint being driven to; -1 before the first one is chosen.
    int currentWaypoint = -1;

    // Holds the vehicle where it is. 0 seconds: until Resume (or a later timed pause). More: drives
    // on after that many (scaled) seconds. Every call restarts the wait.
    void Pause(float seconds);
    void Resume();
    bool isPaused() const { return paused_; }
    // Seconds left of a timed pause; 0 when not paused or paused until told.
    float pauseLeft() const { return paused_ ? pauseLeft_ : 0.0f; }
    // Whether it has driven through the last waypoint of a route that does not loop.
    bool finished() const { return finished_; }

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<WaypointMover>& t);

private:
    engine::NavMeshAgent* Agent() const;
    int WaypointCount() const;
    void HeadFor(int index);

    bool paused_ = false;
    float pauseLeft_ = 0;
    bool finished_ = false;
    bool warned_ = false;
};

} // namespace kits::waypoints
