#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string>

namespace game {

// Drives its object over the ground with the on-screen stick (or W A S D), relative to the main
// camera's view so that pushing up always moves away from the viewer, and hops on the jump button.
// It stays within `area` of where it started.
class DemoStickMover : public engine::Behaviour {
    CONVOY_COMPONENT(DemoStickMover, engine::Behaviour)
public:
    std::string axisX = "Joystick Move X";
    std::string axisY = "Joystick Move Y";
    // Keys feed these; the stronger of stick and keys wins.
    std::string keyAxisX = "Horizontal";
    std::string keyAxisY = "Vertical";
    std::string jumpButton = "Jump";
    float speed = 4.0f;       // m/s at full deflection
    float turnSpeed = 540.0f; // degrees/s towards the direction of travel
    float jumpHeight = 1.0f;
    float jumpDuration = 0.6f;  // seconds in the air
    engine::Vector2 area{6, 6}; // half extents in x and z around the start

    bool airborne() const { return jumpTime_ >= 0; }

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<DemoStickMover>& t);

private:
    engine::Vector3 home_;
    float jumpTime_ = -1;
};

} // namespace game
