#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerHandler.h"

#include <cstdint>
#include <vector>

namespace engine {

class Graphic;

// A control the player presses: it tints its target graphic by state (normal, hovered, pressed,
// disabled). It reacts only while interactable, and while every canvas group above it is.
class Selectable : public Behaviour, public PointerHandler {
    CONVOY_COMPONENT(Selectable, Behaviour)
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;
    Ref<Graphic> targetGraphic; // none: the graphic on this object
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // While held the control and what it holds shrink to this (eased in and out), so a press shows.
    float pressScale = 0.95f;

    static void Reflect(TypeBuilder<Selectable>& t);

    void SetInteractable(bool value) { interactable = value; }
    bool IsInteractable() const;
    State state() const;
    // Held down by a pointer that is still over it.
    bool IsPressed() const;
    bool IsHovered() const { return !hovering_.empty(); }
    // Applies the state colour to the target graphic (the UI system does it every frame).
    void RefreshTint(bool groupsAllow);
    // Eases the press in or out (the UI system does it every frame).
    void EasePress(bool groupsAllow);
    // 1, or less while pressed: how much the control is drawn shrunk about its centre this frame.
    float VisualScale() const { return 1.0f + (pressScale - 1.0f) * press_; }
    // Brings what the control shows in line with its value (fill, handle, check mark); every frame.
    virtual void RefreshVisuals() {}

    unsigned PointerRoles() const override { return Press; }
    void OnPointerEnter(const PointerData& p) override;
    void OnPointerExit(const PointerData& p) override;
    void OnPointerDown(const PointerData& p) override;
    void OnPointerUp(const PointerData& p) override;

    void Awake() override;
    void OnDisable() override;

protected:
    bool IsHeldBy(int pointerId) const;
    // Pointers that pressed this control and have not been released.
    std::vector<int> pressing_;
    std::vector<int> hovering_;

private:
    float press_ = 0;          // 0 released .. 1 fully pressed
    uint64_t pressFrame_ = 0;  // the frame it last eased in
};

} // namespace engine
