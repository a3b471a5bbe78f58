/*
 * Plays clips on an object, with one state per clip that holds its time, weight and fade. Play,
 * CrossFade and Blend only change those states; Advance then moves time and fades on, mixes the
 * weighted states into one pose, applies it, stops the finished ones and sends the clip events
 * passed on the way. That order matters, because applying a pose or handling an event can switch
 * off or destroy the object. Enabling registers the component with AnimationSystem, and disabling
 * stops every state.
 */
#include "engine/anim/Animation.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"

#include <algorithm>
#include <cmath>

namespace engine {

CONVOY_REGISTER(Animation)

void Animation::Reflect(TypeBuilder<Animation>& t) {
    t.Field("clip", &Animation::clip);
    t.Field("clips", &Animation::clips);
    t.Field("playAutomatically", &Animation::playAutomatically);
    t.Field("wrapMode", &Animation::wrapMode);
    t.Field("unscaledTime", &Animation::unscaledTime);
    // Play and Stop have overloads, so the casts pick the one without arguments.
    t.Operation("Play", static_cast<bool (Animation::*)()>(&Animation::Play));
    t.Operation("Play", &Animation::PlayByName);
    t.Operation("CrossFade", &Animation::CrossFadeByName);
    t.Operation("Stop", static_cast<void (Animation::*)()>(&Animation::Stop));
    t.Operation("Stop", &Animation::StopByName);
    t.Operation("Rewind", static_cast<void (Animation::*)()>(&Animation::Rewind));
}

namespace {

// State time runs on unwrapped and is folded only here. For a clip of 2 s at time 3.5, Loop
// samples 1.5, PingPong 0.5 and the other modes hold the end at 2.
float SampleTime(const AnimationState& s) {
    float len = s.length();
    switch (s.EffectiveWrapMode()) {
    case WrapMode::Loop:
        return Mathf::Repeat(s.time, len);
    case WrapMode::PingPong:
        return Mathf::PingPong(s.time, len);
    default:
        return Mathf::Clamp(s.time, 0.0f, len);
    }
}

// Events between two times of one state's advance, in the order it passed them.
void CollectEvents(const AnimationState& s, float from, float to, bool includeStart,
                   std::vector<const AnimationEvent*>& out) {
    const AnimationClip* clip = s.clip();
    if (!clip || clip->events.empty() || (from == to && !includeStart)) return;
    float len = clip->length;
    WrapMode wrap = s.EffectiveWrapMode();
    // The start is left out and the end included, so an event on the border of two steps fires
    // once: at 1.0 it belongs to the step 0.5 to 1.0, not to 1.0 to 1.5. A fresh state includes
    // its start, or an event at time 0 would be lost.
    auto passed = [&](float t) {
        if (to >= from) return (includeStart ? t >= from : t > from) && t <= to;
        return (includeStart ? t <= from : t < from) && t >= to;
    };
    if (wrap == WrapMode::Loop && len > 0.0f) {
        // Unwrapped: every cycle the advance crossed, bounded so a huge step cannot spin.
        float lo = std::min(from, to), hi = std::max(from, to);
        // With a length of 2, a step from 3.5 to 4.5 covers cycles 1 and 2; an event at 0.25 falls
        // at 2.25 and 4.25, and only the second is passed.
        long first = static_cast<long>(std::floor(lo / len)), last = static_cast<long>(std::floor(hi / len));
        last = std::min(last, first + 64);
        std::vector<std::pair<float, const AnimationEvent*>> hits;
        for (long k = first; k <= last; ++k)
            for (const AnimationEvent& e : clip->events)
                if (float t = static_cast<float>(k) * len + e.time; passed(t)) hits.emplace_back(t, &e);
        // Sorted in the direction of play; events at the same moment keep the clip's order.
        std::stable_sort(hits.begin(), hits.end(), [&](const auto& a, const auto& b) {
            return to >= from ? a.first < b.first : a.first > b.first;
        });
        for (const auto& h : hits)
            out.push_back(h.second);
        return;
    }
    // The lambda holds from and to by reference, so it tests the clamped values. Once both are at
    // the end of the clip, nothing more is passed.
    from = Mathf::Clamp(from, 0.0f, len);
    to = Mathf::Clamp(to, 0.0f, len);
    if (to >= from) {
        for (const AnimationEvent& e : clip->events)
            if (passed(e.time)) out.push_back(&e);
    } else {
        // Playing backward walks the list in reverse, which gives the right order as long as the
        // clip keeps its events sorted by time.
        for (auto it = clip->events.rbegin(); it != clip->events.rend(); ++it)
            if (passed(it->time)) out.push_back(&*it);
    }
}

} // namespace

// The main clip goes in first, because Play() takes the front state when that clip has no name. It
// is skipped in the list, where an unnamed clip would otherwise get a second state.
void Animation::EnsureStates() {
    if (statesBuilt_) return;
    statesBuilt_ = true;
    if (clip) AddClip(clip);
    for (const auto& c : clips)
        if (c && c != clip) AddClip(c);
}

void Animation::Awake() { EnsureStates(); }

// An existing name gets the new clip in the same state, so its time, weight and pointers to it
// remain; Mix rebinds it when next used. An unnamed clip is called after the number of states,
// such as "clip 0".
void Animation::AddClip(std::shared_ptr<AnimationClip> newClip, std::string name) {
    if (!newClip) return;
    if (name.empty()) name = newClip->name.empty() ? "clip " + std::to_string(states_.size()) : newClip->name;
    statesBuilt_ = true;
    for (auto& s : states_)
        if (s->name_ == name) {
            s->clip_ = std::move(newClip);
            return;
        }
    // Allocated singly, so pointers from GetState survive growth of the list, though not
    // RemoveClip of that name.
    auto s = std::make_unique<AnimationState>();
    s->name_ = std::move(name);
    s->clip_ = std::move(newClip);
    s->owner_ = this;
    states_.push_back(std::move(s));
}

void Animation::RemoveClip(const std::string& name) {
    std::erase_if(states_, [&](const auto& s) { return s->name_ == name; });
}

AnimationState* Animation::GetState(const std::string& name) {
    EnsureStates();
    for (auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

AnimationClip* Animation::GetClip(const std::string& name) {
    AnimationState* s = GetState(name);
    return s ? s->clip() : nullptr;
}

// A state already running keeps its time, so calling Play again does not restart it. Only a newly
// enabled one is marked fresh, which lets Advance include an event at its very start.
void Animation::StartState(AnimationState& s) {
    if (!s.enabled_) {
        s.enabled_ = true;
        s.fresh_ = true;
    }
    // Played backward from the start it runs from the end, so a closing door is seen to close.
    if (s.speed < 0.0f && s.time <= 0.0f) s.time = s.length();
}

// Also clears any fade, so a later start does not inherit it. The pose last applied is left on the
// object.
void Animation::StopState(AnimationState& s) {
    s.enabled_ = false;
    s.fresh_ = false;
    s.time = 0.0f;
    s.weight = 0.0f;
    s.fadeRate_ = 0.0f;
    s.fadeTarget_ = 1.0f;
    s.stopWhenFaded_ = false;
}

bool Animation::Play() {
    EnsureStates();
    if (!clip) return false;
    return Play(clip->name.empty() ? states_.front()->name_ : clip->name);
}

bool Animation::Play(const std::string& name, PlayMode mode) {
    AnimationState* s = GetState(name);
    if (!s) {
        Log::Warning("Animation on '", gameObject().Path(), "': no clip named '", name, "'");
        return false;
    }
    // Without StopAll, only states on the same layer give way.
    for (auto& other : states_)
        if (other.get() != s && other->enabled_ && (mode == PlayMode::StopAll || other->layer == s->layer))
            StopState(*other);
    StartState(*s);
    // Full weight at once, cancelling a fade that may have been about to stop this state.
    s->weight = 1.0f;
    s->fadeRate_ = 0.0f;
    s->fadeTarget_ = 1.0f;
    s->stopWhenFaded_ = false;
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength, PlayMode mode) {
    AnimationState* s = GetState(name);
    if (!s) {
        Log::Warning("Animation on '", gameObject().Path(), "': no clip named '", name, "'");
        return;
    }
    // No fade time means a plain switch, and avoids dividing by zero below.
    if (fadeLength <= 0.0f) {
        Play(name, mode);
        return;
    }
    for (auto& other : states_) {
        if (other.get() == s || !other->enabled_ || (mode != PlayMode::StopAll && other->layer != s->layer))
            continue;
        // A weight of 0 would give a fade rate of 0, which Advance takes as no fade, so the state
        // would never be stopped.
        if (other->weight <= 0.0f) {
            StopState(*other);
            continue;
        }
        other->fadeTarget_ = 0.0f;
        // The rate is per second from the present weight: 0.6 over 0.3 s falls by 2 a second and
        // reaches 0 on time.
        other->fadeRate_ = other->weight / fadeLength;
        other->stopWhenFaded_ = true;
    }
    if (!s->enabled_) s->weight = 0.0f;
    StartState(*s);
    s->stopWhenFaded_ = false;
    s->fadeTarget_ = 1.0f;
    // The small minimum keeps the rate above 0 even at full weight, since a positive rate is what
    // marks a running fade for Advance.
    s->fadeRate_ = std::max(std::fabs(1.0f - s->weight), 1e-6f) / fadeLength;
}

// Leaves the other states alone, unlike CrossFade. Negative targets become 0, there is no upper
// limit, and a state faded to 0 stays enabled.
void Animation::Blend(const std::string& name, float targetWeight, float fadeLength) {
    AnimationState* s = GetState(name);
    if (!s) {
        Log::Warning("Animation on '", gameObject().Path(), "': no clip named '", name, "'");
        return;
    }
    if (!s->enabled_) s->weight = 0.0f;
    StartState(*s);
    s->stopWhenFaded_ = false;
    s->fadeTarget_ = std::max(0.0f, targetWeight);
    if (fadeLength <= 0.0f) {
        s->weight = s->fadeTarget_;
        s->fadeRate_ = 0.0f;
    } else {
        s->fadeRate_ = std::max(std::fabs(s->fadeTarget_ - s->weight), 1e-6f) / fadeLength;
    }
}

void Animation::Stop() {
    for (auto& s : states_)
        StopState(*s);
}

void Animation::Stop(const std::string& name) {
    if (AnimationState* s = GetState(name)) StopState(*s);
}

void Animation::Rewind() {
    for (auto& s : states_)
        s->time = 0.0f;
}

void Animation::Rewind(const std::string& name) {
    if (AnimationState* s = GetState(name)) s->time = 0.0f;
}

bool Animation::IsPlaying() const {
    for (const auto& s : states_)
        if (s->enabled_) return true;
    return false;
}

bool Animation::IsPlaying(const std::string& name) const {
    for (const auto& s : states_)
        if (s->name_ == name) return s->enabled_;
    return false;
}

void Animation::Mix(PoseMixer& mixer) {
    for (auto& s : states_) {
        if (!s->enabled_ || s->weight <= 0.0f || !s->clip_) continue;
        // Bound on first use, and again when the clip in the state has been replaced.
        if (!s->binding_.BoundTo(*s->clip_, gameObject())) s->binding_.Bind(*s->clip_, gameObject());
        mixer.Add(*s->clip_, s->binding_, SampleTime(*s), s->weight, s->layer);
    }
}

// Applies the present pose without moving time, ending states or sending events.
void Animation::Sample() {
    Mix(mixer_);
    mixer_.Apply();
}

void Animation::Advance(float dt) {
    EnsureStates();
    std::vector<AnimationState*> finished;
    std::vector<const AnimationEvent*> events;
    for (auto& sp : states_) {
        AnimationState& s = *sp;
        if (!s.enabled_) continue;
        const float from = s.time;
        const bool fresh = s.fresh_;
        s.fresh_ = false;
        s.time += dt * s.speed;
        if (s.fadeRate_ > 0.0f) {
            // MoveTowards stops exactly on the target, so the equality test below is reliable.
            s.weight = Mathf::MoveTowards(s.weight, s.fadeTarget_, s.fadeRate_ * dt);
            if (s.weight == s.fadeTarget_) {
                s.fadeRate_ = 0.0f;
                if (s.stopWhenFaded_ && s.weight <= 0.0f) finished.push_back(&s);
            }
        }
        // Only Once ends by itself: at the end going forward, at 0 going backward. A state can
        // enter the list twice, by fade and by time, which does no harm because stopping it again
        // changes nothing.
        if (s.EffectiveWrapMode() == WrapMode::Once) {
            const float len = s.length();
            if ((s.speed >= 0.0f && s.time >= len) || (s.speed < 0.0f && s.time <= 0.0f))
                finished.push_back(&s);
        }
        CollectEvents(s, from, s.time, fresh, events);
    }
    Mix(mixer_);
    // Ending states are sampled at their end first, so a finished clip leaves its last pose.
    Ref<Animation> self(this);
    mixer_.Apply();
    // Applying the pose can destroy this component; the reference is then null and no member may
    // be touched.
    if (!self) return;
    // Stopped before the events go out, so a handler sees the clip as ended, and one that plays it
    // again is not undone.
    for (AnimationState* s : finished)
        StopState(*s);
    // The pose may have switched the object off (a clip that ends by hiding its panel): then its
    // events have nobody to reach.
    for (const AnimationEvent* e : events) {
        // Tested before each event, since the handler of the one before may have destroyed or
        // switched off the object.
        if (!self || !gameObject().activeInHierarchy()) break;
        gameObject().SendMessage(e->function, e->argument, SendOptions::DontRequireReceiver);
    }
}

void Animation::OnEnable() {
    AnimationSystem::Get().Register(this);
    if (playAutomatically && clip) Play();
}

void Animation::OnDisable() {
    // Sets all times back to 0, so enabling again starts the clip from its beginning.
    Stop();
    // Find can return null, as when the system is already gone during shutdown.
    if (AnimationSystem* s = AnimationSystem::Find()) s->Unregister(this);
}

void Animation::OnDestroy() {
    if (AnimationSystem* s = AnimationSystem::Find()) s->Unregister(this);
}

} // namespace engine
