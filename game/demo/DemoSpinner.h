#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

// Keeps a showcase object moving: turns it steadily and, with a bob height, floats it up and down
// about where it was placed.
class DemoSpinner : public engine::Behaviour {
    CONVOY_COMPONENT(DemoSpinner, engine::Behaviour)
public:
    engine::Vector3 degreesPerSecond{0.0f, 30.0f, 0.0f};
    float bobHeight = 0.0f;
    float bobPeriod = 2.0f; // seconds per float up and back

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<DemoSpinner>& t);

private:
    engine::Vector3 home_;
    float time_ = 0;
};

} // namespace game
