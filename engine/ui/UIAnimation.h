#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UIEvent.h"

#include <string>
#include <vector>

namespace engine {

class CanvasGroup;
class RectTransform;
template <class S>
class RecordBuilder;

struct UIScaleKey {
    float time = 0;
    Vector3 value = Vector3::One();
    static void Reflect(RecordBuilder<UIScaleKey>& r);
};
struct UIAlphaKey {
    float time = 0;
    float value = 1;
    static void Reflect(RecordBuilder<UIAlphaKey>& r);
};
struct UIPositionKey {
    float time = 0;
    Vector2 value; // offset from where the element rests
    static void Reflect(RecordBuilder<UIPositionKey>& r);
};

// Keyframes on an element's scale, alpha (through a canvas group on it) and position, blended
// linearly. The clip lasts until its last key.
struct UIClip {
    std::string name;
    std::vector<UIScaleKey> scale;
    std::vector<UIAlphaKey> alpha;
    std::vector<UIPositionKey> position;
    bool loop = false;
    // The object switches itself off when the clip ends (a flash that goes away by itself).
    bool deactivateAtEnd = false;

    float length() const;
    static void Reflect(RecordBuilder<UIClip>& r);
};

// Plays small appear, pulse and flash animations on UI elements. With playOnEnable, every activation
// replays the default clip from its start, so panels that are hidden and shown again animate again.
class UIAnimation : public Behaviour {
    CONVOY_COMPONENT(UIAnimation, Behaviour)
public:
    std::vector<UIClip> clips;
    std::string defaultClip; // empty: the first clip
    bool playOnEnable = true;
    // Menus run while the game is paused.
    bool unscaledTime = true;
    UIEvent<> onFinished{this, "onFinished"};

    static void Reflect(TypeBuilder<UIAnimation>& t);

    void Play();
    // An unknown name is logged and nothing plays.
    void PlayClip(std::string name);
    void Stop();
    bool IsPlaying() const { return Playing() != nullptr; }
    bool IsPlaying(const std::string& name) const { return Playing() && Playing()->name == name; }
    float time() const { return time_; }

    void OnEnable() override;
    void Update() override;

private:
    const UIClip* Playing() const;
    void Apply(const UIClip& clip, float t);
    void Begin(size_t index);

    int playing_ = -1; // index into clips
    float time_ = 0;
    Vector2 restPosition_;
    bool haveRest_ = false;
};

} // namespace engine
