#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

// A view onto content larger than itself: dragging moves the content, which keeps moving after the
// release and slows down (inertia), and springs back when pulled past its edges (elasticity).
// Velocity is in canvas units per second; the motion runs on real time, so paused menus scroll too.
class ScrollRect : public Behaviour, public PointerHandler {
    CONVOY_COMPONENT(ScrollRect, Behaviour)
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport; // none: this element
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f; // seconds to spring back
    bool inertia = true;
    // The share of the velocity left after one second of coasting.
    float decelerationRate = 0.135f;
    UIEvent<> onBeginDrag{this, "onBeginDrag"};
    UIEvent<> onEndDrag{this, "onEndDrag"};

    static void Reflect(TypeBuilder<ScrollRect>& t);

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v);
    void StopMovement() { SetVelocity(Vector2::Zero()); }
    bool dragging() const { return dragging_; }

    // 0..1 per axis: 0 shows the left / bottom end of the content, 1 the right / top end.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);

    unsigned PointerRoles() const override { return Drag; }
    void OnBeginDrag(const PointerData& p) override;
    void OnDrag(const PointerData& p) override;
    void OnEndDrag(const PointerData& p) override;

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Bounds2 {
        Vector2 min, max;
    };
    RectTransform* View() const;
    // Content and view in the view's local space, with the content moved by `delta`.
    bool Measure(Bounds2& contentBounds, Bounds2& view, Vector2 delta = {}) const;
    // What to add to the content's position to bring it back inside (after moving it by `delta`).
    Vector2 Offset(Vector2 delta) const;
    void SetContentPosition(Vector2 p);
    void ApplyNormalized(int axis, float value);

    Vector2 velocity_;
    bool dragging_ = false;
    int dragPointer_ = -1;
    Vector2 pointerStart_;
    Vector2 contentStart_;
    Vector2 previousPosition_;
    bool havePrevious_ = false;
};

} // namespace engine
