/*
 * Registers the fields of the bindings, finds and merges entries by name, and builds the standard
 * set. The name is the key throughout: Merge leaves names unique as long as they were unique in
 * the target. Standard builds its set once through small helpers and hands out the same constant
 * object, so a caller that wants changes copies it and merges into the copy. Key, button and
 * source names stay plain text here and are not checked.
 */
#include "kits/touch/ControlSet.h"

#include "engine/serialize/Fields.h"

namespace kits::touch {

void ButtonBinding::Reflect(engine::RecordBuilder<ButtonBinding>& r) {
    r.Field("name", &ButtonBinding::name);
    r.Field("keys", &ButtonBinding::keys);
    r.Field("gamepad", &ButtonBinding::gamepad);
}

void AxisBinding::Reflect(engine::RecordBuilder<AxisBinding>& r) {
    r.Field("name", &AxisBinding::name);
    r.Field("positiveKeys", &AxisBinding::positiveKeys);
    r.Field("negativeKeys", &AxisBinding::negativeKeys);
    r.Field("source", &AxisBinding::source);
    r.Field("scale", &AxisBinding::scale);
    r.Field("deadZone", &AxisBinding::deadZone);
    r.Field("sensitivity", &AxisBinding::sensitivity);
    r.Field("gravity", &AxisBinding::gravity);
    r.Field("snap", &AxisBinding::snap);
}

// Compares the exact name and returns the first match, or null. The pointer leads into the axes
// vector, so a Merge that appends can leave it dangling.
const AxisBinding* ControlSet::FindAxis(std::string_view name) const {
    for (const auto& a : axes)
        if (a.name == name) return &a;
    return nullptr;
}

const ButtonBinding* ControlSet::FindButton(std::string_view name) const {
    for (const auto& b : buttons)
        if (b.name == name) return &b;
    return nullptr;
}

// Replaces whole entries, not single fields: merging a Fire button that has only the key F over
// the standard one also drops its RightShoulder. A replaced entry keeps its place and a new one
// goes to the end. If the other set holds a name twice, the later entry wins.
void ControlSet::Merge(const ControlSet& other) {
    for (const auto& a : other.axes) {
        auto it =
            std::find_if(axes.begin(), axes.end(), [&](const AxisBinding& x) { return x.name == a.name; });
        if (it != axes.end())
            *it = a;
        else
            axes.push_back(a);
    }
    for (const auto& b : other.buttons) {
        auto it = std::find_if(buttons.begin(), buttons.end(),
                               [&](const ButtonBinding& x) { return x.name == b.name; });
        if (it != buttons.end())
            *it = b;
        else
            buttons.push_back(b);
    }
}

namespace {

// Leaves scale, dead zone, sensitivity, gravity and snap at the defaults of AxisBinding.
AxisBinding Keys(std::string name, std::vector<std::string> positive, std::vector<std::string> negative,
                 std::string source) {
    AxisBinding a;
    a.name = std::move(name);
    a.positiveKeys = std::move(positive);
    a.negativeKeys = std::move(negative);
    a.source = std::move(source);
    return a;
}

AxisBinding Source(std::string name, std::string source, float scale = 1.0f) {
    AxisBinding a = Keys(std::move(name), {}, {}, std::move(source));
    a.scale = scale;
    return a;
}

ButtonBinding Button(std::string name, std::vector<std::string> keys, std::vector<std::string> gamepad = {}) {
    // Filled by position: keys and gamepad have the same type, so swapping those members in
    // ButtonBinding would still compile and swap their contents here.
    return {std::move(name), std::move(keys), std::move(gamepad)};
}

ControlSet MakeStandard() {
    ControlSet s;
    // Mouse motion is in pixels; a tenth per pixel gives look rates of the same order as a stick.
    s.axes = {
        Keys("Horizontal", {"D"}, {"A"}, "LeftX"),
        Keys("Vertical", {"W"}, {"S"}, "LeftY"),
        Source("Joystick Move X", "LeftX"),
        Source("Joystick Move Y", "LeftY"),
        Source("Joystick Look X", "RightX"),
        Source("Joystick Look Y", "RightY"),
        Source("Mouse X", "MouseX", 0.1f),
        Source("Mouse Y", "MouseY", 0.1f),
        Source("Mouse Scroll Wheel", "MouseWheel", 0.1f),
        Source("Xbox R Trigger", "RightTrigger"),
        Source("Xbox L Trigger", "LeftTrigger"),
        Source("Xbox Dpad X", "DpadX"),
        Source("Xbox Dpad Y", "DpadY"),
        Source("Tilt", "AccelerationX"),
    };
    // Some inputs serve several names: Space is in both Jump and Brake, and controller button B in
    // both Crouch and Brake. The names themselves must stay distinct, since a lookup stops at the
    // first match.
    s.buttons = {
        Button("Fire", {"Mouse0"}, {"RightShoulder"}),
        Button("Reload", {"R"}, {"X"}),
        Button("Fire Mode", {"B"}),
        Button("Jump", {"Space"}, {"A"}),
        Button("Crouch", {"C"}, {"B"}),
        Button("Prone", {"LeftControl"}),
        Button("Sprint", {"LeftShift"}, {"LeftStick"}),
        Button("Zoom", {"Mouse1"}, {"LeftShoulder"}),
        Button("Lean Left", {"Q"}),
        Button("Lean Right", {"E"}),
        Button("Use", {"F"}, {"Y"}),
        Button("Toggle Camera", {"V"}),
        Button("Throw Grenade", {"G"}),
        Button("Toggle Deadzone Aiming", {"T"}),
        Button("Melee Attack", {"Mouse2"}, {"RightStick"}),
        Button("Toggle Flashlight", {"L"}),
        Button("Holster Weapon", {"H"}),
        Button("Drop Weapon", {"Backspace"}),
        Button("Bullet Time", {"Tab"}),
        Button("Help", {"F1"}),
        Button("Main Menu", {"Escape"}, {"Back"}),
        Button("Pause", {"P"}, {"Start"}),
        Button("Select Next Weapon", {"RightBracket", "Equals"}),
        Button("Select Previous Weapon", {"LeftBracket", "Minus"}),
        Button("Select Next Grenade", {"N"}),
        Button("Left", {"A"}),
        Button("Right", {"D"}),
        Button("Forward", {"W", "UpArrow"}),
        Button("Back", {"S", "DownArrow"}),
        Button("Brake", {"Space"}, {"B"}),
    };
    // Ten buttons, from Select Weapon 0 on Alpha0 to Select Weapon 9 on Alpha9.
    for (int i = 0; i <= 9; ++i)
        s.buttons.push_back(Button("Select Weapon " + std::to_string(i), {"Alpha" + std::to_string(i)}));
    return s;
}

} // namespace

const ControlSet& ControlSet::Standard() {
    // A function-local static is built on the first call, and C++ makes that happen once even with
    // several threads.
    static const ControlSet standard = MakeStandard();
    return standard;
}

} // namespace kits::touch
