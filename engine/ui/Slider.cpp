/*
 * Maps a value between two bounds to a fraction of a track and back. A press or drag goes through
 * DragTo, which turns the pixel into a fraction, then through SetNormalizedValue and SetValue,
 * which constrains it, updates the visuals and notifies listeners. RefreshVisuals goes the other
 * way, from value to anchors. The stored value may lie outside the bounds after they change, so
 * reads go through value().
 */
#include "engine/ui/Slider.h"

#include "engine/ui/EventFields.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

CONVOY_REGISTER(Slider)

void Slider::Reflect(TypeBuilder<Slider>& t) {
    t.Field("fillRect", &Slider::fillRect);
    t.Field("handleRect", &Slider::handleRect);
    t.Field("direction", &Slider::direction);
    t.Field("minValue", &Slider::minValue);
    t.Field("maxValue", &Slider::maxValue);
    t.Field("wholeNumbers", &Slider::wholeNumbers);
    t.Field("value", &Slider::value_);
    t.Field("onValueChanged", &Slider::onValueChanged);
    t.Operation("SetValue", &Slider::SetValue);
}

float Slider::Constrain(float v) const {
    // Sorting the bounds lets a slider with its minimum above its maximum still clamp. NaN becomes
    // the lower bound.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = Mathf::Clamp(v, lo, hi);
    return wholeNumbers ? Mathf::Round(v) : v;
}

void Slider::SetValue(float v) {
    // Compares with the constrained old value, not the raw field: if value_ is 5 and the maximum
    // has become 1, setting 1 raises no event.
    float before = value();
    value_ = Constrain(v);
    // The visuals move first, so listeners see the slider already at its new value.
    RefreshVisuals();
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Constrain(v);
    RefreshVisuals();
}

float Slider::normalizedValue() const {
    if (Mathf::Approximately(minValue, maxValue)) return 0.0f;
    return Mathf::InverseLerp(minValue, maxValue, value());
}

void Slider::SetNormalizedValue(float t) {
    SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(t)));
}

// The handle's or fill's anchors are fractions of its parent, so a pointer position measured in
// that parent gives the matching fraction.
RectTransform* Slider::DragArea() const {
    if (RectTransform* h = handleRect.get())
        if (RectTransform* p = h->parentRect()) return p;
    if (RectTransform* f = fillRect.get())
        if (RectTransform* p = f->parentRect()) return p;
    return GetComponent<RectTransform>();
}

void Slider::DragTo(Vector2 pixel) {
    RectTransform* area = DragArea();
    if (!area) return;
    Rect r = area->rect();
    // The grab offset keeps the pointer's distance from the handle's centre throughout the drag.
    Vector2 local = area->ScreenToLocal(pixel) - grabOffset_;
    float t = Horizontal() ? (r.width > 0 ? (local.x - r.x) / r.width : 0.0f)
                           : (r.height > 0 ? (local.y - r.y) / r.height : 0.0f);
    t = Mathf::Clamp01(t);
    SetNormalizedValue(Reversed() ? 1.0f - t : t);
}

void Slider::OnPointerDown(const PointerData& p) {
    if (!IsInteractable()) return;
    Selectable::OnPointerDown(p);
    // Clear the offset of an earlier grab, so that a press on the track goes straight to the
    // pointer.
    grabOffset_ = Vector2::Zero();
    RectTransform* handle = handleRect.get();
    RectTransform* area = DragArea();
    if (handle && area && handle->gameObject().activeInHierarchy() &&
        handle->ContainsScreenPoint(p.position)) {
        // Grabbing the handle keeps it under the finger instead of jumping its centre there.
        Vector2 c = handle->rect().center();
        Vector3 world = handle->transform().TransformPoint({c.x, c.y, 0.0f});
        Vector3 inArea = area->transform().InverseTransformPoint(world);
        // With the handle's centre at x = 40 and the press at 43, the offset is 3. DragTo
        // subtracts it, so the value follows the pointer's movement from there.
        grabOffset_ = area->ScreenToLocal(p.position) - Vector2{inArea.x, inArea.y};
        return;
    }
    DragTo(p.position);
}

void Slider::OnDrag(const PointerData& p) {
    if (IsInteractable() && IsHeldBy(p.pointerId)) DragTo(p.position);
}

void Slider::RefreshVisuals() {
    float t = normalizedValue();
    // Anchors run from left or bottom, so reversed directions flip the fraction. At 0.3 from right
    // to left, t is 0.7: the fill spans 0.7 to 1 and the handle sits at 0.7.
    if (Reversed()) t = 1.0f - t;
    auto set = [](RectTransform* r, Vector2 min, Vector2 max) {
        // This runs every frame, so anchors are written only when they differ.
        if (r && (!(r->anchorMin() == min) || !(r->anchorMax() == max))) r->SetAnchors(min, max);
    };
    bool h = Horizontal();
    if (RectTransform* fill = fillRect.get()) {
        if (h)
            set(fill, {Reversed() ? t : 0.0f, 0.0f}, {Reversed() ? 1.0f : t, 1.0f});
        else
            set(fill, {0.0f, Reversed() ? t : 0.0f}, {1.0f, Reversed() ? 1.0f : t});
    }
    if (RectTransform* handle = handleRect.get()) {
        if (h)
            set(handle, {t, 0.0f}, {t, 1.0f});
        else
            set(handle, {0.0f, t}, {1.0f, t});
    }
}

} // namespace engine
