/*
 * Passes a steering value on to the handle bar's rotation and the rider's animator, either of
 * which may be absent.
 */
#include "game/world/props/QuadBikeAnimController.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/serialize/Fields.h"

namespace game {

CONVOY_REGISTER(QuadBikeAnimController)

void QuadBikeAnimController::Reflect(engine::TypeBuilder<QuadBikeAnimController>& t) {
    t.Field("Handle", &QuadBikeAnimController::Handle);
    t.Operation("UpdateAnimator", &QuadBikeAnimController::UpdateAnimator);
}

void QuadBikeAnimController::Start() {
    if (!m_animator) m_animator = GetComponentInChildren<engine::Animator>();
}

void QuadBikeAnimController::UpdateAnimator(float turnValue) {
    // Half steer, 0.5, turns the bar 15 degrees about its local y axis. The value is not clamped,
    // so callers must keep it within -1 to 1.
    if (Handle) Handle->SetLocalEulerAngles({0, turnValue * HandleLock, 0});
    if (m_animator) m_animator->SetFloat("Turn", turnValue);
}

} // namespace game
