#pragma once

#include "kits/touch/TouchControl.h"

#include <string>

namespace kits::touch {

// An on-screen button feeding a named button. Held while a pointer that went down on it stays
// down; as a toggle each press flips it on or off instead.
class TouchButton : public TouchControl {
    CONVOY_COMPONENT(TouchButton, TouchControl)
public:
    std::string button = "Fire";
    bool toggle = false;

    // This button alone, as of this frame's input pass.
    bool GetButton() const { return held_; }
    bool GetButtonDown() const { return down_; }
    bool GetButtonUp() const { return up_; }
    // Turns a toggle on or off from code (a toggle that a new level starts switched off).
    void SetToggled(bool on);

    void PointerDown(engine::Vector2 point) override;
    void PointerUp(engine::Vector2 point, bool canceled) override;
    void Tick(float dt) override;
    void Feed() override;
    bool ProvidesButton(std::string_view name) const override { return name == button; }
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<TouchButton>& t);

private:
    bool on_ = false;       // state being built from this pass's pointers
    bool pressed_ = false;  // went on during this pass
    bool released_ = false; // went off during this pass
    bool held_ = false, down_ = false, up_ = false, tapped_ = false;
};

} // namespace kits::touch
