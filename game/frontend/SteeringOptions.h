#pragma once

#include "engine/core/Component.h"

namespace game {

// The steering choice: wheel, buttons or tilt. Carried in the scene controller for the life of the
// app, not stored.
class SteeringOptions : public engine::Behaviour {
    CONVOY_COMPONENT(SteeringOptions, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> SteeringOptionsParent;
    // Children in order: the highlight marks of wheel, buttons and tilt.
    engine::Ref<engine::GameObject> SteeringOptionsSelectedParent;

    // 0 = wheel, 1 = buttons, 2 = tilt.
    void SetSteeringMode(int steeringMode);
    void HighlightSelectedSteeringOption(int steeringOptionValue);

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<SteeringOptions>& t);
};

} // namespace game
