#pragma once

#include "engine/core/Math.h"
#include "engine/ui/PointerEvent.h"

namespace engine {

class GameObject;

// The entry points of the UI for hosts and input devices.
class UI {
public:
    // Queues a pointer sample for the current engine's UI; it is routed at the start of the next frame
    // (or of this one, when the host injects before the UI's input step). Mouse and fingers alike.
    static void InjectPointer(const PointerEvent& event);
    // The topmost element that takes pointer hits at this pixel, if any.
    static GameObject* ElementAt(Vector2 pixel);
    static bool IsPointerOverUI(Vector2 pixel) { return ElementAt(pixel) != nullptr; }
    // Whether the pointer went down on a UI element and has not been released: touches the UI owns
    // should not also steer the camera.
    static bool IsPointerCaptured(int pointerId);
};

} // namespace engine
