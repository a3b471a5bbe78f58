/*
 * Collects presses and releases between two Ticks and turns them into held, down and up states
 * that last until the next Tick. Feed passes on what Tick settled, so it has to run after it.
 */
#include "kits/touch/TouchButton.h"

#include "engine/input/Input.h"
#include "engine/serialize/Fields.h"

namespace kits::touch {

CONVOY_REGISTER(TouchButton)

void TouchButton::Reflect(engine::TypeBuilder<TouchButton>& t) {
    t.Field("button", &TouchButton::button);
    t.Field("toggle", &TouchButton::toggle);
    t.Operation("SetToggled", &TouchButton::SetToggled);
}

void TouchButton::SetToggled(bool on) {
    if (on && !on_) pressed_ = true;
    if (!on && on_) released_ = true;
    on_ = on;
}

void TouchButton::PointerDown(engine::Vector2) { SetToggled(toggle ? !on_ : true); }

void TouchButton::PointerUp(engine::Vector2, bool) {
    // A toggle stays as the press left it.
    if (!toggle) SetToggled(false);
}

void TouchButton::OnDisable() {
    TouchControl::OnDisable();
    // Hidden buttons hold nothing, toggles included.
    on_ = pressed_ = released_ = false;
    held_ = down_ = up_ = tapped_ = false;
}

void TouchButton::Tick(float) {
    bool was = held_;
    held_ = on_;
    // A press and release between two Ticks leaves on_ false, so held_ misses it; tapped_ then
    // sets both down_ and up_ for one pass.
    tapped_ = !held_ && !was && pressed_ && released_;
    down_ = (held_ && !was) || tapped_;
    up_ = (!held_ && was) || tapped_;
    pressed_ = released_ = false;
}

void TouchButton::Feed() {
    if (!button.empty()) engine::Input::FeedButton(button, held_, tapped_);
}

} // namespace kits::touch
