#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Value.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

class ReadContext;

// What a state does past the end of its clip. The numbers are the ones content uses.
enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

// One animated value of the object or of a descendant (`path` from the animated object, "" for the
// object itself): its local position, rotation (Euler degrees) or scale, a float property of one
// of its components, or its active flag.
struct AnimationTrack {
    enum class Kind { Position, Rotation, Scale, Float, Active };
    Kind kind = Kind::Position;
    std::string path;
    std::string component;              // type name, for Float
    std::string property;               // property name, for Float
    std::vector<AnimationCurve> curves; // x, y, z for vectors; one for Float and Active
};

// Calls an operation by name on the animated object's components when the clip passes `time`.
struct AnimationEvent {
    float time = 0;
    std::string function;
    Value argument;
};

// A keyframed clip: tracks, events, length and how it wraps. Authored in content as JSON:
//   {"name": "Open", "wrapMode": "Once", "length": 1,
//    "tracks": [{"path": "Hinge", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
//               {"component": "Light", "property": "intensity", "keys": [[0, 0], [1, 2]]},
//               {"property": "active", "keys": [[0, true], [1, false]]}],
//    "events": [{"time": 1, "function": "Opened"}]}
// Track properties: "position", "rotation", "scale", "active", or a component's float property.
// "interpolation": "linear" (default) or "step"; active tracks always step.
class AnimationClip {
public:
    std::string path; // content path, empty for clips built in code or inline
    std::string name;
    float length = 0;
    WrapMode wrapMode = WrapMode::Default;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events; // in time order

    // Builds a clip from its JSON; problems are reported through `ctx` and the clip keeps what was
    // good. Null only when the value is not a clip at all.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, ReadContext& ctx);
    // Loads a content file, once per path.
    static std::shared_ptr<AnimationClip> Load(const std::string& path, ReadContext& ctx);

    // Building in code.
    AnimationTrack& AddTrack(AnimationTrack::Kind kind, std::string path = {});
    AnimationTrack& AddFloatTrack(std::string component, std::string property, std::string path = {});
    void AddEvent(float time, std::string function, Value argument = {});
    // Length from the last key or event, when not given.
    void RecalculateLength();
};

// Clip fields in content: a content path, or the clip's JSON inline.
template <class F, class Enable>
struct FieldCodec;
template <>
struct FieldCodec<std::shared_ptr<AnimationClip>, void> {
    static bool Read(const nlohmann::json& j, std::shared_ptr<AnimationClip>& out, ReadContext& ctx);
    static nlohmann::json Write(const std::shared_ptr<AnimationClip>& clip);
};

} // namespace engine
