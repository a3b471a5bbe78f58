#pragma once

#include "engine/core/Component.h"

namespace engine {
class Animator;
}

namespace game {

// Turns a quad bike's handle bar with the steering and hands the same value to the rider's animator.
class QuadBikeAnimController : public engine::Behaviour {
    CONVOY_COMPONENT(QuadBikeAnimController, engine::Behaviour)
public:
    static constexpr float HandleLock = 30.0f; // degrees at full steer

    engine::Ref<engine::Animator> m_animator;
    engine::Ref<engine::Transform> Handle;

    // -1 full left .. 1 full right.
    void UpdateAnimator(float turnValue);

    void Start() override;

    static void Reflect(engine::TypeBuilder<QuadBikeAnimController>& t);
};

} // namespace game
