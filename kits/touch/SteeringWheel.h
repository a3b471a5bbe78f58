#pragma once

#include "kits/touch/TouchControl.h"

#include <string>

namespace kits::touch {

// An on-screen steering wheel: dragging around its centre turns it (clockwise is right), up to
// `maximumSteeringAngle` either way; released, it turns back to the centre at `wheelReleasedSpeed`
// degrees per second. Its horizontal axis is the angle over the maximum, -1..1.
class SteeringWheel : public TouchControl {
    CONVOY_COMPONENT(SteeringWheel, TouchControl)
public:
    float maximumSteeringAngle = 200.0f;
    float wheelReleasedSpeed = 200.0f;
    // Also fed into engine::Input under this name when set.
    std::string axisName;

    float GetHorizontalAxis() const;
    float GetAngle() const { return angle_; }
    // Turns the wheel from code (tests, scripted driving); clamped like a drag.
    void SetAngle(float degrees);

    void PointerDown(engine::Vector2 point) override;
    void PointerDrag(engine::Vector2 point, engine::Vector2 delta) override;
    void Tick(float dt) override;
    void Feed() override;
    void Draw() const override;
    bool ProvidesAxis(std::string_view name) const override { return !axisName.empty() && name == axisName; }

    static void Reflect(engine::TypeBuilder<SteeringWheel>& t);

private:
    // Angle of the pointer around the centre, degrees clockwise on the screen; none too near the
    // centre to tell.
    bool PointerAngle(engine::Vector2 point, float& degrees) const;
    engine::Vector2 Centre() const;
    float angle_ = 0.0f;
    float lastPointerAngle_ = 0.0f;
    bool tracking_ = false;
};

} // namespace kits::touch
