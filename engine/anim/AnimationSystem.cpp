/*
 * Keeps the lists of registered players and advances them once per pass, the Animation components
 * first and the Animators after them. Removal during a pass only clears the entry, so positions
 * hold still until the sweep at the end.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

// Creates the system on first use, whereas Find returns null if there is no engine or no system
// yet.
AnimationSystem& AnimationSystem::Get() {
    Engine& e = Engine::Current();
    if (AnimationSystem* s = e.GetSystem<AnimationSystem>()) return *s;
    return e.AddSystem<AnimationSystem>();
}

AnimationSystem* AnimationSystem::Find() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<AnimationSystem>() : nullptr;
}

// The search keeps a component from being listed, and so advanced, twice.
void AnimationSystem::Register(Animation* a) {
    if (std::find(animations_.begin(), animations_.end(), a) == animations_.end()) animations_.push_back(a);
}

void AnimationSystem::Register(Animator* a) {
    if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}

// While the pass runs, a pose or an event may switch objects off: their entries are cleared and
// swept afterwards.
void AnimationSystem::Unregister(Animation* a) {
    for (auto& x : animations_)
        if (x == a) x = nullptr;
    if (!iterating_) std::erase(animations_, nullptr);
}

void AnimationSystem::Unregister(Animator* a) {
    for (auto& x : animators_)
        if (x == a) x = nullptr;
    if (!iterating_) std::erase(animators_, nullptr);
}

void AnimationSystem::Animate() {
    const float scaled = Time::DeltaTime(), unscaled = Time::UnscaledDeltaTime();
    iterating_ = true;
    // Those that join during the pass start with the next frame.
    const size_t animations = animations_.size();
    // Indexes rather than iterators, because a Register during Advance can reallocate the vector.
    // Each entry is read when its turn comes, so one cleared earlier in the pass is skipped.
    for (size_t i = 0; i < animations; ++i)
        if (Animation* a = animations_[i]; a && a->IsActiveAndEnabled())
            a->Advance(a->unscaledTime ? unscaled : scaled);
    const size_t animators = animators_.size();
    for (size_t i = 0; i < animators; ++i)
        if (Animator* a = animators_[i]; a && a->IsActiveAndEnabled())
            a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled);
    iterating_ = false;
    // Removes the entries Unregister could only clear while the pass was running.
    std::erase(animations_, nullptr);
    std::erase(animators_, nullptr);
}

} // namespace engine
