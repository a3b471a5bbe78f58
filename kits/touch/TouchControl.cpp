#include "kits/touch/TouchControl.h"

#include "engine/input/InputDevices.h"
#include "engine/render/Draw2D.h"
#include "engine/serialize/Fields.h"
#include "kits/touch/TouchSystem.h"

namespace kits::touch {

CONVOY_REGISTER(TouchControl)

using engine::Rect;
using engine::Vector2;

void TouchControl::Reflect(engine::TypeBuilder<TouchControl>& t) {
    t.Field("anchor", &TouchControl::anchor);
    t.Field("pivot", &TouchControl::pivot);
    t.Field("position", &TouchControl::position);
    t.Field("size", &TouchControl::size);
    t.Field("referenceHeight", &TouchControl::referenceHeight);
    t.Field("order", &TouchControl::order);
    t.Field("interactable", &TouchControl::interactable);
    t.Field("visible", &TouchControl::visible);
    t.Field("color", &TouchControl::color);
}

float TouchControl::Scale() const {
    Vector2 screen = engine::InputDevices::ScreenSize();
    return referenceHeight > 0.0f ? screen.y / referenceHeight : 1.0f;
}

Rect TouchControl::ScreenRect() const {
    if (fixedRect_) return *fixedRect_;
    Vector2 screen = engine::InputDevices::ScreenSize();
    float s = Scale();
    Vector2 at{anchor.x * screen.x + position.x * s, anchor.y * screen.y + position.y * s};
    Vector2 wh = size * s;
    return {at.x - pivot.x * wh.x, at.y - pivot.y * wh.y, wh.x, wh.y};
}

void TouchControl::OnEnable() { TouchSystem::Get().Register(this); }

void TouchControl::OnDisable() {
    if (TouchSystem* s = TouchSystem::Find()) s->Unregister(this);
}

void TouchControl::Draw() const {
    engine::Quad2D q;
    q.rect = ScreenRect();
    q.color = color;
    if (IsPressed()) q.color.a = std::min(1.0f, color.a * 1.6f);
    engine::Draw2D::Submit(q);
}

} // namespace kits::touch
