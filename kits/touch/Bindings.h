#pragma once

// Bindings of a control set turned into device codes, once per change of the set.

#include "engine/input/InputDevices.h"
#include "kits/touch/ControlSet.h"

#include <optional>
#include <string>
#include <vector>

namespace kits::touch {

enum class AxisSource {
    None,
    MouseX,
    MouseY,
    MouseWheel,
    LeftX,
    LeftY,
    RightX,
    RightY,
    LeftTrigger,
    RightTrigger,
    DpadX,
    DpadY,
    AccelerationX
};

std::optional<AxisSource> AxisSourceFromName(const std::string& name);
std::optional<engine::GamepadButton> GamepadButtonFromName(const std::string& name);

struct BoundButton {
    std::string name;
    std::vector<engine::KeyCode> keys;
    std::vector<engine::GamepadButton> gamepad;
};

struct BoundAxis {
    AxisBinding binding;
    std::vector<engine::KeyCode> positive, negative;
    AxisSource source = AxisSource::None;
};

// Unknown names are left out (CheckButtonBinding / CheckAxisBinding report them).
BoundButton Bind(const ButtonBinding& b);
BoundAxis Bind(const AxisBinding& a);

// Logs every name in the binding that means nothing, prefixed by `where`. Returns whether all were fine.
bool CheckButtonBinding(const ButtonBinding& b, const std::string& where);
bool CheckAxisBinding(const AxisBinding& a, const std::string& where);

} // namespace kits::touch
