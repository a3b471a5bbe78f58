/*
 * Turns the key, controller button and axis source names of a binding into device codes, and
 * reports the names that have none. Two constant tables hold the source and button names, while
 * key names go to engine::KeyCodeFromName. Bind and the check functions share these lookups, but
 * Bind drops an unknown name silently, where a check logs it and returns false. Neither calls the
 * other, so content that is only bound gives no message.
 */
#include "kits/touch/Bindings.h"

#include "engine/core/Log.h"

#include <array>
#include <utility>

namespace kits::touch {
namespace {

using engine::GamepadButton;

// The size is written out and has to match the rows. A larger one would leave a null name at the
// end, which the comparison with std::string in the lookup must not meet. The last row lets a
// lookup succeed with None, which differs from the nullopt of an unknown name.
constexpr std::array<std::pair<const char*, AxisSource>, 13> kSources = {{
    {"MouseX", AxisSource::MouseX},
    {"MouseY", AxisSource::MouseY},
    {"MouseWheel", AxisSource::MouseWheel},
    {"LeftX", AxisSource::LeftX},
    {"LeftY", AxisSource::LeftY},
    {"RightX", AxisSource::RightX},
    {"RightY", AxisSource::RightY},
    {"LeftTrigger", AxisSource::LeftTrigger},
    {"RightTrigger", AxisSource::RightTrigger},
    {"DpadX", AxisSource::DpadX},
    {"DpadY", AxisSource::DpadY},
    {"AccelerationX", AxisSource::AccelerationX},
    {"", AxisSource::None},
}};

constexpr std::array<std::pair<const char*, GamepadButton>, 15> kButtons = {{
    {"A", GamepadButton::A},
    {"B", GamepadButton::B},
    {"X", GamepadButton::X},
    {"Y", GamepadButton::Y},
    {"Back", GamepadButton::Back},
    {"Guide", GamepadButton::Guide},
    {"Start", GamepadButton::Start},
    {"LeftStick", GamepadButton::LeftStick},
    {"RightStick", GamepadButton::RightStick},
    {"LeftShoulder", GamepadButton::LeftShoulder},
    {"RightShoulder", GamepadButton::RightShoulder},
    {"DpadUp", GamepadButton::DpadUp},
    {"DpadDown", GamepadButton::DpadDown},
    {"DpadLeft", GamepadButton::DpadLeft},
    {"DpadRight", GamepadButton::DpadRight},
}};

// Keeps the order of the names. A name that resolves to KeyCode::None is dropped like an unknown
// one, so the result can be shorter than the input, or empty.
std::vector<engine::KeyCode> Keys(const std::vector<std::string>& names) {
    std::vector<engine::KeyCode> out;
    for (const auto& n : names)
        if (auto k = engine::KeyCodeFromName(n); k && *k != engine::KeyCode::None) out.push_back(*k);
    return out;
}

// Goes on after a bad name, so one call reports all of them in this list. A name that resolves to
// KeyCode::None passes here, though Keys drops it.
bool CheckKeys(const std::vector<std::string>& names, const std::string& where, const std::string& control) {
    bool ok = true;
    for (const auto& n : names)
        if (!engine::KeyCodeFromName(n)) {
            engine::Log::Error(where, ": '", control, "': unknown key '", n, "'");
            ok = false;
        }
    return ok;
}

} // namespace

std::optional<AxisSource> AxisSourceFromName(const std::string& name) {
    for (const auto& [n, s] : kSources)
        if (name == n) return s;
    return std::nullopt;
}

std::optional<GamepadButton> GamepadButtonFromName(const std::string& name) {
    for (const auto& [n, b] : kButtons)
        if (name == n) return b;
    return std::nullopt;
}

BoundButton Bind(const ButtonBinding& b) {
    BoundButton out{b.name, Keys(b.keys), {}};
    for (const auto& g : b.gamepad)
        if (auto button = GamepadButtonFromName(g)) out.gamepad.push_back(*button);
    return out;
}

BoundAxis Bind(const AxisBinding& a) {
    BoundAxis out;
    out.binding = a;
    out.positive = Keys(a.positiveKeys);
    out.negative = Keys(a.negativeKeys);
    // An unknown source becomes None, and the axis still keeps its keys.
    out.source = AxisSourceFromName(a.source).value_or(AxisSource::None);
    return out;
}

bool CheckButtonBinding(const ButtonBinding& b, const std::string& where) {
    bool ok = CheckKeys(b.keys, where, b.name);
    for (const auto& g : b.gamepad)
        if (!GamepadButtonFromName(g)) {
            engine::Log::Error(where, ": '", b.name, "': unknown controller button '", g, "'");
            ok = false;
        }
    if (b.name.empty()) {
        engine::Log::Error(where, ": a button without a name");
        ok = false;
    }
    return ok;
}

bool CheckAxisBinding(const AxisBinding& a, const std::string& where) {
    bool ok = CheckKeys(a.positiveKeys, where, a.name) && CheckKeys(a.negativeKeys, where, a.name);
    if (!AxisSourceFromName(a.source)) {
        engine::Log::Error(where, ": '", a.name, "': unknown axis source '", a.source, "'");
        ok = false;
    }
    if (a.name.empty()) {
        engine::Log::Error(where, ": an axis without a name");
        ok = false;
    }
    return ok;
}

} // namespace kits::touch
