#pragma once

#include "engine/anim/AnimationClip.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ReadContext;

enum class AnimatorParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0; // ints and bools as numbers
};

// If / IfNot test a bool or trigger; the rest compare a float or int with the threshold.
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
    int parameter = -1; // index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1; // -1: from any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;               // normalised time of the state it leaves
    float duration = 0;               // seconds of cross-fade
    float offset = 0;                 // normalised time the next state starts at
    bool canTransitionToSelf = false; // for transitions from any state
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip; // may be empty
    float speed = 1;
    int speedParameter = -1;  // a float parameter multiplying the speed
    std::optional<bool> loop; // unset: the clip's wrap mode decides
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;
    bool ikPass = false;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    int FindState(std::string_view stateName) const;
};

// A state machine authored as data: parameters, and layers of states joined by transitions.
//   {"parameters": [{"name": "Sitting", "type": "Bool"}, {"name": "Forward", "type": "Float"}],
//    "layers": [{"name": "Base", "ikPass": true, "defaultState": "Sit",
//      "states": [{"name": "Sit", "clip": "anim/sit.json"}, {"name": "Run", "clip": {...}, "speed": 1}],
//      "transitions": [{"from": "Sit", "to": "Run", "duration": 0.25,
//                       "conditions": [{"parameter": "Sitting", "mode": "IfNot"}]},
//                      {"from": "Any", "to": "Sit", "conditions": [{"parameter": "Sitting", "mode":
//                      "If"}]}]}]}
// A transition without conditions leaves at its exit time (1 unless given).
class AnimatorController {
public:
    std::string path;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    int FindParameter(std::string_view name) const;

    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, ReadContext& ctx);
    static std::shared_ptr<AnimatorController> Load(const std::string& path, ReadContext& ctx);
};

// Controller fields in content: a content path, or the controller's JSON inline.
template <class F, class Enable>
struct FieldCodec;
template <>
struct FieldCodec<std::shared_ptr<AnimatorController>, void> {
    static bool Read(const nlohmann::json& j, std::shared_ptr<AnimatorController>& out, ReadContext& ctx);
    static nlohmann::json Write(const std::shared_ptr<AnimatorController>& controller);
};

} // namespace engine
