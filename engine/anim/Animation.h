#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/PoseMixer.h"
#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// Which states a Play or CrossFade stops. The numbers are the ones content uses.
enum class PlayMode { StopSameLayer = 0, StopAll = 4 };

// The clip player: named clips on an object, played, stopped and cross-faded by name. Runs in the
// engine's animation pass, after updates. Deactivating the object stops every state; with
// `playAutomatically` the default clip plays again from its start each time the object turns on.
class Animation : public Behaviour {
    CONVOY_COMPONENT(Animation, Behaviour)
public:
    std::shared_ptr<AnimationClip> clip; // the default clip
    std::vector<std::shared_ptr<AnimationClip>> clips;
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;
    bool unscaledTime = false; // keeps playing while the game is paused

    // The default clip; false when there is none.
    bool Play();
    // False (with a warning) when there is no state of that name.
    bool Play(const std::string& name, PlayMode mode = PlayMode::StopSameLayer);
    // Fades `name` in over `fadeLength` seconds and the states that `mode` stops out.
    void CrossFade(const std::string& name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    // Fades one state toward `targetWeight` without touching the others.
    void Blend(const std::string& name, float targetWeight = 1.0f, float fadeLength = 0.3f);
    void Stop();
    void Stop(const std::string& name);
    void Rewind();
    void Rewind(const std::string& name);
    bool IsPlaying() const;
    bool IsPlaying(const std::string& name) const;
    // Writes the pose of the states as they are now.
    void Sample();

    AnimationState* GetState(const std::string& name);
    AnimationState* operator[](const std::string& name) { return GetState(name); }
    AnimationClip* GetClip(const std::string& name);
    bool HasClip(const std::string& name) { return GetState(name) != nullptr; }
    int GetClipCount() const { return static_cast<int>(states_.size()); }
    void AddClip(std::shared_ptr<AnimationClip> newClip, std::string name = {});
    void RemoveClip(const std::string& name);
    const std::vector<std::unique_ptr<AnimationState>>& states() const { return states_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The animation pass: advances the states by `dt` (scaled or unscaled as chosen), writes the pose
    // and runs the events passed.
    void Advance(float dt);

    static void Reflect(TypeBuilder<Animation>& t);

private:
    void EnsureStates();
    void StartState(AnimationState& s);
    void StopState(AnimationState& s);
    void Mix(PoseMixer& mixer);
    // Operations callable by name (one argument at most).
    void PlayByName(std::string name) { Play(name); }
    void CrossFadeByName(std::string name) { CrossFade(name); }
    void StopByName(std::string name) { Stop(name); }

    std::vector<std::unique_ptr<AnimationState>> states_;
    bool statesBuilt_ = false;
    PoseMixer mixer_;
};

} // namespace engine
