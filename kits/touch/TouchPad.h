#pragma once

#include "kits/touch/TouchControl.h"

#include <string>

namespace kits::touch {

// A look pad: while a pointer drags across it, it gives the drag of this frame as two axes (right
// and up positive), in pixels of the reference screen times `sensitivity`; 0 when not dragged.
class TouchPad : public TouchControl {
    CONVOY_COMPONENT(TouchPad, TouchControl)
public:
    std::string axisX = "Mouse X";
    std::string axisY = "Mouse Y";
    float sensitivity = 0.1f;

    engine::Vector2 Delta() const { return delta_; }

    void PointerDrag(engine::Vector2 point, engine::Vector2 delta) override;
    void Tick(float dt) override;
    void Feed() override;
    void Draw() const override {}
    bool ProvidesAxis(std::string_view name) const override { return name == axisX || name == axisY; }

    static void Reflect(engine::TypeBuilder<TouchPad>& t);

private:
    engine::Vector2 pending_, delta_;
};

} // namespace kits::touch
