#include "engine/input/Input.h"

#include <algorithm>
#include <map>

namespace engine {
namespace {

struct ButtonState {
    bool down = false;      // current
    bool wasDown = false;   // at the previous frame
    bool pressed = false;   // went down during the frame being built
    bool released = false;
    bool downEdge = false;  // what GetButtonDown reports this frame
    bool upEdge = false;
};

struct State {
    std::map<std::string, float, std::less<>> axes;
    std::map<std::string, ButtonState, std::less<>> buttons;
};

State& S() {
    static State s;
    return s;
}

} // namespace

float Input::GetAxis(std::string_view name) { return GetAxisRaw(name); }

float Input::GetAxisRaw(std::string_view name) {
    auto& a = S().axes;
    auto it = a.find(name);
    return it == a.end() ? 0.0f : it->second;
}

bool Input::GetButton(std::string_view name) {
    auto& b = S().buttons;
    auto it = b.find(name);
    return it != b.end() && it->second.down;
}

bool Input::GetButtonDown(std::string_view name) {
    auto& b = S().buttons;
    auto it = b.find(name);
    return it != b.end() && it->second.downEdge;
}

bool Input::GetButtonUp(std::string_view name) {
    auto& b = S().buttons;
    auto it = b.find(name);
    return it != b.end() && it->second.upEdge;
}

void Input::SetAxis(std::string_view name, float value) {
    S().axes[std::string(name)] = std::clamp(value, -1.0f, 1.0f);
}

void Input::SetButton(std::string_view name, bool down) {
    ButtonState& b = S().buttons[std::string(name)];
    if (down && !b.down) b.pressed = true;
    if (!down && b.down) b.released = true;
    b.down = down;
}

void Input::ClearScripted() {
    S().axes.clear();
    S().buttons.clear();
}

void Input::BeginFrame() {
    for (auto& [name, b] : S().buttons) {
        // A press and release within one frame still shows as down then up.
        b.downEdge = b.pressed;
        b.upEdge = b.released;
        b.pressed = b.released = false;
        b.wasDown = b.down;
    }
}

} // namespace engine
