/*
 * Drives one image's alpha from a countdown. Flash and FadeScene set colour, direction and length,
 * Update runs the time down and Show writes the result, so starting either effect replaces the one
 * in progress.
 */
#include "kits/fps/ScreenFade.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

namespace kits::fps {

CONVOY_REGISTER(ScreenFade)

void ScreenFade::Reflect(engine::TypeBuilder<ScreenFade>& t) { t.Field("image", &ScreenFade::image); }

void ScreenFade::Flash(engine::Color color, std::shared_ptr<engine::Sprite> texture, float seconds) {
    if (engine::Image* img = image) img->sprite = std::move(texture);
    color.a = engine::Mathf::Clamp01(color.a);
    color_ = color;
    rising_ = false;
    // A flash during a fade-out also cancels the pending reload.
    reload_ = false;
    length_ = remaining_ = seconds > 0.0f ? seconds : 0.0f;
    Show(remaining_ > 0.0f ? 1.0f : 0.0f);
}

void ScreenFade::FadeScene(engine::Color color, float seconds, bool fadeIn) {
    color_ = color;
    rising_ = !fadeIn;
    reload_ = !fadeIn;
    length_ = remaining_ = seconds > 0.0f ? seconds : 0.0f;
    if (engine::Image* img = image) img->sprite = nullptr;
    Show(fadeIn ? 1.0f : 0.0f);
    // A fade-out of no length finishes here: Update sees reload_, shows the full colour and loads
    // the scene within this call.
    if (remaining_ <= 0.0f) Update();
}

float ScreenFade::alpha() const {
    const engine::Image* img = image;
    return img ? img->color.a : 0.0f;
}

void ScreenFade::Show(float share) {
    engine::Image* img = image;
    if (!img) return;
    engine::Color c = color_;
    c.a = engine::Mathf::Clamp01(color_.a * share);
    img->color = c;
    img->gameObject().SetActive(c.a > 0.0f);
}

void ScreenFade::Update() {
    if (remaining_ <= 0.0f && !reload_) return;
    remaining_ -= engine::Time::UnscaledDeltaTime();
    // left falls from 1 to 0: with alpha 0.8, 0.5 s into a 2 s flash it is 0.75 and the image gets
    // 0.6.
    const float left = length_ > 0.0f ? engine::Mathf::Clamp01(remaining_ / length_) : 0.0f;
    Show(rising_ ? 1.0f - left : left);
    if (remaining_ > 0.0f) return;
    remaining_ = 0.0f;
    if (reload_) {
        // Cleared first so a later Update does not load again.
        reload_ = false;
        engine::Engine& e = engine::Engine::Current();
        e.LoadScene(e.activeScene().buildIndex());
    }
}

} // namespace kits::fps
