/*
 * Samples keyframe clips over time and writes the result to an element's scale, canvas group alpha
 * and anchored position. Play and PlayClip choose a clip and hand it to Begin, which prepares the
 * keys and the element and applies time zero at once; Update then moves the clock and samples
 * again. The shared state is playing_, where -1 means idle. A track without keys leaves its
 * property untouched.
 */
#include "engine/ui/UIAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventFields.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

CONVOY_REGISTER(UIAnimation)

namespace {

template <class Key>
float LastTime(const std::vector<Key>& keys) {
    float t = 0;
    for (const Key& k : keys)
        t = std::max(t, k.time);
    return t;
}

// Linear between the keys around t (keys in time order); holds the ends.
template <class Key, class V>
V Sample(const std::vector<Key>& keys, float t, V (*lerp)(V, V, float)) {
    // Needs at least one key, since front() of an empty vector is undefined; Apply checks each
    // track before it samples.
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t < keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            float span = b.time - a.time;
            // Keys at 0 and 2 with values 1 and 3, sampled at 0.5: the span is 2, the fraction
            // 0.25, the result 1.5.
            return lerp(a.value, b.value, span > 0 ? (t - a.time) / span : 1.0f);
        }
    return keys.back().value;
}

// Sample can deduce V only from the function pointer, so each value type has a plain function of
// its own here.
float LerpF(float a, float b, float t) { return Mathf::LerpUnclamped(a, b, t); }
Vector3 LerpV3(Vector3 a, Vector3 b, float t) { return Vector3::LerpUnclamped(a, b, t); }
Vector2 LerpV2(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }

} // namespace

// The latest key of the three tracks; a shorter track holds its last value until then, and a clip
// without keys has length 0.
float UIClip::length() const { return std::max({LastTime(scale), LastTime(alpha), LastTime(position)}); }

void UIScaleKey::Reflect(RecordBuilder<UIScaleKey>& r) {
    r.Field("time", &UIScaleKey::time);
    r.Field("value", &UIScaleKey::value);
}
void UIAlphaKey::Reflect(RecordBuilder<UIAlphaKey>& r) {
    r.Field("time", &UIAlphaKey::time);
    r.Field("value", &UIAlphaKey::value);
}
void UIPositionKey::Reflect(RecordBuilder<UIPositionKey>& r) {
    r.Field("time", &UIPositionKey::time);
    r.Field("value", &UIPositionKey::value);
}
void UIClip::Reflect(RecordBuilder<UIClip>& r) {
    r.Field("name", &UIClip::name);
    r.Field("scale", &UIClip::scale);
    r.Field("alpha", &UIClip::alpha);
    r.Field("position", &UIClip::position);
    r.Field("loop", &UIClip::loop);
    r.Field("deactivateAtEnd", &UIClip::deactivateAtEnd);
}

void UIAnimation::Reflect(TypeBuilder<UIAnimation>& t) {
    t.Field("clips", &UIAnimation::clips);
    t.Field("defaultClip", &UIAnimation::defaultClip);
    t.Field("playOnEnable", &UIAnimation::playOnEnable);
    t.Field("unscaledTime", &UIAnimation::unscaledTime);
    t.Field("onFinished", &UIAnimation::onFinished);
    t.Operation("Play", &UIAnimation::Play);
    t.Operation("PlayClip", &UIAnimation::PlayClip);
    t.Operation("Stop", &UIAnimation::Stop);
}

const UIClip* UIAnimation::Playing() const {
    // clips is public and may shrink during play, so the index is checked on each use.
    return playing_ >= 0 && static_cast<size_t>(playing_) < clips.size()
               ? &clips[static_cast<size_t>(playing_)]
               : nullptr;
}

void UIAnimation::Play() {
    if (clips.empty()) return;
    if (defaultClip.empty()) {
        Begin(0);
        return;
    }
    PlayClip(defaultClip);
}

void UIAnimation::PlayClip(std::string name) {
    // The first clip wins when names repeat. A miss never reaches Begin, so a clip already running
    // carries on.
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) {
            Begin(i);
            return;
        }
    Log::Error("UIAnimation on '", gameObject().Path(), "' has no clip '", name, "'");
}

// The element keeps the pose last applied, and onFinished is not invoked.
void UIAnimation::Stop() { playing_ = -1; }

void UIAnimation::Begin(size_t index) {
    UIClip& c = clips[index];
    // Keys out of order would sample wrongly.
    auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    // Stable, so keys sharing a time keep their authored order, which decides the values on either
    // side of a jump.
    std::stable_sort(c.scale.begin(), c.scale.end(), byTime);
    std::stable_sort(c.alpha.begin(), c.alpha.end(), byTime);
    std::stable_sort(c.position.begin(), c.position.end(), byTime);
    // Captured once and kept. Taken again halfway through a move, the offset would add up: resting
    // at x 100 with an offset of 20, a second capture would read 120 and then place the element at
    // 140.
    if (!c.position.empty() && !haveRest_)
        if (RectTransform* r = GetComponent<RectTransform>()) {
            restPosition_ = r->anchoredPosition();
            haveRest_ = true;
        }
    // Apply writes alpha only through a canvas group, so one must exist before the first sample.
    if (!c.alpha.empty() && !GetComponent<CanvasGroup>()) gameObject().AddComponent<CanvasGroup>();
    playing_ = static_cast<int>(index);
    time_ = 0;
    Apply(c, 0);
}

void UIAnimation::Apply(const UIClip& clip, float t) {
    if (!clip.scale.empty()) transform().SetLocalScale(Sample(clip.scale, t, &LerpV3));
    if (!clip.alpha.empty())
        if (CanvasGroup* g = GetComponent<CanvasGroup>()) g->alpha = Sample(clip.alpha, t, &LerpF);
    if (!clip.position.empty() && haveRest_)
        if (RectTransform* r = GetComponent<RectTransform>())
            r->SetAnchoredPosition(restPosition_ + Sample(clip.position, t, &LerpV2));
}

void UIAnimation::OnEnable() {
    if (playOnEnable) Play();
}

void UIAnimation::Update() {
    const UIClip* clip = Playing();
    if (!clip) return;
    time_ += unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    float length = clip->length();
    if (clip->loop) {
        // With length 2, a time of 2.3 wraps to 0.3. Length 0 is left out because fmod by zero
        // gives NaN. A looping clip returns here, so it never reaches onFinished or
        // deactivateAtEnd.
        if (length > 0) time_ = std::fmod(time_, length);
        Apply(*clip, time_);
        return;
    }
    if (time_ < length) {
        Apply(*clip, time_);
        return;
    }
    // The last frame usually overshoots; sampling at the exact length lands on the final keys.
    Apply(*clip, length);
    // Read before Invoke, because a listener may change clips and leave the pointer dangling.
    // Clearing playing_ first lets a listener start another clip without it being reset here.
    bool deactivate = clip->deactivateAtEnd;
    playing_ = -1;
    onFinished.Invoke();
    if (deactivate) gameObject().SetActive(false);
}

} // namespace engine
