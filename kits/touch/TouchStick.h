#pragma once

#include "kits/touch/TouchControl.h"

#include <string>

namespace kits::touch {

// A virtual joystick: the knob follows the pointer within the stick's radius (half the smaller
// side of its rectangle) and gives two axes in -1..1, right and up positive. A deflection inside
// the dead zone reads 0; beyond it the deflection reads as it is. Released, it returns to the
// centre.
class TouchStick : public TouchControl {
    CONVOY_COMPONENT(TouchStick, TouchControl)
public:
    std::string axisX = "Joystick Move X";
    std::string axisY = "Joystick Move Y";
    float deadZone = 0.1f; // fraction of the radius
    // Centre units per second back to the centre once released; 0 jumps back at once.
    float returnSpeed = 0.0f;

    engine::Vector2 Value() const; // after the dead zone
    engine::Vector2 Deflection() const { return deflection_; }

    void PointerDown(engine::Vector2 point) override;
    void PointerDrag(engine::Vector2 point, engine::Vector2 delta) override;
    void PointerUp(engine::Vector2 point, bool canceled) override;
    void Tick(float dt) override;
    void Feed() override;
    void Draw() const override;
    bool ProvidesAxis(std::string_view name) const override { return name == axisX || name == axisY; }
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<TouchStick>& t);

private:
    void Follow(engine::Vector2 point);
    engine::Vector2 deflection_;
};

} // namespace kits::touch
