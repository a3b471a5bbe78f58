#pragma once

// The input area's own state, shared by Input, InputDevices and InputSystem. Not for other areas:
// they go through those three.

#include "engine/input/InputDevices.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct _SDL_GameController;
struct _SDL_Sensor;

namespace engine::detail {

// A button seen frame by frame: `held` follows the device, the edges are what the frame reports.
// A press and release that both land between two frames still report down and up.
struct Edges {
    bool held = false;
    bool pressed = false; // went down since the last latch
    bool released = false;
    bool down = false;
    bool up = false;

    void Set(bool value) {
        if (value && !held) pressed = true;
        if (!value && held) released = true;
        held = value;
    }
    void Latch() {
        down = pressed;
        up = released;
        pressed = released = false;
    }
};

struct NamedButton {
    Edges scripted;
    bool fed = false;       // held by a device or control this frame
    bool fedTapped = false; // pressed and released within this frame
    bool held = false, wasHeld = false, down = false, up = false;
};

struct NamedAxis {
    std::optional<float> scripted;
    float fed = 0, fedRaw = 0;
};

struct NamedState {
    std::map<std::string, NamedAxis, std::less<>> axes;
    std::map<std::string, NamedButton, std::less<>> buttons;
};

struct Gamepad {
    _SDL_GameController* handle = nullptr;
    std::array<float, static_cast<size_t>(GamepadAxis::Count)> axes{};
    std::array<bool, static_cast<size_t>(GamepadButton::Count)> buttons{};
};

struct TouchRecord {
    int64_t device = 0, finger = 0;
    Touch touch;
    Vector2 accumulatedDelta;
    bool began = false, moved = false, ended = false, canceled = false;
    bool reportedEnd = false;
};

struct DeviceState {
    std::array<Edges, static_cast<size_t>(KeyCode::Count)> keys{};
    bool anyKeyDown = false;

    Vector2 mousePosition, mouseDelta, mouseScroll;
    Vector2 pendingMouseDelta, pendingScroll;

    std::vector<TouchRecord> touches;
    std::vector<Touch> frameTouches;
    std::vector<PointerSample> pendingPointers, framePointers;

    std::map<int32_t, Gamepad> gamepads; // by SDL joystick instance id
    std::array<Edges, static_cast<size_t>(GamepadButton::Count)> gamepadButtons{};

    _SDL_Sensor* accelerometer = nullptr;
    bool accelerometerReading = false;
    Vector3 acceleration{0, 0, -1};
    float keyTilt = 0;
    std::optional<Vector3> simulatedAcceleration;

    Vector2 screenSize;
    bool started = false;
};

} // namespace engine::detail
