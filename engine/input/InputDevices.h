#pragma once

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

#include <optional>
#include <string>
#include <vector>

union SDL_Event;

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen. Finger ids are small numbers, reused once a finger has lifted.
struct Touch {
    int fingerId = 0;
    Vector2 position;      // pixels, origin at the top left
    Vector2 deltaPosition; // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

enum class PointerPhase { Down, Move, Up, Cancel };

// A finger or the left mouse button going down, moving and coming up, in the order it happened.
// The host hands these to the UI (UI::InjectPointer), which routes them to on-screen controls, so
// the mouse acts as a touch on the desktop.
struct PointerSample {
    int pointerId = 0; // the finger id, or MousePointerId
    PointerPhase phase = PointerPhase::Down;
    Vector2 position; // pixels, origin at the top left
};
inline constexpr int MousePointerId = -1;

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
enum class GamepadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

// The state of the keyboard, mouse, touch screen, game controllers and accelerometer of the current
// engine, fed by SDL events through HandleEvent. Edges (went down, went up, touch phases, mouse
// motion) are per frame: what arrived before the frame's input pass shows in that frame.
// Without Start (headless) no device is opened; events handed in still count, which is how tests
// press keys.
class InputDevices {
public:
    // Opens game controllers and the accelerometer. `controllerDatabase` is a file of controller
    // mappings added to SDL's own; without one SDL's built-in database is used. False when SDL's
    // controller support could not start (the game still runs on keyboard, mouse and touch).
    static bool Start(const std::string& controllerDatabase = {});
    static void Stop();
    static bool Started();

    // Called by the window host for every SDL event.
    static void HandleEvent(const SDL_Event& event);

    // The drawable size, for turning normalised touch coordinates into pixels. Window size events
    // keep it up to date; the window host sets the first value.
    static void SetScreenSize(Vector2 pixels);
    static Vector2 ScreenSize();

    // Keyboard, with the mouse buttons as Mouse0..Mouse4.
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool AnyKey();
    static bool AnyKeyDown();

    // Mouse: position in pixels (origin top left), motion and wheel notches this frame.
    static Vector2 MousePosition();
    static Vector2 MouseDelta();
    static Vector2 MouseScrollDelta();      // y > 0: wheel turned away from the user
    static bool GetMouseButton(int button); // 0 left, 1 right, 2 middle
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    // Fingers on the screen this frame; a lifted finger shows once more with phase Ended.
    static int TouchCount();
    static Touch GetTouch(int index); // a default touch when the index is out of range
    static const std::vector<Touch>& Touches();
    static const std::vector<PointerSample>& PointerSamples();

    // Game controllers, all of them together: an axis reads the controller pushed furthest, a
    // button is held when any controller holds it. Sticks read -1..1 with up and right positive;
    // triggers 0..1.
    static int GamepadCount();
    static float GetGamepadAxis(GamepadAxis axis);
    static bool GetGamepadButton(GamepadButton button);
    static bool GetGamepadButtonDown(GamepadButton button);
    static bool GetGamepadButtonUp(GamepadButton button);

    // Acceleration in units of gravity in screen axes: x > 0 when the right edge of the screen is
    // lower, y > 0 when the top edge is higher, z = -1 lying flat face up. Without an accelerometer
    // the left and right arrow keys tilt the device. A simulated value (tests, playthroughs) wins.
    static Vector3 Acceleration();
    static bool HasAccelerometer();
    static void SimulateAcceleration(std::optional<Vector3> value);

    // How fast the arrow keys tilt the stand-in, in g per second.
    static constexpr float KeyTiltRate = 4.0f;
};

} // namespace engine
