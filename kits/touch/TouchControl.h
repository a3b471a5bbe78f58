#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Sprite.h"

#include <optional>
#include <string_view>

namespace kits::touch {

// An on-screen control: a UI element (a RectTransform under a canvas, with an image or another
// graphic that takes pointer hits) that keeps one pointer, a finger or the mouse, from the moment it
// goes down on it until it comes up, wherever the pointer moves meanwhile. The UI routes the pointers;
// the touch system turns the control's state into named values in the input pass.
class TouchControl : public engine::Behaviour, public engine::PointerHandler {
    CONVOY_COMPONENT(TouchControl, engine::Behaviour)
public:
    bool interactable = true;
    // The kit's own marks over the UI's graphics (a stick's knob, the wheel's grip).
    bool visible = true;
    engine::Color color{1, 1, 1, 0.5f};
    // The marks' picture (a round knob), tinted by `color`; none: a plain square.
    std::shared_ptr<engine::Sprite> markSprite;

    // Where it is on the screen now, in pixels (origin top left): its RectTransform's rectangle.
    engine::Rect ScreenRect() const;
    // Pixels per canvas unit of its canvas (1 outside one), so drags measure alike on every screen.
    float Scale() const;

    bool IsPressed() const { return pointerId_.has_value(); }
    std::optional<int> pointerId() const { return pointerId_; }

    void OnEnable() override;
    void OnDisable() override;

    // PointerHandler: the press and the drag both stay with the control from the first touch.
    unsigned PointerRoles() const override { return Press | Drag; }
    bool DragStartsAtOnce() const override { return true; }
    void OnPointerDown(const engine::PointerData& d) override;
    void OnBeginDrag(const engine::PointerData& d) override { OnDrag(d); }
    void OnDrag(const engine::PointerData& d) override;
    void OnPointerUp(const engine::PointerData& d) override;

    // What each kind of control does with its pointer.
    virtual void PointerDown(engine::Vector2 /*point*/) {}
    virtual void PointerDrag(engine::Vector2 /*point*/, engine::Vector2 /*delta*/) {}
    virtual void PointerUp(engine::Vector2 /*point*/, bool /*canceled*/) {}
    // Once per input pass, after the pointers: settle state and supply named values.
    virtual void Tick(float /*dt*/) {}
    virtual void Feed() {}
    virtual void Draw() const {}
    // The names this control feeds, so that they resolve.
    virtual bool ProvidesAxis(std::string_view /*name*/) const { return false; }
    virtual bool ProvidesButton(std::string_view /*name*/) const { return false; }

    static void Reflect(engine::TypeBuilder<TouchControl>& t);

protected:
    // A mark of side `size` centred on `centre` (screen pixels), drawn stronger than `color` so it
    // stands out over the control's own graphic: the mark sprite, else a square.
    void DrawMark(engine::Vector2 centre, float size) const;

private:
    std::optional<int> pointerId_;
    engine::Vector2 lastPoint_;
};

} // namespace kits::touch
