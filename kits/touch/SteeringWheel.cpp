/*
 * Turns a drag around the centre into a wheel angle and feeds that angle as an axis value.
 * PointerDown notes the angle of the pointer, PointerDrag adds each change of it to the wheel, and
 * Tick winds the wheel back while no pointer is held. Drag and Tick both go through SetAngle,
 * which keeps the limit and the rotation of the transform in step with the stored angle.
 */
#include "kits/touch/SteeringWheel.h"

#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace kits::touch {

CONVOY_REGISTER(SteeringWheel)

using engine::Vector2;
using engine::Mathf::DeltaAngle;

void SteeringWheel::Reflect(engine::TypeBuilder<SteeringWheel>& t) {
    t.Field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle);
    t.Field("wheelReleasedSpeed", &SteeringWheel::wheelReleasedSpeed);
    t.Field("axisName", &SteeringWheel::axisName);
    t.Operation("SetAngle", &SteeringWheel::SetAngle);
}

float SteeringWheel::GetHorizontalAxis() const {
    // A wheel authored with no travel cannot turn: it reads centred rather than dividing by zero.
    if (maximumSteeringAngle <= 0.0f) return 0.0f;
    // SetAngle clamps too, but the maximum can be lowered afterwards, so the ratio needs its own
    // clamp. 50 degrees of 200 gives 0.25.
    return std::clamp(angle_ / maximumSteeringAngle, -1.0f, 1.0f);
}

void SteeringWheel::SetAngle(float degrees) {
    // std::clamp needs its low bound at or below the high one, so a negative maximum counts as 0.
    float limit = std::max(0.0f, maximumSteeringAngle);
    angle_ = std::clamp(degrees, -limit, limit);
    transform().SetLocalEulerAngles({0.0f, 0.0f, -angle_});
}

Vector2 SteeringWheel::Centre() const {
    // The wheel turns its own transform, which grows its screen bounds: its centre comes from its
    // layout rectangle instead, which turns with it.
    if (const auto* r = GetComponent<engine::RectTransform>()) return r->LocalToScreen(r->rect().center());
    return ScreenRect().center();
}

bool SteeringWheel::PointerAngle(Vector2 point, float& degrees) const {
    const auto* rt = GetComponent<engine::RectTransform>();
    Vector2 size = rt ? rt->size() * Scale() : Vector2(ScreenRect().width, ScreenRect().height);
    Vector2 d = point - Centre();
    float minDistance = std::min(size.x, size.y) * 0.05f;
    if (d.Magnitude() <= minDistance) return false;
    degrees = std::atan2(d.y, d.x) * engine::Mathf::Rad2Deg;
    return true;
}

void SteeringWheel::PointerDown(Vector2 point) { tracking_ = PointerAngle(point, lastPointerAngle_); }

void SteeringWheel::PointerDrag(Vector2 point, Vector2) {
    float a = 0.0f;
    if (!PointerAngle(point, a)) return;
    // atan2 jumps between 180 and -180, where plain subtraction from 170 to -170 would give -340,
    // hence DeltaAngle. Without a reference angle, the first usable drag only sets one and the
    // wheel stays put.
    if (tracking_) SetAngle(angle_ + DeltaAngle(lastPointerAngle_, a));
    lastPointerAngle_ = a;
    tracking_ = true;
}

void SteeringWheel::Tick(float dt) {
    if (!IsPressed() && angle_ != 0.0f)
        SetAngle(engine::Mathf::MoveTowards(angle_, 0.0f, std::max(0.0f, wheelReleasedSpeed) * dt));
}

void SteeringWheel::Feed() {
    if (!axisName.empty()) engine::Input::FeedAxis(axisName, GetHorizontalAxis());
}

void SteeringWheel::Draw() const {
    TouchControl::Draw();
    // A grip on the rim shows how far it is turned.
    const auto* rt = GetComponent<engine::RectTransform>();
    Vector2 size = rt ? rt->size() * Scale() : Vector2(ScreenRect().width, ScreenRect().height);
    float radius = std::min(size.x, size.y) * 0.4f;
    // Screen y runs down, so a wheel angle of 0 puts the grip at -90 degrees, the top, and 90 puts
    // it at the right.
    float a = (angle_ - 90.0f) * engine::Mathf::Deg2Rad;
    Vector2 c = Centre() + Vector2(std::cos(a), std::sin(a)) * radius;
    float grip = radius * 0.3f;
    DrawMark(c, grip);
}

} // namespace kits::touch
