#pragma once

#include <string>
#include <string_view>

namespace engine {

// Named axes and buttons, the way game code reads input. Devices, on-screen controls and scripts
// all feed the same names; a value set by a script holds until the script changes it.
class Input {
public:
    // -1..1 (smoothed where a device smooths), and the raw value.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static bool GetButton(std::string_view name);
    // Went down / up this frame.
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);

    // Scripted values, for playthroughs and acceptance checks.
    static void SetAxis(std::string_view name, float value);
    static void SetButton(std::string_view name, bool down);
    static void ClearScripted();

    // Called once a frame, before anything reads input: turns this frame's presses into edges.
    static void BeginFrame();
};

} // namespace engine
