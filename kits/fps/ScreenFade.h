#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Image;
class Sprite;
}

#include <memory>

namespace kits::fps {

// A full-screen tint on an image: the pain flash (a colour that fades away) and the level-load fade
// (in from black, or out to black and then the active scene reloads). Runs on real time, so a paused
// or slowed game still sees its fade finish.
class ScreenFade : public engine::Behaviour {
    CONVOY_COMPONENT(ScreenFade, engine::Behaviour)
public:
    // A child image covering the screen; it is hidden while clear.
    engine::Ref<engine::Image> image;

    // Shows `color` (alpha clamped to 0..1) through `texture` (none: plain colour) and fades it to
    // clear over `seconds`.
    void Flash(engine::Color color, std::shared_ptr<engine::Sprite> texture, float seconds);
    // Fades from `color` to clear over `seconds` (fadeIn), or from clear to `color` and then reloads
    // the active scene.
    void FadeScene(engine::Color color, float seconds, bool fadeIn);

    // 0 once the fade is over.
    float alpha() const;
    bool fading() const { return remaining_ > 0.0f; }
    bool reloadPending() const { return reload_; }

    void Update() override;

    static void Reflect(engine::TypeBuilder<ScreenFade>& t);

private:
    void Show(float a);

    engine::Color color_{0, 0, 0, 0};
    float length_ = 0.0f, remaining_ = 0.0f;
    bool rising_ = false, reload_ = false;
};

} // namespace kits::fps
