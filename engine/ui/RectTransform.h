#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// The layout of a UI element inside its parent's rectangle. Canvas units, y up, origin at the parent's
// pivot, the way the object's Transform sees them: anchors are fractions of the parent's rectangle, the
// pivot a fraction of this one, the anchored position is the pivot's offset from the anchors (blended
// by the pivot where the anchors stretch), and the size delta what the rectangle adds to the span of
// its anchors.
//
// The Transform stays the place where the element is: layout writes anchored position into the
// transform's local x and y (z is left alone), and moving the transform from code moves the anchored
// position with it, so game code may use either.
class RectTransform final : public Component {
    CONVOY_COMPONENT(RectTransform, Component)
public:
    static void Reflect(TypeBuilder<RectTransform>& t);

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const;
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    // Sets the size along one axis (0 = x, 1 = y) whatever the anchors span.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // This element's rectangle in its own local units, relative to its pivot.
    Rect rect() const;
    Vector2 size() const;
    // The parent's layout, when the parent is a UI element too.
    RectTransform* parentRect() const;

    // Window pixels, origin at the top left (the drawing's space).
    Rect ScreenRect() const;
    Vector2 LocalToScreen(Vector2 local) const;
    Vector2 ScreenToLocal(Vector2 pixel) const;
    bool ContainsScreenPoint(Vector2 pixel) const { return ScreenRect().Contains(pixel); }
    // Corners in world space (pixels, y up): bottom left, top left, top right, bottom right.
    void GetWorldCorners(Vector3 out[4]) const;

    // Writes the anchored position into the transform, given the parent's size and pivot. The UI system
    // runs it for every element each frame; setters run it at once.
    void Place();
    void PlaceIn(Vector2 parentSize, Vector2 parentPivot);
    // Size given the parent's size, without walking up.
    Vector2 SizeIn(Vector2 parentSize) const {
        return Scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
    }

    void Awake() override;

private:
    static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Takes over a move of the transform made since the last placement.
    void Sync() const;
    Vector2 AnchorReference(Vector2 parentSize, Vector2 parentPivot) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    mutable Vector2 anchoredPosition_;
    mutable Vector2 lastReference_;
    mutable Vector2 lastLocal_;
    mutable bool placed_ = false;
};

} // namespace engine
