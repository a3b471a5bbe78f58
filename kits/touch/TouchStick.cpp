/*
 * Turns pointer positions into a stick deflection and feeds it as two named axes. Pointer down and
 * drag both set the deflection from the absolute point; release and Tick bring it back to zero.
 * What is fed passes through the dead zone, while the drawn knob shows the deflection as it is.
 */
#include "kits/touch/TouchStick.h"

#include "engine/input/Input.h"
#include "engine/serialize/Fields.h"

#include <algorithm>

namespace kits::touch {

CONVOY_REGISTER(TouchStick)

using engine::Vector2;

void TouchStick::Reflect(engine::TypeBuilder<TouchStick>& t) {
    t.Field("axisX", &TouchStick::axisX);
    t.Field("axisY", &TouchStick::axisY);
    t.Field("deadZone", &TouchStick::deadZone);
    t.Field("returnSpeed", &TouchStick::returnSpeed);
}

Vector2 TouchStick::Value() const {
    return deflection_.Magnitude() < deadZone ? Vector2::Zero() : deflection_;
}

void TouchStick::Follow(Vector2 point) {
    engine::Rect r = ScreenRect();
    float radius = std::min(r.width, r.height) * 0.5f;
    // A rectangle without area gives no radius to divide by, so the stick reads centred.
    if (radius <= 0.0f) {
        deflection_ = {};
        return;
    }
    Vector2 offset = (point - r.center()) / radius;
    // Screen y grows downward; the stick reads up as positive.
    Vector2 v{offset.x, -offset.y};
    // Past the rim only the direction counts: (3, 4) has length 5 and becomes (0.6, 0.8).
    float m = v.Magnitude();
    deflection_ = m > 1.0f ? v / m : v;
}

void TouchStick::PointerDown(Vector2 point) { Follow(point); }
void TouchStick::PointerDrag(Vector2 point, Vector2) { Follow(point); }

void TouchStick::PointerUp(Vector2, bool) {
    // With a positive returnSpeed the deflection stays here and Tick moves it back.
    if (returnSpeed <= 0.0f) deflection_ = {};
}

void TouchStick::Tick(float dt) {
    if (!IsPressed() && returnSpeed > 0.0f)
        deflection_ = Vector2::MoveTowards(deflection_, Vector2::Zero(), returnSpeed * dt);
}

void TouchStick::Feed() {
    Vector2 v = Value();
    if (!axisX.empty()) engine::Input::FeedAxis(axisX, v.x);
    if (!axisY.empty()) engine::Input::FeedAxis(axisY, v.y);
}

void TouchStick::OnDisable() {
    TouchControl::OnDisable();
    deflection_ = {};
}

void TouchStick::Draw() const {
    TouchControl::Draw();
    engine::Rect r = ScreenRect();
    float radius = std::min(r.width, r.height) * 0.5f;
    Vector2 c = r.center() + Vector2(deflection_.x, -deflection_.y) * radius;
    float knob = radius * 0.8f;
    DrawMark(c, knob);
}

} // namespace kits::touch
