/*
 * Converts a state's time and speed to and from clip lengths, and settles which wrap mode applies.
 */
#include "engine/anim/AnimationState.h"

#include "engine/anim/Animation.h"

namespace engine {

// With length 2, time 3 reads 1.5; a zero length reads 0 instead of dividing.
float AnimationState::normalizedTime() const {
    float l = length();
    return l > 0.0f ? time / l : 0.0f;
}

void AnimationState::SetNormalizedTime(float t) { time = t * length(); }

float AnimationState::normalizedSpeed() const {
    float l = length();
    return l > 0.0f ? speed / l : 0.0f;
}

void AnimationState::SetNormalizedSpeed(float s) { speed = s * length(); }

// The result is never Default.
WrapMode AnimationState::EffectiveWrapMode() const {
    if (wrapMode != WrapMode::Default) return wrapMode;
    if (clip_ && clip_->wrapMode != WrapMode::Default) return clip_->wrapMode;
    if (owner_ && owner_->wrapMode != WrapMode::Default) return owner_->wrapMode;
    return WrapMode::Once;
}

} // namespace engine
