#pragma once

#include "engine/core/Engine.h"

#include <vector>

namespace engine {

class Animation;
class Animator;

// The animation pass of the frame, after updates and before late updates: every enabled clip player
// and animator advances, writes its pose and, for animators, runs the IK pass. Added on first use.
class AnimationSystem : public EngineSystem {
public:
    static AnimationSystem& Get();
    static AnimationSystem* Find();

    void Animate() override;

    void Register(Animation* a);
    void Unregister(Animation* a);
    void Register(Animator* a);
    void Unregister(Animator* a);

private:
    std::vector<Animation*> animations_;
    std::vector<Animator*> animators_;
    bool iterating_ = false;
};

} // namespace engine
