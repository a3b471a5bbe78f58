/*
 * Moves a content rectangle inside a view by drag, by remaining speed and by code. OnBeginDrag
 * records the start, OnDrag places the content relative to it, and LateUpdate samples the speed
 * meanwhile; after release it lets that speed run out or pulls the content back to the edge.
 * Measure expresses both boxes in the view's local space, and Offset derives from them the
 * correction back into bounds. Dragging, settling and normalized positions all build on that
 * measurement.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/EventFields.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

CONVOY_REGISTER(ScrollRect)

namespace {

// How far a drag past the edge shows: it gives way less and less, never beyond one view size.
float RubberBand(float overStretch, float viewSize) {
    if (viewSize <= 0) return 0;
    // With a view of 100, an overstretch of 100 shows as (1 - 1 / 1.55) * 100, about 35.5. The
    // sign is put back last because the curve works on the absolute distance.
    return (1.0f - 1.0f / (std::fabs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize *
           Mathf::Sign(overStretch);
}

float Axis(Vector2 v, int a) { return a == 0 ? v.x : v.y; }
void SetAxis(Vector2& v, int a, float value) { (a == 0 ? v.x : v.y) = value; }

} // namespace

void ScrollRect::Reflect(TypeBuilder<ScrollRect>& t) {
    t.Field("content", &ScrollRect::content);
    t.Field("viewport", &ScrollRect::viewport);
    t.Field("horizontal", &ScrollRect::horizontal);
    t.Field("vertical", &ScrollRect::vertical);
    t.Field("movementType", &ScrollRect::movementType);
    t.Field("elasticity", &ScrollRect::elasticity);
    t.Field("inertia", &ScrollRect::inertia);
    t.Field("decelerationRate", &ScrollRect::decelerationRate);
    t.Field("onBeginDrag", &ScrollRect::onBeginDrag);
    t.Field("onEndDrag", &ScrollRect::onEndDrag);
    t.Operation("StopMovement", &ScrollRect::StopMovement);
    t.Operation("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);
    t.Operation("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
}

void ScrollRect::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

void ScrollRect::SetVelocity(Vector2 v) {
    // The velocity feeds the content's position each frame, so a value that is not finite would
    // spoil the position as well.
    if (!std::isfinite(v.x)) v.x = 0;
    if (!std::isfinite(v.y)) v.y = 0;
    velocity_ = v;
}

// Returns false when view or content is absent, leaving the boxes unusable. The delta shifts the
// content box as if it had already moved, which lets Offset judge a position before it is applied.
// Taking the extremes of all four corners also covers rotated or scaled content.
bool ScrollRect::Measure(Bounds2& c, Bounds2& v, Vector2 delta) const {
    RectTransform* view = View();
    RectTransform* cont = content.get();
    if (!view || !cont) return false;
    Rect vr = view->rect();
    v = {{vr.x, vr.y}, {vr.xMax(), vr.yMax()}};
    Vector3 corners[4];
    cont->GetWorldCorners(corners);
    const Transform& vt = view->transform();
    Vector3 first = vt.InverseTransformPoint(corners[0]);
    c = {{first.x, first.y}, {first.x, first.y}};
    for (int i = 1; i < 4; ++i) {
        Vector3 p = vt.InverseTransformPoint(corners[i]);
        c.min = {std::min(c.min.x, p.x), std::min(c.min.y, p.y)};
        c.max = {std::max(c.max.x, p.x), std::max(c.max.y, p.y)};
    }
    c.min += delta;
    c.max += delta;
    return true;
}

// The result is what must be added to the content's position: a view of 0..100 and content at
// 10..210 give -10. It is zero where the content covers the view, on axes that are off, and for
// unrestricted movement.
Vector2 ScrollRect::Offset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds2 c, v;
    if (!Measure(c, v, delta)) return offset;
    Vector2 pivot = content->pivot();
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
        float cmin = Axis(c.min, a), cmax = Axis(c.max, a);
        float vmin = Axis(v.min, a), vmax = Axis(v.max, a);
        // Content smaller than the view rests where its pivot puts it.
        float excess = (vmax - vmin) - (cmax - cmin);
        // The box is widened to the view's size around the pivot, so the edge tests below also
        // serve small content. Content at 0..40 with pivot 1 in a view of 0..100 has excess 60,
        // becomes -60..40 and gets an offset of 60, which rests it at 60..100.
        if (excess > 0) {
            cmin -= excess * Axis(pivot, a);
            cmax += excess * (1.0f - Axis(pivot, a));
        }
        if (cmin > vmin)
            SetAxis(offset, a, vmin - cmin);
        else if (cmax < vmax)
            SetAxis(offset, a, vmax - cmax);
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 now = c->anchoredPosition();
    if (!horizontal) p.x = now.x;
    if (!vertical) p.y = now.y;
    if (!(p == now)) c->SetAnchoredPosition(p);
}

void ScrollRect::OnBeginDrag(const PointerData& p) {
    RectTransform* view = View();
    // A second finger cannot take over a running drag; the first keeps it until its own end event
    // or a disable.
    if (!IsActiveAndEnabled() || !view || !content || dragging_) return;
    dragging_ = true;
    dragPointer_ = p.pointerId;
    velocity_ = Vector2::Zero();
    // From where the finger went down, so the content stays under it through the drag threshold.
    pointerStart_ = view->ScreenToLocal(p.pressPosition);
    contentStart_ = content->anchoredPosition();
    onBeginDrag.Invoke();
}

void ScrollRect::OnDrag(const PointerData& p) {
    RectTransform* view = View();
    if (!dragging_ || p.pointerId != dragPointer_ || !view || !content) return;
    // Measured from the drag's start and not from the last position, so the edge corrections below
    // do not add up from event to event.
    Vector2 want = contentStart_ + (view->ScreenToLocal(p.position) - pointerStart_);
    Vector2 now = content->anchoredPosition();
    if (!horizontal) want.x = now.x;
    if (!vertical) want.y = now.y;
    // Tested at the wanted position, before the content has moved there.
    Vector2 offset = Offset(want - now);
    if (movementType == MovementType::Elastic) {
        Rect vr = view->rect();
        // The full correction is made, then the softened part given back: 100 past the edge of a
        // view of 100 has offset -100, so want changes by -100 + 35.5 and the content shows about
        // 35.5 beyond the edge.
        if (offset.x != 0) want.x += offset.x - RubberBand(offset.x, vr.width);
        if (offset.y != 0) want.y += offset.y - RubberBand(offset.y, vr.height);
    } else if (movementType == MovementType::Clamped) {
        want += offset;
    }
    SetContentPosition(want);
}

void ScrollRect::OnEndDrag(const PointerData& p) {
    if (!dragging_ || p.pointerId != dragPointer_) return;
    dragging_ = false;
    dragPointer_ = -1;
    onEndDrag.Invoke();
}

void ScrollRect::OnDisable() {
    // The drag ends here without onEndDrag; a late OnEndDrag for the same pointer finds dragging_
    // false and returns.
    dragging_ = false;
    dragPointer_ = -1;
    velocity_ = Vector2::Zero();
    // Stops the first sample after enabling again from treating the distance to an old position as
    // speed.
    havePrevious_ = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    float dt = Time::UnscaledDeltaTime();
    // A frame without time has nothing to move, and dt is a divisor further down.
    if (dt <= 0) return;
    Vector2 position = c->anchoredPosition();
    if (!dragging_) {
        Vector2 offset = Offset(Vector2::Zero());
        // Resting content within its bounds skips all of this and is not written to.
        if (!(offset == Vector2::Zero()) || !(velocity_ == Vector2::Zero())) {
            for (int a = 0; a < 2; ++a) {
                if ((a == 0 && !horizontal) || (a == 1 && !vertical)) {
                    SetAxis(velocity_, a, 0);
                    continue;
                }
                float speed = Axis(velocity_, a);
                float pos = Axis(position, a);
                float off = Axis(offset, a);
                // While elastic content is past an edge the pull replaces inertia on that axis;
                // the other axis may still glide.
                if (movementType == MovementType::Elastic && off != 0) {
                    pos = Mathf::SmoothDamp(pos, pos + off, speed, elasticity, dt);
                    if (std::fabs(speed) < 1.0f) speed = 0;
                } else if (inertia) {
                    // The rate is the share of speed kept after one second. With 0.25, a step of
                    // half a second keeps half and two such steps a quarter, so the glide does not
                    // depend on the frame rate.
                    speed *= std::pow(Mathf::Clamp01(decelerationRate), dt);
                    // Decay alone only approaches zero, so anything slower than one unit per
                    // second is stopped.
                    if (std::fabs(speed) < 1.0f) speed = 0;
                    pos += speed * dt;
                } else {
                    speed = 0;
                }
                SetAxis(velocity_, a, speed);
                SetAxis(position, a, pos);
            }
            // The step may have crossed the edge, so the new position is measured again through
            // its distance from the present one.
            if (movementType == MovementType::Clamped) position += Offset(position - c->anchoredPosition());
            SetContentPosition(position);
            // Read back because SetContentPosition keeps the old value on axes that are off.
            position = c->anchoredPosition();
        }
    } else if (inertia && havePrevious_) {
        Vector2 moved = (position - previousPosition_) / dt;
        // Blending evens out jerky samples: at dt 0.02 the velocity goes a fifth of the way to the
        // latest one. What it holds at release starts the glide.
        velocity_ = Vector2::Lerp(velocity_, moved, dt * 10.0f);
    }
    previousPosition_ = position;
    havePrevious_ = true;
}

Vector2 ScrollRect::normalizedPosition() const {
    Bounds2 c, v;
    Vector2 out;
    if (!Measure(c, v)) return out;
    for (int a = 0; a < 2; ++a) {
        float room = (Axis(c.max, a) - Axis(c.min, a)) - (Axis(v.max, a) - Axis(v.min, a));
        // 0 means the low edges meet, 1 the high edges. A view of 0..100 and content at -50..250
        // leave room 200 and give 50 / 200 = 0.25. Content that fits the view reports 0.
        float value = room > 0 ? (Axis(v.min, a) - Axis(c.min, a)) / room : 0.0f;
        SetAxis(out, a, value);
    }
    return out;
}

void ScrollRect::ApplyNormalized(int axis, float value) {
    Bounds2 c, v;
    RectTransform* cont = content.get();
    if (!cont || !Measure(c, v) || !std::isfinite(value)) return;
    float room = (Axis(c.max, axis) - Axis(c.min, axis)) - (Axis(v.max, axis) - Axis(v.min, axis));
    if (room <= 0) return;
    // The inverse of normalizedPosition: 0.25 with room 200 and a view starting at 0 puts the
    // content's low edge at -50. The value is not clamped, so one outside 0..1 goes past the edge.
    float wantMin = Axis(v.min, axis) - value * room;
    float delta = wantMin - Axis(c.min, axis);
    Vector2 p = cont->anchoredPosition();
    SetAxis(p, axis, Axis(p, axis) + delta);
    // Set directly and not through SetContentPosition, so code can also scroll an axis that is off
    // for dragging.
    cont->SetAnchoredPosition(p);
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    // Each call measures afresh, so the second axis works from the position the first has left.
    ApplyNormalized(0, p.x);
    ApplyNormalized(1, p.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) { ApplyNormalized(0, v); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { ApplyNormalized(1, v); }

} // namespace engine
