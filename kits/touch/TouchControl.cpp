/*
 * Ties a control to the one pointer that pressed it and passes that pointer's events on as
 * PointerDown, PointerDrag and PointerUp. The press stores the pointer id, and the release or
 * disabling the control clears it. The last point is kept along the way, so that a drag can work
 * out its movement and a cancel has a position to report.
 */
#include "kits/touch/TouchControl.h"

#include "engine/render/Draw2D.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "kits/touch/TouchSystem.h"

#include <algorithm>

namespace kits::touch {

CONVOY_REGISTER(TouchControl)

using engine::Rect;
using engine::Vector2;

void TouchControl::Reflect(engine::TypeBuilder<TouchControl>& t) {
    t.Field("interactable", &TouchControl::interactable);
    t.Field("visible", &TouchControl::visible);
    t.Field("color", &TouchControl::color);
    t.Field("markSprite", &TouchControl::markSprite);
}

Rect TouchControl::ScreenRect() const {
    const auto* r = GetComponent<engine::RectTransform>();
    return r ? r->ScreenRect() : Rect();
}

float TouchControl::Scale() const {
    const auto* canvas = GetComponentInParent<engine::Canvas>(true);
    // A scale of 0 or less counts as 1, so callers can divide by the result.
    return canvas && canvas->scale() > 0.0f ? canvas->scale() : 1.0f;
}

void TouchControl::OnEnable() { TouchSystem::Get().Register(this); }

void TouchControl::OnDisable() {
    // A hidden control lets go of its pointer; the UI's later release then finds nothing held.
    if (pointerId_) {
        // Cleared before the call, so IsPressed is already false inside PointerUp.
        pointerId_.reset();
        PointerUp(lastPoint_, true);
    }
    if (TouchSystem* s = TouchSystem::Find()) s->Unregister(this);
}

void TouchControl::OnPointerDown(const engine::PointerData& d) {
    if (pointerId_ || !interactable) return; // one finger per control
    pointerId_ = d.pointerId;
    lastPoint_ = d.position;
    PointerDown(d.position);
}

void TouchControl::OnDrag(const engine::PointerData& d) {
    // An empty optional equals no id, so this also drops drags while nothing is held.
    if (pointerId_ != d.pointerId) return;
    Vector2 delta = d.position - lastPoint_;
    lastPoint_ = d.position;
    if (delta.x != 0.0f || delta.y != 0.0f) PointerDrag(d.position, delta);
}

void TouchControl::OnPointerUp(const engine::PointerData& d) {
    if (pointerId_ != d.pointerId) return;
    pointerId_.reset();
    lastPoint_ = d.position;
    PointerUp(d.position, false);
}

void TouchControl::DrawMark(engine::Vector2 centre, float size) const {
    engine::Quad2D q;
    q.rect = {centre.x - size * 0.5f, centre.y - size * 0.5f, size, size};
    q.color = color;
    // Doubles the alpha up to a limit of 1: 0.3 becomes 0.6, and the default 0.5 becomes 1.
    q.color.a = std::min(1.0f, color.a * 2.0f);
    if (markSprite && markSprite->texture) {
        q.texture = markSprite->texture;
        q.uv = markSprite->uv;
    }
    engine::Draw2D::Submit(q);
}

} // namespace kits::touch
