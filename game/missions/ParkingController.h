#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

// A destination or parking spot of a driving task, on an object with a trigger volume. Reaching it
// with the player's vehicle (tagged "Player") ends the task; standing in it with the van (tagged
// "Van") slowly enough, near its centre and lined up either way within `angleRange`, starts the
// parking bar, whose filling ends the task.
class ParkingController : public engine::Behaviour {
    CONVOY_COMPONENT(ParkingController, engine::Behaviour)
public:
    float angleRange = 20.0f;
    float maxDistance = 3.0f;

    // Squared speed (m/s) under which the van counts as standing.
    static constexpr float MaxSquaredSpeed = 0.2f;

    // Degrees into [0, 360).
    static float WrapAngle(float degrees);
    // Whether a vehicle with this yaw stands lined up with a spot of this yaw, facing either way.
    static bool IsAligned(float spotYaw, float vehicleYaw, float angleRange);
    // The whole test for a van at `vehiclePosition` rolling at squared speed `sqrSpeed`.
    bool Accepts(engine::Vector3 vehiclePosition, float vehicleYaw, float sqrSpeed) const;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<ParkingController>& t);

private:
    bool parked_ = false;
};

} // namespace game
