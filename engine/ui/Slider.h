#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

// A value between a minimum and a maximum, shown by a fill and a handle and set by dragging along the
// track. The fill's anchors span the value; the handle's anchors sit at it. Its value-changed list
// passes the new value to bindings that give no argument of their own.
class Slider : public Selectable {
    CONVOY_COMPONENT(Slider, Selectable)
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    UIEvent<float> onValueChanged{this, "onValueChanged"};

    static void Reflect(TypeBuilder<Slider>& t);

    // Always within the bounds (and whole when asked), whatever the bounds were changed to.
    float value() const { return Constrain(value_); }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0..1 along the track; 0 when the bounds are equal.
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    unsigned PointerRoles() const override { return Press | Drag; }
    bool DragStartsAtOnce() const override { return true; }
    void OnPointerDown(const PointerData& p) override;
    void OnDrag(const PointerData& p) override;
    void RefreshVisuals() override;
    void OnEnable() override { RefreshVisuals(); }

private:
    float Constrain(float v) const;
    bool Horizontal() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    }
    bool Reversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }
    RectTransform* DragArea() const;
    void DragTo(Vector2 pixel);

    float value_ = 0.0f;
    Vector2 grabOffset_;
};

} // namespace engine
