#pragma once

#include "engine/core/Component.h"

namespace game {

// Turns the showcase object about its own up axis, a fixed number of degrees every frame.
class RotateVehicles : public engine::Behaviour {
    CONVOY_COMPONENT(RotateVehicles, engine::Behaviour)
public:
    // Degrees per frame.
    float speed = 1.0f;

    void Update() override;

    static void Reflect(engine::TypeBuilder<RotateVehicles>& t);
};

} // namespace game
