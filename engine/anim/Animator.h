#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/anim/PoseMixer.h"
#include "engine/core/Component.h"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorUpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 };
enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0; // whole loops count: 1.5 is halfway through the second
    float length = 0;
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

// Runs an AnimatorController on its object: parameters set by game code decide the transitions
// between states, the states' clips are cross-faded over each transition, and layers marked for it
// get an IK pass in which every component of the object receives OnAnimatorIK(layer) and sets its
// goals here. The goals are kept for whoever poses the skeleton; nothing here bends bones.
class Animator : public Behaviour {
    CONVOY_COMPONENT(Animator, Behaviour)
public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // Parameters. An unknown name, or one of another type, is reported once and ignored.
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    // A trigger stays set until a transition that tests it is taken, or until reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    // Jumps to a state now (layer -1: the first layer that has it).
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
    // Cross-fades to a state over `seconds`.
    void CrossFade(std::string_view stateName, float seconds, int layer = -1);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const; // empty name outside transitions
    bool IsInTransition(int layer) const;
    int layerCount() const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight); // the base layer always weighs 1

    // IK goals, set in OnAnimatorIK.
    void SetIKPosition(AvatarIKGoal goal, Vector3 position);
    void SetIKRotation(AvatarIKGoal goal, Quaternion rotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    Vector3 GetIKPosition(AvatarIKGoal goal) const;
    Quaternion GetIKRotation(AvatarIKGoal goal) const;
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    void SetLookAtPosition(Vector3 position);
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f,
                         float eyesWeight = 0.0f, float clampWeight = 0.5f);
    Vector3 lookAtPosition() const { return lookAt_; }
    float lookAtWeight() const { return lookAtWeights_[0]; }
    bool inIKPass() const { return ikLayer_ >= 0; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The animation pass: transitions, time, pose, then the IK pass.
    void Advance(float dt);

    static void Reflect(TypeBuilder<Animator>& t);

private:
    struct LayerRun {
        int current = -1;
        float time = 0; // seconds into the current state
        int next = -1;
        float nextTime = 0;
        float elapsed = 0, duration = 0;
        float weight = 1;
        std::vector<ClipBinding> bindings; // per state
    };
    struct Goal {
        Vector3 position;
        Quaternion rotation;
        float positionWeight = 0, rotationWeight = 0;
    };

    void Build();
    int Param(std::string_view name, AnimatorParameterType type) const;
    bool Passes(const AnimatorTransition& t, const LayerRun& run, const AnimatorLayer& layer) const;
    void Begin(LayerRun& run, const AnimatorLayer& layer, const AnimatorTransition& t);
    float StateSpeed(const AnimatorState& s) const;
    float StateLength(const AnimatorState& s) const;
    bool Loops(const AnimatorState& s) const;
    float SampleTime(const AnimatorState& s, float time) const;
    AnimatorStateInfo Info(const AnimatorLayer& layer, int state, float time) const;
    int ResolveLayer(std::string_view stateName, int layer, int& state) const;
    // Operations callable by name.
    void SetTriggerByName(std::string name) { SetTrigger(name); }
    void ResetTriggerByName(std::string name) { ResetTrigger(name); }
    void PlayByName(std::string name) { Play(name); }

    const AnimatorController* built_ = nullptr;
    std::vector<float> values_; // per parameter
    std::vector<LayerRun> layers_;
    std::array<Goal, 4> goals_{};
    Vector3 lookAt_;
    std::array<float, 5> lookAtWeights_{0, 0, 1, 0, 0.5f};
    int ikLayer_ = -1;
    mutable std::set<std::string, std::less<>> reported_;
    PoseMixer mixer_;
};

} // namespace engine
