#include "kits/touch/TouchPad.h"

#include "engine/input/Input.h"
#include "engine/serialize/Fields.h"

namespace kits::touch {

CONVOY_REGISTER(TouchPad)

void TouchPad::Reflect(engine::TypeBuilder<TouchPad>& t) {
    t.Field("axisX", &TouchPad::axisX);
    t.Field("axisY", &TouchPad::axisY);
    t.Field("sensitivity", &TouchPad::sensitivity);
}

void TouchPad::PointerDrag(engine::Vector2, engine::Vector2 delta) { pending_ += delta; }

void TouchPad::Tick(float) {
    // The same drag on a phone and on a large window looks the same distance on the layout.
    float s = Scale();
    engine::Vector2 d = s > 0.0f ? pending_ / s : pending_;
    delta_ = engine::Vector2(d.x, -d.y) * sensitivity;
    pending_ = {};
}

void TouchPad::Feed() {
    if (!axisX.empty()) engine::Input::FeedAxis(axisX, delta_.x);
    if (!axisY.empty()) engine::Input::FeedAxis(axisY, delta_.y);
}

} // namespace kits::touch
