/*
 * Advances a mover one step, then turns it toward what is left of the way.
 */
#include "game/world/PathStep.h"

#include "engine/core/Transform.h"

namespace game {

void StepToward(engine::Transform& mover, engine::Vector3 point, float speed, float rotationSpeed, float dt) {
    const engine::Vector3 at = engine::Vector3::MoveTowards(mover.position(), point, speed * dt);
    mover.SetPosition(at);
    const engine::Vector3 ahead = point - at;
    // Once the mover reaches the point no direction remains, so it keeps its rotation.
    if (ahead.SqrMagnitude() > 1e-8f)
        mover.SetRotation(
            engine::Quaternion::Slerp(mover.rotation(), engine::Quaternion::LookRotation(ahead), rotationSpeed * dt));
}

} // namespace game
