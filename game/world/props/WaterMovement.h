#pragma once

#include "engine/core/Component.h"

namespace engine {
class Renderer;
}

namespace game {

// Scrolls a water surface's texture so the water seems to flow.
class WaterMovement : public engine::Behaviour {
    CONVOY_COMPONENT(WaterMovement, engine::Behaviour)
public:
    float scrollSpeed = 0.5f; // texture lengths per second
    engine::Ref<engine::Renderer> rend;

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<WaterMovement>& t);
};

// Spins a rotor about its own axes, in degrees per frame.
class HeliRotatorBlades : public engine::Behaviour {
    CONVOY_COMPONENT(HeliRotatorBlades, engine::Behaviour)
public:
    float speed_x = 0;
    float speed_y = 1;
    float speed_z = 0;

    void Update() override;

    static void Reflect(engine::TypeBuilder<HeliRotatorBlades>& t);
};

} // namespace game
