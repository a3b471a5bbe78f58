#pragma once

#include "engine/core/Math.h"

namespace engine {

// What a UI component receives about a pointer. Positions are window pixels, origin at the top left.
struct PointerData {
    int pointerId = 0;
    Vector2 position;
    Vector2 pressPosition;
    Vector2 delta; // since this pointer's previous event
    bool isMouse = false;
};

// Implemented by UI components that take pointer input. The UI system looks for them from the element
// under the pointer upwards: the first that presses takes down, up and click; the first that drags
// takes the drag, which may start on another element than the press (a button in a scroll strip).
class PointerHandler {
public:
    enum Role : unsigned { Press = 1u << 0, Drag = 1u << 1 };

    virtual ~PointerHandler() = default;
    virtual unsigned PointerRoles() const = 0;
    // Drags that start with the press instead of after the drag threshold (slider handles).
    virtual bool DragStartsAtOnce() const { return false; }

    virtual void OnPointerEnter(const PointerData&) {}
    virtual void OnPointerExit(const PointerData&) {}
    virtual void OnPointerDown(const PointerData&) {}
    // Always follows a down delivered to the same handler, also when the press was cancelled.
    virtual void OnPointerUp(const PointerData&) {}
    // Released over the same handler that got the press, and no drag took the press over.
    virtual void OnPointerClick(const PointerData&) {}
    virtual void OnBeginDrag(const PointerData&) {}
    virtual void OnDrag(const PointerData&) {}
    virtual void OnEndDrag(const PointerData&) {}
};

} // namespace engine
