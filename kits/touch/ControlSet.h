#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
template <class S>
class RecordBuilder;
}

namespace kits::touch {

// A named button and the keys and game-controller buttons that hold it. Keys by name ("R",
// "LeftShift", "Mouse0"); controller buttons "A", "B", "X", "Y", "Back", "Start", "LeftStick",
// "RightStick", "LeftShoulder", "RightShoulder", "DpadUp", "DpadDown", "DpadLeft", "DpadRight".
struct ButtonBinding {
    std::string name;
    std::vector<std::string> keys;
    std::vector<std::string> gamepad;
    static void Reflect(engine::RecordBuilder<ButtonBinding>& r);
};

// A named axis: keys that push it to +1 and -1 (smoothed the way a keyboard axis is: it moves
// toward the keys' value at `sensitivity` per second and falls back at `gravity`; `snap` jumps to 0
// when the direction reverses), and one device source scaled by `scale`. Sources: "MouseX",
// "MouseY" (pixels of motion, up positive), "MouseWheel" (notches), "LeftX", "LeftY", "RightX",
// "RightY", "LeftTrigger", "RightTrigger", "DpadX", "DpadY", "AccelerationX".
struct AxisBinding {
    std::string name;
    std::vector<std::string> positiveKeys;
    std::vector<std::string> negativeKeys;
    std::string source;
    float scale = 1.0f;
    float deadZone = 0.0f; // of the source, before scaling
    float sensitivity = 3.0f;
    float gravity = 3.0f;
    bool snap = true;
    static void Reflect(engine::RecordBuilder<AxisBinding>& r);
};

// The names the game asks for and what feeds them on the desktop. On-screen controls add their own
// values to the same names.
struct ControlSet {
    std::vector<AxisBinding> axes;
    std::vector<ButtonBinding> buttons;

    const AxisBinding* FindAxis(std::string_view name) const;
    const ButtonBinding* FindButton(std::string_view name) const;
    // Adds or replaces entries by name.
    void Merge(const ControlSet& other);

    // The game's standard set: W A S D and the arrow keys, mouse look and buttons, the usual first
    // person keys and a game controller's sticks, triggers, d-pad and buttons.
    static const ControlSet& Standard();
};

} // namespace kits::touch
