/*
 * Turns SDL events into the current engine's device state and answers questions about it.
 * HandleEvent updates lasting values such as held keys and positions at once, and collects motion,
 * scrolling and pointer samples in pending fields. The getters for motion, edges, touches and
 * samples read separate per-frame fields, which change when the input pass moves the collected
 * data over. Start and Stop bracket the use of real controllers and the accelerometer, while
 * events are accepted with or without them.
 */
#include "engine/input/InputDevices.h"

#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/input/InputSystem.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// With no input system the getters read one shared default state, so they need no null checks. It
// is static because a reference to it is returned.
const detail::DeviceState& Read() {
    static const detail::DeviceState none;
    InputSystem* s = InputSystem::Find();
    return s ? s->devices() : none;
}

detail::DeviceState* Write() { return Engine::HasCurrent() ? &InputSystem::Get().devices() : nullptr; }

size_t Index(KeyCode k) { return static_cast<size_t>(k); }

// Guards the array index made by Index; a code of 0 or less counts as no key.
bool ValidKey(KeyCode k) { return static_cast<int>(k) > 0 && static_cast<int>(k) < KeyCodeCount; }

// SDL numbers the middle button before the right one, while the game puts right at 1 and middle at
// 2, so the codes are mapped one by one. -1 means the button has no slot.
int MouseButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    case SDL_BUTTON_X2:
        return 4;
    default:
        return -1;
    }
}

// SDL's range is lopsided: -32768 / 32767 is slightly below -1, and the clamp brings it back to
// exactly -1.
float StickValue(int16_t v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

std::optional<GamepadAxis> AxisFromSdl(uint8_t axis) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return GamepadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
        return GamepadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return GamepadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return GamepadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        return GamepadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        return GamepadAxis::RightTrigger;
    default:
        return std::nullopt;
    }
}

// Codes outside the list give an empty result, and HandleEvent then drops the event before
// anything is indexed.
std::optional<GamepadButton> ButtonFromSdl(uint8_t button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return GamepadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
        return GamepadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
        return GamepadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
        return GamepadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
        return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return GamepadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START:
        return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return GamepadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return GamepadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return GamepadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return GamepadButton::DpadRight;
    default:
        return std::nullopt;
    }
}

// Works the shared button out from all controllers again, so letting go on one while another still
// holds it gives no release. Set records an edge just when the combined value changes.
void RefreshGamepadButton(detail::DeviceState& d, size_t b) {
    bool held = false;
    for (const auto& [id, pad] : d.gamepads)
        held = held || pad.buttons[b];
    d.gamepadButtons[b].Set(held);
}

void OpenGamepad(detail::DeviceState& d, int deviceIndex) {
    // SDL says yes here just for joysticks it has a mapping for, which is why Start loads the
    // mapping file before opening anything.
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        Log::Warning("input: cannot open game controller ", deviceIndex, ": ", SDL_GetError());
        return;
    }
    // The device index serves for opening and can shift as devices come and go. Later events carry
    // the instance id, so the map is keyed by that.
    int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    detail::Gamepad& pad = d.gamepads[id];
    if (pad.handle) {
        // Already open (start-up opens what is plugged in, and SDL announces it too): SDL counts
        // opens, so give this one back.
        SDL_GameControllerClose(gc);
        return;
    }
    pad.handle = gc;
    Log::Info("input: game controller '", SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "?", "'");
}

void CloseGamepad(detail::DeviceState& d, int32_t id) {
    auto it = d.gamepads.find(id);
    if (it == d.gamepads.end()) return;
    // The handle is null for an entry created by a controller event without a successful open.
    if (it->second.handle) SDL_GameControllerClose(it->second.handle);
    // Erase first, refresh after: the buttons this controller held then show as released unless
    // another controller holds them too.
    d.gamepads.erase(it);
    for (size_t b = 0; b < d.gamepadButtons.size(); ++b)
        RefreshGamepadButton(d, b);
}

// SDL reports finger positions as fractions of the window. With no known screen size the window is
// asked, and failing that 1280x720 is assumed: (0.5, 0.5) becomes (640, 360).
Vector2 FingerPixels(const detail::DeviceState& d, const SDL_TouchFingerEvent& f) {
    Vector2 screen = d.screenSize;
    if (screen.x <= 0 || screen.y <= 0) {
        int w = 0, h = 0;
        if (SDL_Window* win = SDL_GetWindowFromID(f.windowID)) SDL_GetWindowSize(win, &w, &h);
        screen = w > 0 && h > 0 ? Vector2(static_cast<float>(w), static_cast<float>(h)) : Vector2(1280, 720);
    }
    return {f.x * screen.x, f.y * screen.y};
}

// The smallest finger id no finger on the screen uses.
int FreeFingerId(const detail::DeviceState& d) {
    // Ids 0 and 2 in use give 1. A lifted finger stays listed for a while but frees its id at
    // once. The loop ends because the list is finite.
    for (int id = 0;; ++id) {
        bool used = false;
        for (const auto& t : d.touches)
            used = used || (!t.ended && !t.canceled && t.touch.fingerId == id);
        if (!used) return id;
    }
}

// Finished touches are skipped because the same device and finger pair can come back for a new
// touch while the old record is still listed.
detail::TouchRecord* FindFinger(detail::DeviceState& d, int64_t device, int64_t finger) {
    for (auto& t : d.touches)
        if (t.device == device && t.finger == finger && !t.ended && !t.canceled) return &t;
    return nullptr;
}

void HandleFinger(detail::DeviceState& d, const SDL_TouchFingerEvent& f, uint32_t type) {
    Vector2 pos = FingerPixels(d, f);
    if (type == SDL_FINGERDOWN) {
        detail::TouchRecord t;
        t.device = f.touchId;
        t.finger = f.fingerId;
        // Picked before the record joins the list; its default id of 0 would otherwise count as
        // taken.
        t.touch.fingerId = FreeFingerId(d);
        t.touch.position = pos;
        t.began = true;
        d.touches.push_back(t);
        d.pendingPointers.push_back({t.touch.fingerId, PointerPhase::Down, pos});
        return;
    }
    detail::TouchRecord* t = FindFinger(d, f.touchId, f.fingerId);
    // A motion or lift without a recorded touch-down has nothing to update and is dropped.
    if (!t) return;
    // Measured against the old position, so it has to come before the overwrite. Several events
    // add up: x going 100, 104, 110 gives 10.
    t->accumulatedDelta += pos - t->touch.position;
    t->touch.position = pos;
    if (type == SDL_FINGERMOTION) {
        t->moved = true;
        d.pendingPointers.push_back({t->touch.fingerId, PointerPhase::Move, pos});
    } else {
        // The record is marked, not removed, so the lift can still be reported in a frame.
        t->ended = true;
        d.pendingPointers.push_back({t->touch.fingerId, PointerPhase::Up, pos});
    }
}

// SDL's accelerometer reports the push against gravity in the device's natural (portrait) axes;
// the game wants gravity's pull in screen axes.
Vector3 ScreenAcceleration(const float* data) {
    // Lying flat face up, the sensor reads about +9.8 on z, which becomes -1 here.
    Vector3 a{-data[0] / SDL_STANDARD_GRAVITY, -data[1] / SDL_STANDARD_GRAVITY,
              -data[2] / SDL_STANDARD_GRAVITY};
    switch (SDL_GetDisplayOrientation(0)) {
    case SDL_ORIENTATION_LANDSCAPE:
        // In this orientation the device's right side is up, so gravity is (-1, 0, 0) in device
        // axes and turns into (0, -1, 0), down the screen. z is the axis of the turn and stays as
        // it is.
        return {-a.y, a.x, a.z};
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
        return {a.y, -a.x, a.z};
    case SDL_ORIENTATION_PORTRAIT_FLIPPED:
        return {-a.x, -a.y, a.z};
    default:
        return a;
    }
}

} // namespace

bool InputDevices::Start(const std::string& controllerDatabase) {
    detail::DeviceState* d = Write();
    if (!d) return false;
    // A repeated Start succeeds without opening anything twice.
    if (d->started) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
        Log::Warning("input: game controllers and sensors unavailable: ", SDL_GetError());
        return false;
    }
    d->started = true;
    // An unreadable mapping file is logged and Start carries on with the mappings SDL already has.
    if (!controllerDatabase.empty()) {
        int added = SDL_GameControllerAddMappingsFromFile(controllerDatabase.c_str());
        if (added < 0)
            Log::Error("input: cannot read the controller database '", controllerDatabase,
                       "': ", SDL_GetError());
        else
            Log::Info("input: ", added, " controller mappings from '", controllerDatabase, "'");
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        OpenGamepad(*d, i);
    // Takes the first accelerometer that opens; if opening one fails, the pointer stays null and
    // the next is tried.
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (!d->accelerometer && SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL)
            d->accelerometer = SDL_SensorOpen(i);
    return true;
}

void InputDevices::Stop() {
    InputSystem* s = InputSystem::Find();
    if (!s || !s->devices().started) return;
    detail::DeviceState& d = s->devices();
    // CloseGamepad erases the entry, so the loop takes the first one afresh each time instead of
    // keeping an iterator.
    while (!d.gamepads.empty())
        CloseGamepad(d, d.gamepads.begin()->first);
    if (d.accelerometer) SDL_SensorClose(d.accelerometer);
    d.accelerometer = nullptr;
    d.accelerometerReading = false;
    // Comes after the devices are closed, since their handles depend on these subsystems. The
    // flags match those in Start because SDL counts each subsystem's starts and stops.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
    d.started = false;
}

bool InputDevices::Started() { return Read().started; }

void InputDevices::HandleEvent(const SDL_Event& e) {
    detail::DeviceState* dp = Write();
    if (!dp) return;
    detail::DeviceState& d = *dp;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // While a key is held down the system repeats its key-down event; those are not new
        // presses.
        if (e.key.repeat) break;
        KeyCode k = KeyCodeFromSdl(e.key.keysym.sym);
        if (ValidKey(k)) d.keys[Index(k)].Set(e.type == SDL_KEYDOWN);
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break; // the finger events carry it
        d.mousePosition = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
        // Motion adds up over the events of a frame, while the position is simply replaced: steps
        // of 3 and 4 give 7.
        d.pendingMouseDelta += {static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)};
        // Moves become pointer samples just while the left button is down, since a finger has no
        // hovering either. `held` changes as soon as the press is handled, so Down comes before
        // the first Move.
        if (d.keys[Index(KeyCode::Mouse0)].held)
            d.pendingPointers.push_back({MousePointerId, PointerPhase::Move, d.mousePosition});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL can also send touches as mouse clicks. Letting those through would press Mouse0 and
        // add a second pointer for the same finger.
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int b = MouseButtonIndex(e.button.button);
        if (b < 0) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        d.mousePosition = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
        d.keys[Index(MouseButtonKey(b))].Set(down);
        if (b == 0)
            d.pendingPointers.push_back(
                {MousePointerId, down ? PointerPhase::Down : PointerPhase::Up, d.mousePosition});
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // With the flipped setting SDL reports the opposite sign, so -1.5 is turned back into 1.5.
        float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        d.pendingScroll += Vector2(e.wheel.preciseX, e.wheel.preciseY) * flip;
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        HandleFinger(d, e.tfinger, e.type);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // Before Start this is ignored; Start itself opens whatever is plugged in by then. `which`
        // is a device index in this event.
        if (d.started) OpenGamepad(d, e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        // Here `which` is the instance id, the key of the map, and not a device index.
        CloseGamepad(d, e.cdevice.which);
        break;
    case SDL_CONTROLLERAXISMOTION: {
        auto axis = AxisFromSdl(e.caxis.axis);
        if (!axis) break;
        float v = StickValue(e.caxis.value);
        // Up is positive for sticks here, as it is for every other axis of the game.
        if (*axis == GamepadAxis::LeftY || *axis == GamepadAxis::RightY) v = -v;
        // Triggers rest at 0 and have no negative side.
        if (*axis == GamepadAxis::LeftTrigger || *axis == GamepadAxis::RightTrigger) v = std::max(0.0f, v);
        // The lookup creates an entry for an unknown id, so events handed in without an opened
        // controller still work. Such an entry counts in GamepadCount.
        d.gamepads[e.caxis.which].axes[static_cast<size_t>(*axis)] = v;
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        auto button = ButtonFromSdl(e.cbutton.button);
        if (!button) break;
        size_t b = static_cast<size_t>(*button);
        // The controller's own state is stored first, because the refresh reads it back from the
        // map.
        d.gamepads[e.cbutton.which].buttons[b] = e.type == SDL_CONTROLLERBUTTONDOWN;
        RefreshGamepadButton(d, b);
        break;
    }
    case SDL_SENSORUPDATE: {
        SDL_Sensor* sensor = SDL_SensorFromInstanceID(e.sensor.which);
        // A sensor that cannot be found is let through, so readings handed in without an opened
        // device count; one known to be of another type is not.
        if (sensor && SDL_SensorGetType(sensor) != SDL_SENSOR_ACCEL) break;
        d.acceleration = ScreenAcceleration(e.sensor.data);
        d.accelerometerReading = true;
        break;
    }
    case SDL_WINDOWEVENT:
        // SDL sends this for sizes set by code as well as for those dragged by the user.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            d.screenSize = {static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)};
        break;
    default:
        break;
    }
}

void InputDevices::SetScreenSize(Vector2 pixels) {
    if (detail::DeviceState* d = Write()) d->screenSize = pixels;
}

Vector2 InputDevices::ScreenSize() {
    Vector2 s = Read().screenSize;
    // Both sides have to be positive, otherwise the same 1280x720 as in FingerPixels is used.
    return s.x > 0 && s.y > 0 ? s : Vector2(1280, 720);
}

// The range check comes first, so an invalid key reads as not pressed. `held` follows events
// immediately; `down` and `up` change when Latch runs.
bool InputDevices::GetKey(KeyCode key) { return ValidKey(key) && Read().keys[Index(key)].held; }
bool InputDevices::GetKeyDown(KeyCode key) { return ValidKey(key) && Read().keys[Index(key)].down; }
bool InputDevices::GetKeyUp(KeyCode key) { return ValidKey(key) && Read().keys[Index(key)].up; }

// Mouse buttons count too, as they share the key array.
bool InputDevices::AnyKey() {
    for (const auto& k : Read().keys)
        if (k.held) return true;
    return false;
}

bool InputDevices::AnyKeyDown() { return Read().anyKeyDown; }

Vector2 InputDevices::MousePosition() { return Read().mousePosition; }
Vector2 InputDevices::MouseDelta() { return Read().mouseDelta; }
Vector2 InputDevices::MouseScrollDelta() { return Read().mouseScroll; }
bool InputDevices::GetMouseButton(int button) { return GetKey(MouseButtonKey(button)); }
bool InputDevices::GetMouseButtonDown(int button) { return GetKeyDown(MouseButtonKey(button)); }
bool InputDevices::GetMouseButtonUp(int button) { return GetKeyUp(MouseButtonKey(button)); }

int InputDevices::TouchCount() { return static_cast<int>(Read().frameTouches.size()); }

Touch InputDevices::GetTouch(int index) {
    const auto& t = Read().frameTouches;
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(index)];
}

// These are references to the live lists, whose contents change from frame to frame; copy what has
// to last longer.
const std::vector<Touch>& InputDevices::Touches() { return Read().frameTouches; }
const std::vector<PointerSample>& InputDevices::PointerSamples() { return Read().framePointers; }

int InputDevices::GamepadCount() { return static_cast<int>(Read().gamepads.size()); }

float InputDevices::GetGamepadAxis(GamepadAxis axis) {
    // Count is the array's size, so using it as an index would read past the end.
    if (axis == GamepadAxis::Count) return 0.0f;
    float best = 0.0f;
    for (const auto& [id, pad] : Read().gamepads) {
        float v = pad.axes[static_cast<size_t>(axis)];
        // Compares distance from 0 and keeps the sign: -0.8 and 0.5 give -0.8. On equal distance
        // the lower instance id wins, and without controllers the result is 0.
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

// Reads the combined state kept by RefreshGamepadButton, not the single controllers.
bool InputDevices::GetGamepadButton(GamepadButton b) {
    return b != GamepadButton::Count && Read().gamepadButtons[static_cast<size_t>(b)].held;
}
bool InputDevices::GetGamepadButtonDown(GamepadButton b) {
    return b != GamepadButton::Count && Read().gamepadButtons[static_cast<size_t>(b)].down;
}
bool InputDevices::GetGamepadButtonUp(GamepadButton b) {
    return b != GamepadButton::Count && Read().gamepadButtons[static_cast<size_t>(b)].up;
}

Vector3 InputDevices::Acceleration() {
    const detail::DeviceState& d = Read();
    return d.simulatedAcceleration ? *d.simulatedAcceleration : d.acceleration;
}

// Turns true with the first reading, not when the sensor is opened, and false again in Stop.
bool InputDevices::HasAccelerometer() { return Read().accelerometerReading; }

// An empty value ends the simulation, and Acceleration returns to the stored reading.
void InputDevices::SimulateAcceleration(std::optional<Vector3> value) {
    if (detail::DeviceState* d = Write()) d->simulatedAcceleration = value;
}

} // namespace engine
