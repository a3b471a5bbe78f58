#pragma once

#include <string>
#include <string_view>

namespace engine {

// Named axes and buttons, the way game code reads input. Devices, on-screen controls and scripts
// all feed the same names; a value set by a script holds until the script changes it.
// Several sources may feed one name: a button is held while any of them holds it, an axis reads
// the source pushed furthest from 0 (a script wins a tie).
// The values live in the current engine; without one every name reads 0 and writes are dropped.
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

    // Values of devices and on-screen controls, supplied afresh in every input pass by a feeder
    // (InputSystem::AddFeeder). Axes are not clamped: mouse motion can exceed 1. `tapped` reports a
    // press and release that both happened since the previous pass.
    static void FeedAxis(std::string_view name, float value, float raw);
    static void FeedAxis(std::string_view name, float value) { FeedAxis(name, value, value); }
    static void FeedButton(std::string_view name, bool held, bool tapped = false);

    // Called once a frame, before anything reads input: turns this frame's presses into edges. The
    // input system calls it in its input pass.
    static void BeginFrame();
};

} // namespace engine
