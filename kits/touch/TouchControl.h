#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <optional>
#include <string_view>

namespace kits::touch {

// An on-screen control: a rectangle of the screen that takes one pointer (a finger, or the mouse on
// the desktop) from the moment it goes down inside until it comes up. The rectangle is laid out
// against a reference screen height so that a phone and a desktop window show the same layout.
class TouchControl : public engine::Behaviour {
    CONVOY_COMPONENT(TouchControl, engine::Behaviour)
public:
    // Point of the screen the control hangs from, 0..1 each way (0, 0 the top left).
    engine::Vector2 anchor{0.5f, 0.5f};
    // Point of the control placed at the anchor, 0..1 each way.
    engine::Vector2 pivot{0.5f, 0.5f};
    // Offset from the anchor and size, in pixels of a screen `referenceHeight` pixels high.
    engine::Vector2 position;
    engine::Vector2 size{160, 160};
    float referenceHeight = 720.0f;
    // Higher takes pointers first and draws on top.
    int order = 0;
    bool interactable = true;
    bool visible = true;
    engine::Color color{1, 1, 1, 0.35f};

    // Where it is on the screen now, in pixels (origin top left).
    engine::Rect ScreenRect() const;
    // Places it at a fixed pixel rectangle instead of the anchored layout (code-built screens, tests).
    void SetScreenRect(engine::Rect rect) { fixedRect_ = rect; }

    bool IsPressed() const { return pointerId_.has_value(); }
    std::optional<int> pointerId() const { return pointerId_; }

    void OnEnable() override;
    void OnDisable() override;

    // Called by the touch system, in its input pass.
    virtual bool HitTest(engine::Vector2 point) const { return ScreenRect().Contains(point); }
    virtual void PointerDown(engine::Vector2 /*point*/) {}
    virtual void PointerDrag(engine::Vector2 /*point*/, engine::Vector2 /*delta*/) {}
    virtual void PointerUp(engine::Vector2 /*point*/, bool /*canceled*/) {}
    // Once per input pass, after the pointers: settle state and supply named values.
    virtual void Tick(float /*dt*/) {}
    virtual void Feed() {}
    virtual void Draw() const;
    // The names this control feeds, so that they resolve.
    virtual bool ProvidesAxis(std::string_view /*name*/) const { return false; }
    virtual bool ProvidesButton(std::string_view /*name*/) const { return false; }

    static void Reflect(engine::TypeBuilder<TouchControl>& t);

protected:
    float Scale() const;

private:
    friend class TouchSystem;
    std::optional<int> pointerId_;
    engine::Vector2 lastPoint_;
    std::optional<engine::Rect> fixedRect_;
};

} // namespace kits::touch
