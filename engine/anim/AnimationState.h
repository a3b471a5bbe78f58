#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/anim/PoseMixer.h"

#include <memory>
#include <string>

namespace engine {

class Animation;

// One clip of an Animation component and how it plays: time, speed, weight, layer, wrap. Speed may be
// negative; played backward from time 0 it starts from the end.
class AnimationState {
public:
    const std::string& name() const { return name_; }
    AnimationClip* clip() const { return clip_.get(); }
    float length() const { return clip_ ? clip_->length : 0.0f; }
    bool enabled() const { return enabled_; }

    float time = 0;
    float speed = 1;
    float weight = 0;
    int layer = 0;
    WrapMode wrapMode = WrapMode::Default; // Default: the clip's, else the component's, else Once

    // Time over length: 0 at the start, 1 at the end, beyond for loops and clamped states.
    float normalizedTime() const;
    void SetNormalizedTime(float t);
    // Speed over length: clip lengths per second.
    float normalizedSpeed() const;
    void SetNormalizedSpeed(float s);
    WrapMode EffectiveWrapMode() const;

private:
    friend class Animation;
    std::string name_;
    std::shared_ptr<AnimationClip> clip_;
    const Animation* owner_ = nullptr;
    ClipBinding binding_;
    bool enabled_ = false;
    bool fresh_ = false; // started since the last advance: an event at the start time still fires
    float fadeTarget_ = 1;
    float fadeRate_ = 0; // weight per second; 0: no fade
    bool stopWhenFaded_ = false;
};

} // namespace engine
