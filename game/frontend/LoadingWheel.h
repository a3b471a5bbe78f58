#pragma once

#include "engine/core/Component.h"

namespace game {

// Spins an indicator about its z axis, a fixed number of degrees every frame.
class LoadingWheel : public engine::Behaviour {
    CONVOY_COMPONENT(LoadingWheel, engine::Behaviour)
public:
    // The object to spin; this one when unset.
    engine::Ref<engine::GameObject> loadingWheel;
    // Degrees per frame; negative turns clockwise.
    float speed = -2.0f;

    void Update() override;

    static void Reflect(engine::TypeBuilder<LoadingWheel>& t);
};

} // namespace game
