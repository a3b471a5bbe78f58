#pragma once

#include "engine/core/Math.h"

#include <cmath>

namespace engine {
class Transform;
}

namespace game {

// One step of something that walks or flies a path of waypoints: straight toward the point by at
// most `speed` x `dt`, turning toward it by the slerp fraction `rotationSpeed` x `dt`.
void StepToward(engine::Transform& mover, engine::Vector3 point, float speed, float rotationSpeed, float dt);

// A waypoint is passed when the distance to it, cut to whole metres, equals the stopping distance:
// with 0 that is within a metre, and a fractional stopping distance never matches.
inline bool WaypointReached(float distance, float stoppingDistance) {
    return std::trunc(distance) == stoppingDistance;
}

} // namespace game
