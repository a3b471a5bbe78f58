/*
 * Builds animator controllers from JSON and turns the names in it into indices, so that playback
 * needs no name lookups for its transitions. Reading goes in the order the names depend on:
 * parameters first, then for each layer its states, its default state and its transitions with
 * their conditions. Problems are reported to the read context along with the field path, and
 * reading goes on past a bad entry, so one load can list several errors and still return a partial
 * controller. The field codec at the end accepts a path or an inline object.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/JsonAssetFile.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/Fields.h"

namespace engine {

// Exact, case-sensitive match; the first state with the name wins, and -1 means none.
int AnimatorLayer::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// The index returned is what conditions and states store, and it also selects the animator's
// runtime value. Reordering the parameters after loading would make those references point at
// others.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

// A missing key leaves the target at the value it already had, which is how defaults work
// throughout this reader. The scope adds the key to the path of any error reported while it is
// read.
template <class F>
void Optional(const Json& obj, const char* key, F& out, ReadContext& ctx) {
    if (!obj.contains(key)) return;
    FieldScope f(ctx, key);
    FieldCodec<F>::Read(obj[key], out, ctx);
}

bool RequireObject(const Json& j, const char* what, ReadContext& ctx) {
    if (j.is_object()) return true;
    ctx.Error(std::string("expected ") + what + ", got " + Describe(j));
    return false;
}

// All types keep their default as one float: true becomes 1 and an Int 3 becomes 3.0. An unknown
// type is reported, but the parameter is still added so that later references to its name resolve.
void ReadParameter(const Json& j, AnimatorController& c, ReadContext& ctx) {
    if (!RequireObject(j, "a parameter", ctx)) return;
    AnimatorParameter p;
    Optional(j, "name", p.name, ctx);
    std::string type = "Float";
    Optional(j, "type", type, ctx);
    if (type == "Float")
        p.type = AnimatorParameterType::Float;
    else if (type == "Int")
        p.type = AnimatorParameterType::Int;
    else if (type == "Bool")
        p.type = AnimatorParameterType::Bool;
    else if (type == "Trigger")
        p.type = AnimatorParameterType::Trigger;
    else
        ctx.Error("parameter type is Float, Int, Bool or Trigger; got \"" + type + "\"");
    if (j.contains("default")) {
        const Json& d = j["default"];
        if (d.is_boolean())
            p.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
        else if (d.is_number())
            p.defaultValue = d.get<float>();
        else
            ctx.Error("a default is a number or true/false, got " + Describe(d));
    }
    if (p.name.empty()) {
        ctx.Error("a parameter needs a name");
        return;
    }
    // A duplicate is reported and still appended, but lookups by name keep finding the first one.
    if (c.FindParameter(p.name) >= 0) ctx.Error("parameter '" + p.name + "' is defined twice");
    c.parameters.push_back(std::move(p));
}

// Adds the condition only if its parameter, its mode and the pairing of the two are valid;
// otherwise it reports the problem and leaves the transition unchanged.
void ReadCondition(const Json& j, const AnimatorController& c, AnimatorTransition& t, ReadContext& ctx) {
    if (!RequireObject(j, "a condition", ctx)) return;
    AnimatorCondition cond;
    std::string param, mode = "If";
    Optional(j, "parameter", param, ctx);
    Optional(j, "mode", mode, ctx);
    Optional(j, "threshold", cond.threshold, ctx);
    cond.parameter = c.FindParameter(param);
    if (cond.parameter < 0) {
        ctx.Error("no parameter '" + param + "'");
        return;
    }
    static const std::pair<const char*, AnimatorConditionMode> modes[] = {
        {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
        {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
        {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};
    bool known = false;
    for (const auto& [n, m] : modes)
        if (mode == n) {
            cond.mode = m;
            known = true;
        }
    if (!known) {
        ctx.Error("condition mode is If, IfNot, Greater, Less, Equals or NotEqual; got \"" + mode + "\"");
        return;
    }
    AnimatorParameterType type = c.parameters[static_cast<size_t>(cond.parameter)].type;
    bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
    bool test = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
    // Bool and Trigger accept only If and IfNot; Float and Int accept only the comparisons. Since
    // the mode defaults to If, a condition on a number has to name its mode.
    if (flag != test) {
        ctx.Error("mode '" + mode + "' does not apply to parameter '" + param + "'");
        return;
    }
    t.conditions.push_back(cond);
}

// States must be read before the default state and the transitions, because both are looked up
// among the states already added. The indices count the states that were kept: if the first of
// three entries has no name, the second becomes state 0.
void ReadLayer(const Json& j, AnimatorController& c, ReadContext& ctx) {
    if (!RequireObject(j, "a layer", ctx)) return;
    AnimatorLayer layer;
    Optional(j, "name", layer.name, ctx);
    Optional(j, "weight", layer.weight, ctx);
    Optional(j, "ikPass", layer.ikPass, ctx);
    if (j.contains("states") && j["states"].is_array()) {
        FieldScope f(ctx, "states");
        const Json& states = j["states"];
        for (size_t i = 0; i < states.size(); ++i) {
            FieldScope e(ctx, "[" + std::to_string(i) + "]");
            const Json& s = states[i];
            if (!RequireObject(s, "a state", ctx)) continue;
            AnimatorState st;
            Optional(s, "name", st.name, ctx);
            Optional(s, "clip", st.clip, ctx);
            Optional(s, "speed", st.speed, ctx);
            if (s.contains("loop")) {
                bool loop = false;
                FieldScope lf(ctx, "loop");
                // Stays unset when the key is missing or unreadable, which leaves the choice to
                // the clip's wrap mode. A plain false would instead switch looping off.
                if (FieldCodec<bool>::Read(s["loop"], loop, ctx)) st.loop = loop;
            }
            std::string speedParam;
            Optional(s, "speedParameter", speedParam, ctx);
            if (!speedParam.empty()) {
                st.speedParameter = c.FindParameter(speedParam);
                if (st.speedParameter < 0 || c.parameters[static_cast<size_t>(st.speedParameter)].type !=
                                                 AnimatorParameterType::Float) {
                    ctx.Error("speedParameter '" + speedParam + "' is not a float parameter");
                    // Back to no parameter, so the state plays at its fixed speed.
                    st.speedParameter = -1;
                }
            }
            if (st.name.empty()) {
                ctx.Error("a state needs a name");
                continue;
            }
            if (layer.FindState(st.name) >= 0) ctx.Error("state '" + st.name + "' is defined twice");
            layer.states.push_back(std::move(st));
        }
    } else {
        ctx.Error("a layer needs a list of states");
    }
    std::string defaultState;
    Optional(j, "defaultState", defaultState, ctx);
    if (!defaultState.empty()) {
        layer.defaultState = layer.FindState(defaultState);
        if (layer.defaultState < 0) {
            ctx.Error("no state '" + defaultState + "' to start in");
            // The failed lookup left -1; the layer starts in its first state instead.
            layer.defaultState = 0;
        }
    }
    if (j.contains("transitions") && j["transitions"].is_array()) {
        FieldScope f(ctx, "transitions");
        const Json& transitions = j["transitions"];
        for (size_t i = 0; i < transitions.size(); ++i) {
            FieldScope e(ctx, "[" + std::to_string(i) + "]");
            const Json& tj = transitions[i];
            if (!RequireObject(tj, "a transition", ctx)) continue;
            AnimatorTransition t;
            std::string from = "Any", to;
            Optional(tj, "from", from, ctx);
            Optional(tj, "to", to, ctx);
            // -1 stands for any state, also when "from" is left out. "Any" is therefore reserved:
            // a state of that name cannot be given as a source.
            t.from = from == "Any" ? -1 : layer.FindState(from);
            t.to = layer.FindState(to);
            // An unresolved source must be told apart from "Any", since both are -1. Dropping the
            // transition keeps every stored target a valid state index, which playback uses
            // unchecked. If both names are wrong, the message gives the target.
            if ((from != "Any" && t.from < 0) || t.to < 0) {
                ctx.Error("a transition joins two states of the layer; no state '" + (t.to < 0 ? to : from) +
                          "'");
                continue;
            }
            Optional(tj, "hasExitTime", t.hasExitTime, ctx);
            // Giving an exit time is enough to turn it on, even next to a hasExitTime of false.
            if (tj.contains("exitTime")) t.hasExitTime = true;
            Optional(tj, "exitTime", t.exitTime, ctx);
            Optional(tj, "duration", t.duration, ctx);
            Optional(tj, "offset", t.offset, ctx);
            Optional(tj, "canTransitionToSelf", t.canTransitionToSelf, ctx);
            if (tj.contains("conditions") && tj["conditions"].is_array()) {
                FieldScope cf(ctx, "conditions");
                for (size_t k = 0; k < tj["conditions"].size(); ++k) {
                    FieldScope ce(ctx, "[" + std::to_string(k) + "]");
                    ReadCondition(tj["conditions"][k], c, t, ctx);
                }
            }
            // Nothing to wait for would leave at once, every frame: it leaves at its exit time.
            if (t.conditions.empty()) t.hasExitTime = true;
            // File order is kept and acts as priority: playback takes the first transition that
            // passes, after trying those from any state.
            layer.transitions.push_back(std::move(t));
        }
    }
    // The layer is added even when some of its content was reported. The first one added becomes
    // the base layer, which always plays at full weight.
    c.layers.push_back(std::move(layer));
}

} // namespace

// Returns null only when the JSON is not an object. Other problems are found in the context, so a
// returned controller does not by itself mean that the read had no errors.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, ReadContext& ctx) {
    if (!RequireObject(j, "an animator controller", ctx)) return nullptr;
    auto c = std::make_shared<AnimatorController>();
    for (const auto& [key, value] : j.items())
        if (key != "parameters" && key != "layers" && key != "name") {
            // Reports misspelled keys, which would otherwise be passed over as absent. Only the
            // top level is checked this way.
            FieldScope f(ctx, key);
            ctx.Error("unknown controller field");
        }
    if (j.contains("parameters") && j["parameters"].is_array()) {
        FieldScope f(ctx, "parameters");
        for (size_t i = 0; i < j["parameters"].size(); ++i) {
            FieldScope e(ctx, "[" + std::to_string(i) + "]");
            // Parameters come before layers because speed parameters and conditions are looked up
            // among them while the layers are read.
            ReadParameter(j["parameters"][i], *c, ctx);
        }
    }
    if (!j.contains("layers") || !j["layers"].is_array()) {
        ctx.Error("an animator controller needs a list of layers");
        return c;
    }
    FieldScope f(ctx, "layers");
    for (size_t i = 0; i < j["layers"].size(); ++i) {
        FieldScope e(ctx, "[" + std::to_string(i) + "]");
        ReadLayer(j["layers"][i], *c, ctx);
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& path, ReadContext& ctx) {
    return LoadJsonAsset<AnimatorController>(
        {"controller", "controllers", "animator:"}, path, ctx,
        [&](const Json& doc, ReadContext& c) -> std::shared_ptr<AnimatorController> {
            auto controller = FromJson(doc, c);
            // The path is remembered so that Write can store the reference instead of the content.
            // Inline controllers keep an empty path.
            if (controller) controller->path = path;
            return controller;
        });
}

// An explicit null clears the reference and counts as success. On failure the caller's current
// controller stays in place, because out is assigned only at the end.
bool FieldCodec<std::shared_ptr<AnimatorController>, void>::Read(const Json& j,
                                                                 std::shared_ptr<AnimatorController>& out,
                                                                 ReadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    std::shared_ptr<AnimatorController> c;
    if (j.is_string())
        c = AnimatorController::Load(j.get<std::string>(), ctx);
    else if (j.is_object())
        c = AnimatorController::FromJson(j, ctx);
    else
        ctx.Error("expected a controller path or a controller, got " + Describe(j));
    if (!c) return false;
    out = std::move(c);
    return true;
}

// A controller loaded from a file is written as its path and a missing one as null, and Read takes
// both forms back.
Json FieldCodec<std::shared_ptr<AnimatorController>, void>::Write(
    const std::shared_ptr<AnimatorController>& c) {
    if (!c) return nullptr;
    return c->path.empty() ? Json::object() : Json(c->path);
}

} // namespace engine
