#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

// Circles its object (the demo's camera) round a point at a fixed distance and height, always
// looking at the point.
class DemoOrbit : public engine::Behaviour {
    CONVOY_COMPONENT(DemoOrbit, engine::Behaviour)
public:
    engine::Vector3 target{0.0f, 0.5f, 0.0f};
    float radius = 10.0f; // across the ground
    float height = 5.0f;  // above the target
    float degreesPerSecond = 6.0f;
    float startAngle = 0.0f; // 0: on the target's -z side, looking along +z

    float angle() const { return angle_; }

    void Start() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<DemoOrbit>& t);

private:
    void Place();
    float angle_ = 0;
};

} // namespace game
