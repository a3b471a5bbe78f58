/*
 * Computes where a UI element sits in its parent and keeps that in step with its Transform.
 * Setters take over any outside move through Sync, change one layout value and call Place, which
 * writes the resulting local x and y. The last written position and its anchor reference are
 * remembered, so a later difference can be read as a move made by other code. Sizes are not stored
 * but worked out up the chain of parents.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/render/Draw2D.h"
#include "engine/serialize/Fields.h"

#include <algorithm>

namespace engine {

CONVOY_REGISTER(RectTransform)

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin_);
    t.Field("anchorMax", &RectTransform::anchorMax_);
    t.Field("pivot", &RectTransform::pivot_);
    t.Field("sizeDelta", &RectTransform::sizeDelta_);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition_);
}

void RectTransform::Awake() {
    // From here on the transform and the anchored position move together; an authored anchored
    // position wins over the transform's authored x and y.
    Vector3 p = transform().localPosition();
    lastLocal_ = {p.x, p.y};
    // With lastLocal_ equal to the transform, the Sync inside Place sees no move and the authored
    // anchored position survives. Without a parent rectangle Place does nothing, and this
    // difference then serves as the reference for later moves.
    lastReference_ = lastLocal_ - anchoredPosition_;
    placed_ = true;
    Place();
}

void RectTransform::Sync() const {
    if (!placed_) return;
    Vector3 p = transform().localPosition();
    // If the transform was put at x 10 with reference 4 and code moves it to 25, the anchored x
    // becomes 21. The exact comparison works because the stored value is the one last written or
    // read.
    if (p.x != lastLocal_.x || p.y != lastLocal_.y) {
        anchoredPosition_ = Vector2{p.x, p.y} - lastReference_;
        lastLocal_ = {p.x, p.y};
    }
}

Vector2 RectTransform::anchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

void RectTransform::SetAnchorMin(Vector2 v) {
    Sync();
    anchorMin_ = v;
    Place();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    Sync();
    anchorMax_ = v;
    Place();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    Sync();
    anchorMin_ = min;
    anchorMax_ = max;
    Place();
}

void RectTransform::SetPivot(Vector2 v) {
    Sync();
    pivot_ = v;
    Place();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    Sync();
    sizeDelta_ = v;
    Place();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    // An earlier move has to be taken over before the assignment; otherwise the Sync in PlaceIn
    // would find it and overwrite the new value.
    Sync();
    anchoredPosition_ = v;
    Place();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float value) {
    RectTransform* p = parentRect();
    Vector2 parentSize = p ? p->size() : Vector2::Zero();
    Vector2 d = sizeDelta_;
    // The anchors' span is subtracted because SizeIn adds it back: for a width of 300 in a parent
    // 400 wide with anchors 0 and 1, the delta is -100.
    if (axis == 0)
        d.x = value - parentSize.x * (anchorMax_.x - anchorMin_.x);
    else
        d.y = value - parentSize.y * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(d);
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::size() const {
    RectTransform* p = parentRect();
    return SizeIn(p ? p->size() : Vector2::Zero());
}

Rect RectTransform::rect() const {
    Vector2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vector2 RectTransform::AnchorReference(Vector2 parentSize, Vector2 parentPivot) const {
    // Where the anchors sit in the parent, blended by this pivot where they stretch.
    Vector2 anchor = anchorMin_ + Scale(anchorMax_ - anchorMin_, pivot_);
    // A parent 400 wide with pivot 0.5, anchors at 0.25 and 0.75 and an own pivot of 0 give 400 *
    // (0.25 - 0.5) = -100.
    return Scale(parentSize, anchor - parentPivot);
}

void RectTransform::Place() {
    RectTransform* p = parentRect();
    // An element whose parent has no rectangle keeps its transform as it is; only the stored
    // layout values change.
    if (!p) return;
    PlaceIn(p->size(), p->pivot());
}

void RectTransform::PlaceIn(Vector2 parentSize, Vector2 parentPivot) {
    if (!placed_) return; // not yet created: Awake places it
    // Must come before lastReference_ is replaced, since an outside move is measured against the
    // old reference.
    Sync();
    Vector2 reference = AnchorReference(parentSize, parentPivot);
    Vector2 want = reference + anchoredPosition_;
    Vector3 p = transform().localPosition();
    if (p.x != want.x || p.y != want.y) transform().SetLocalPosition({want.x, want.y, p.z});
    lastReference_ = reference;
    lastLocal_ = want;
}

Vector2 RectTransform::LocalToScreen(Vector2 local) const {
    Vector3 w = transform().TransformPoint({local.x, local.y, 0.0f});
    // World y runs up from the bottom, so in a window 600 high a world y of 450 becomes pixel row
    // 150.
    return {w.x, Draw2D::ScreenSize().y - w.y};
}

Vector2 RectTransform::ScreenToLocal(Vector2 pixel) const {
    Vector3 world{pixel.x, Draw2D::ScreenSize().y - pixel.y, transform().position().z};
    Vector3 l = transform().InverseTransformPoint(world);
    return {l.x, l.y};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    Rect r = rect();
    const Transform& t = transform();
    out[0] = t.TransformPoint({r.x, r.y, 0});
    out[1] = t.TransformPoint({r.x, r.yMax(), 0});
    out[2] = t.TransformPoint({r.xMax(), r.yMax(), 0});
    out[3] = t.TransformPoint({r.xMax(), r.y, 0});
}

Rect RectTransform::ScreenRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    float h = Draw2D::ScreenSize().y;
    // Rotation or a negative scale can put any corner at any extreme, so all four are compared. A
    // turned element yields the upright box around it.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, h - y1, x1 - x0, y1 - y0};
}

} // namespace engine
