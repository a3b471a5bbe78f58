/*
 * Plays an animator controller's state machines on one object. Name-based setters write into a
 * float array, and each Advance tests transitions against it, moves every running layer's clock,
 * hands weighted clips to the mixer, applies the pose once and then calls the IK callbacks.
 * Runtime values and layers are parallel to the controller's own lists, so an index found in one
 * is used in the other; Build makes them match, and comparing built_ with the controller pointer
 * shows when a new controller was assigned. Name lookups, Play, CrossFade and Advance make that
 * check before they index.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"

#include <algorithm>
#include <cmath>

namespace engine {

CONVOY_REGISTER(Animator)

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller);
    t.Field("speed", &Animator::speed);
    t.Field("updateMode", &Animator::updateMode);
    t.Operation("SetTrigger", &Animator::SetTriggerByName);
    t.Operation("ResetTrigger", &Animator::ResetTriggerByName);
    t.Operation("Play", &Animator::PlayByName);
}

namespace {
const char* ParameterTypeName(AnimatorParameterType t) {
    switch (t) {
    case AnimatorParameterType::Float:
        return "float";
    case AnimatorParameterType::Int:
        return "int";
    case AnimatorParameterType::Bool:
        return "bool";
    case AnimatorParameterType::Trigger:
        return "trigger";
    }
    return "?";
}
} // namespace

// Starts the runtime state over from the controller: parameter values return to their defaults,
// layers to their default states, and layer weights to those of the asset. Clip bindings are
// dropped too, since they are stored by state index. IK goals and look-at values are left as they
// were.
void Animator::Build() {
    built_ = controller.get();
    values_.clear();
    layers_.clear();
    if (!controller) return;
    for (const auto& p : controller->parameters)
        values_.push_back(p.defaultValue);
    for (const auto& l : controller->layers) {
        LayerRun run;
        // A layer without states gets -1, which Advance skips. Otherwise the index is forced into
        // range: a defaultState of 5 with 3 states starts in state 2.
        run.current =
            l.states.empty() ? -1 : std::clamp(l.defaultState, 0, static_cast<int>(l.states.size()) - 1);
        run.weight = l.weight;
        run.bindings.resize(l.states.size());
        layers_.push_back(std::move(run));
    }
}

void Animator::Awake() { Build(); }

void Animator::OnEnable() {
    // Each time it turns on it starts over in the default states, with default parameters.
    Build();
    AnimationSystem::Get().Register(this);
}

void Animator::OnDisable() {
    // Find can return null, in which case there is no list to leave. Get is used only when
    // registering.
    if (AnimationSystem* s = AnimationSystem::Find()) s->Unregister(this);
}

void Animator::OnDestroy() {
    if (AnimationSystem* s = AnimationSystem::Find()) s->Unregister(this);
}

// Turns a name into an index into values_, or -1 when the name is unknown or has another type. The
// rebuild comes first so that a value set right after a new controller is assigned lands in the
// new array and is not wiped by the next Advance. A Bool request also accepts a Trigger, so
// GetBool can tell whether a trigger is still set; SetTrigger on a Bool is refused.
int Animator::Param(std::string_view name, AnimatorParameterType type) const {
    if (built_ != controller.get()) const_cast<Animator*>(this)->Build();
    int i = controller ? controller->FindParameter(name) : -1;
    bool ok =
        i >= 0 && (controller->parameters[static_cast<size_t>(i)].type == type ||
                   (type == AnimatorParameterType::Bool &&
                    controller->parameters[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger));
    if (!ok) {
        // The set is keyed by name alone and outlives rebuilds, so a name warns once per animator,
        // even if it later fails for another type.
        if (reported_.emplace(std::string(name)).second)
            Log::Warning("Animator on '", gameObject().Path(), "': no ", ParameterTypeName(type),
                         " parameter '", name, "'");
        return -1;
    }
    return i;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Param(name, AnimatorParameterType::Float); i >= 0) values_[static_cast<size_t>(i)] = value;
}
float Animator::GetFloat(std::string_view name) const {
    int i = Param(name, AnimatorParameterType::Float);
    return i >= 0 ? values_[static_cast<size_t>(i)] : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    // Integers share the float array, so they are exact only up to 16777216 in size; 16777217
    // would be stored as 16777216.
    if (int i = Param(name, AnimatorParameterType::Int); i >= 0)
        values_[static_cast<size_t>(i)] = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
    int i = Param(name, AnimatorParameterType::Int);
    // Rounds to the nearest whole number, so a default of 2.6 on an Int parameter reads as 3,
    // while conditions compare the stored 2.6.
    return i >= 0 ? static_cast<int>(std::lround(values_[static_cast<size_t>(i)])) : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Param(name, AnimatorParameterType::Bool); i >= 0)
        values_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Param(name, AnimatorParameterType::Bool);
    return i >= 0 && values_[static_cast<size_t>(i)] != 0.0f;
}
void Animator::SetTrigger(std::string_view name) {
    if (int i = Param(name, AnimatorParameterType::Trigger); i >= 0) values_[static_cast<size_t>(i)] = 1.0f;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Param(name, AnimatorParameterType::Trigger); i >= 0) values_[static_cast<size_t>(i)] = 0.0f;
}
// Ignores the type and logs nothing, so it can probe for a parameter without using up its one
// warning.
bool Animator::HasParameter(std::string_view name) const {
    return controller && controller->FindParameter(name) >= 0;
}

float Animator::StateLength(const AnimatorState& s) const { return s.clip ? s.clip->length : 0.0f; }

// The state's own loop setting wins over the clip's wrap mode. Without either, the state does not
// loop.
bool Animator::Loops(const AnimatorState& s) const {
    if (s.loop) return *s.loop;
    return s.clip && s.clip->wrapMode == WrapMode::Loop;
}

// The parameter multiplies the fixed speed: speed 2 with a parameter at 0.5 gives 1. A negative
// result runs the state's time backwards.
float Animator::StateSpeed(const AnimatorState& s) const {
    float v = s.speed;
    if (s.speedParameter >= 0 && static_cast<size_t>(s.speedParameter) < values_.size())
        v *= values_[static_cast<size_t>(s.speedParameter)];
    return v;
}

// Layer clocks are not wrapped as they run; the time is folded into the clip only here. At 5
// seconds into a 2 second clip, a looping state samples 1 and any other samples its end, 2.
float Animator::SampleTime(const AnimatorState& s, float time) const {
    float len = StateLength(s);
    return Loops(s) ? Mathf::Repeat(time, len) : Mathf::Clamp(time, 0.0f, len);
}

// All conditions must hold, and the exit time as well if there is one. run.current must be a valid
// state and values_ must match the controller, because neither index is checked here.
bool Animator::Passes(const AnimatorTransition& t, const LayerRun& run, const AnimatorLayer& layer) const {
    for (const AnimatorCondition& c : t.conditions) {
        float v = values_[static_cast<size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
        case AnimatorConditionMode::If:
            ok = v != 0.0f;
            break;
        case AnimatorConditionMode::IfNot:
            ok = v == 0.0f;
            break;
        case AnimatorConditionMode::Greater:
            ok = v > c.threshold;
            break;
        case AnimatorConditionMode::Less:
            ok = v < c.threshold;
            break;
        case AnimatorConditionMode::Equals:
            ok = v == c.threshold;
            break;
        case AnimatorConditionMode::NotEqual:
            ok = v != c.threshold;
            break;
        }
        if (!ok) return false;
    }
    if (t.hasExitTime) {
        float len = StateLength(layer.states[static_cast<size_t>(run.current)]);
        // Exit time is counted in lengths of the current state, whole loops included: with a 2
        // second clip, 1.5 passes from 3 seconds on and keeps passing afterwards. A state without
        // length counts as 1, so an exit time of up to 1 passes at once.
        float normalized = len > 0.0f ? run.time / len : 1.0f;
        if (normalized < t.exitTime) return false;
    }
    return true;
}

// Either jumps to the target or sets up a fade that Advance carries out. A fade already under way
// is replaced: the current state stays the source and the blend restarts from zero.
void Animator::Begin(LayerRun& run, const AnimatorLayer& layer, const AnimatorTransition& t) {
    // Taking a transition uses up the triggers it tested.
    for (const AnimatorCondition& c : t.conditions)
        if (controller->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
            values_[static_cast<size_t>(c.parameter)] = 0.0f;
    // The offset is a fraction of the target's length, so 0.25 into a 2 second clip starts at 0.5
    // seconds.
    float start = t.offset * StateLength(layer.states[static_cast<size_t>(t.to)]);
    if (t.duration <= 0.0f) {
        run.current = t.to;
        run.time = start;
        run.next = -1;
        return;
    }
    run.next = t.to;
    run.nextTime = start;
    run.elapsed = 0.0f;
    run.duration = t.duration;
}

// Finds the layer that has the state and writes the state's index to the out parameter. A negative
// layer searches all of them in order and the first match wins; a layer number out of range
// matches nothing. Unlike a bad parameter name, a bad state name warns on every call. Callers
// index layers_ with the result, so they rebuild first.
int Animator::ResolveLayer(std::string_view stateName, int layer, int& state) const {
    if (!controller) return -1;
    for (int l = 0; l < static_cast<int>(controller->layers.size()); ++l) {
        if (layer >= 0 && l != layer) continue;
        state = controller->layers[static_cast<size_t>(l)].FindState(stateName);
        if (state >= 0) return l;
    }
    Log::Warning("Animator on '", gameObject().Path(), "': no state '", stateName, "'");
    return -1;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (built_ != controller.get()) Build();
    int state = -1;
    int l = ResolveLayer(stateName, layer, state);
    if (l < 0) return;
    LayerRun& run = layers_[static_cast<size_t>(l)];
    // Restarts the state even if it is already the current one. Clearing next below ends any fade,
    // and the next Advance may already leave the new state if a transition passes.
    run.current = state;
    run.time = normalizedTime *
               StateLength(controller->layers[static_cast<size_t>(l)].states[static_cast<size_t>(state)]);
    run.next = -1;
}

void Animator::CrossFade(std::string_view stateName, float seconds, int layer) {
    if (built_ != controller.get()) Build();
    int state = -1;
    int l = ResolveLayer(stateName, layer, state);
    if (l < 0) return;
    // A transition made on the spot, with no conditions, so Begin uses up no trigger. With zero
    // seconds it becomes an immediate jump.
    AnimatorTransition t;
    t.to = state;
    t.duration = seconds;
    Begin(layers_[static_cast<size_t>(l)], controller->layers[static_cast<size_t>(l)], t);
}

AnimatorStateInfo Animator::Info(const AnimatorLayer& layer, int state, float time) const {
    AnimatorStateInfo info;
    // Outside a transition next is -1, which ends here and gives the info with an empty name.
    if (state < 0 || state >= static_cast<int>(layer.states.size())) return info;
    const AnimatorState& s = layer.states[static_cast<size_t>(state)];
    info.name = s.name;
    info.length = StateLength(s);
    info.normalizedTime = info.length > 0.0f ? time / info.length : 0.0f;
    info.speed = StateSpeed(s);
    info.loop = Loops(s);
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const LayerRun& run = layers_[static_cast<size_t>(layer)];
    return Info(controller->layers[static_cast<size_t>(layer)], run.current, run.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const LayerRun& run = layers_[static_cast<size_t>(layer)];
    return Info(controller->layers[static_cast<size_t>(layer)], run.next, run.nextTime);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layers_.size()) &&
           layers_[static_cast<size_t>(layer)].next >= 0;
}

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

// The base layer answers 1 whatever weight the asset gives it, as Advance does when mixing. A
// layer that does not exist weighs 0.
float Animator::GetLayerWeight(int layer) const {
    if (layer == 0) return 1.0f;
    return layer > 0 && layer < static_cast<int>(layers_.size()) ? layers_[static_cast<size_t>(layer)].weight
                                                                 : 0.0f;
}

// Calls for layer 0 or a missing layer are ignored. The weight lasts until the next Build, and so
// is lost when the component is turned on again.
void Animator::SetLayerWeight(int layer, float weight) {
    if (layer > 0 && layer < static_cast<int>(layers_.size()))
        layers_[static_cast<size_t>(layer)].weight = Mathf::Clamp01(weight);
}

// Goals are indexed by the enum's value, so goals_ must have an entry for each one. They keep
// their values from frame to frame until set again; weights are clamped to 0..1.
void Animator::SetIKPosition(AvatarIKGoal g, Vector3 p) { goals_[static_cast<size_t>(g)].position = p; }
void Animator::SetIKRotation(AvatarIKGoal g, Quaternion q) { goals_[static_cast<size_t>(g)].rotation = q; }
void Animator::SetIKPositionWeight(AvatarIKGoal g, float w) {
    goals_[static_cast<size_t>(g)].positionWeight = Mathf::Clamp01(w);
}
void Animator::SetIKRotationWeight(AvatarIKGoal g, float w) {
    goals_[static_cast<size_t>(g)].rotationWeight = Mathf::Clamp01(w);
}
Vector3 Animator::GetIKPosition(AvatarIKGoal g) const { return goals_[static_cast<size_t>(g)].position; }
Quaternion Animator::GetIKRotation(AvatarIKGoal g) const { return goals_[static_cast<size_t>(g)].rotation; }
float Animator::GetIKPositionWeight(AvatarIKGoal g) const {
    return goals_[static_cast<size_t>(g)].positionWeight;
}
float Animator::GetIKRotationWeight(AvatarIKGoal g) const {
    return goals_[static_cast<size_t>(g)].rotationWeight;
}
void Animator::SetLookAtPosition(Vector3 p) { lookAt_ = p; }
void Animator::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
    // The order matters: lookAtWeight() reads the first entry as the overall weight.
    lookAtWeights_ = {Mathf::Clamp01(weight), Mathf::Clamp01(body), Mathf::Clamp01(head),
                      Mathf::Clamp01(eyes), Mathf::Clamp01(clamp)};
}

void Animator::Advance(float dt) {
    if (built_ != controller.get()) Build();
    if (!controller) return;
    // The animator's speed scales fades as well as clips: at speed 2 a 0.3 second fade takes 0.15
    // seconds, and at 0 it stands still. State speeds affect only the clip times.
    dt *= speed;
    for (size_t l = 0; l < layers_.size() && l < controller->layers.size(); ++l) {
        const AnimatorLayer& layer = controller->layers[l];
        LayerRun& run = layers_[l];
        if (run.current < 0) continue;
        // Transitions are tested only while no fade is running, and at most one is taken per layer
        // and call. A trigger set during a fade therefore stays set and is tested once the fade is
        // over.
        if (run.next < 0) {
            // Transitions from any state are tried first, then those of the current state, in order.
            const AnimatorTransition* taken = nullptr;
            // Without the self check, a condition that stays true would restart its own target
            // state again and again.
            for (const auto& t : layer.transitions)
                if (t.from < 0 && (t.to != run.current || t.canTransitionToSelf) && Passes(t, run, layer)) {
                    taken = &t;
                    break;
                }
            if (!taken)
                for (const auto& t : layer.transitions)
                    if (t.from == run.current && Passes(t, run, layer)) {
                        taken = &t;
                        break;
                    }
            if (taken) Begin(run, layer, *taken);
        }
        run.time += dt * StateSpeed(layer.states[static_cast<size_t>(run.current)]);
        if (run.next >= 0) {
            run.nextTime += dt * StateSpeed(layer.states[static_cast<size_t>(run.next)]);
            run.elapsed += dt;
            // The target has been running throughout the fade, so its clock is carried over and
            // the motion goes on without a jump.
            if (run.elapsed >= run.duration) {
                run.current = run.next;
                run.time = run.nextTime;
                run.next = -1;
            }
        }
        float weight = l == 0 ? 1.0f : run.weight;
        // At 0.1 seconds into a 0.4 second fade the blend is 0.25. On a layer of weight 0.5 the
        // current state then gets 0.375 and the next one 0.125.
        float blend =
            run.next >= 0 && run.duration > 0.0f ? Mathf::Clamp01(run.elapsed / run.duration) : 0.0f;
        auto add = [&](int state, float time, float w) {
            const AnimatorState& s = layer.states[static_cast<size_t>(state)];
            if (!s.clip || w <= 0.0f) return;
            ClipBinding& b = run.bindings[static_cast<size_t>(state)];
            // Each state keeps its binding between frames and binds again only when the clip or
            // the object no longer matches.
            if (!b.BoundTo(*s.clip, gameObject())) b.Bind(*s.clip, gameObject());
            mixer_.Add(*s.clip, b, SampleTime(s, time), w, static_cast<int>(l));
        };
        add(run.current, run.time, weight * (1.0f - blend));
        if (run.next >= 0) add(run.next, run.nextTime, weight * blend);
    }
    // The object can be destroyed or deactivated while the steps below run, so self and the active
    // state are checked again before going on.
    Ref<Animator> self(this);
    mixer_.Apply();
    if (!self || !gameObject().activeInHierarchy()) return;

    for (size_t l = 0; l < controller->layers.size(); ++l) {
        if (!controller->layers[l].ikPass) continue;
        // Makes inIKPass() true for the length of this layer's callbacks.
        ikLayer_ = static_cast<int>(l);
        const auto& components = gameObject().components();
        // Loops by index and reads the size again each time, since a callback may add components
        // while the loop runs.
        for (size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (c && !c->IsDestroyed() && (c->GetType().hooks & HookOnAnimatorIK) && c->IsActiveAndEnabled())
                c->OnAnimatorIK(static_cast<int>(l));
            if (!self || !gameObject().activeInHierarchy()) break;
        }
        ikLayer_ = -1;
        if (!self || !gameObject().activeInHierarchy()) return;
    }
}

} // namespace engine
