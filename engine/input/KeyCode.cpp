/*
 * Translates between the engine's KeyCode values, their text names and SDL's keycodes. One name
 * table, indexed by the numeric KeyCode, serves both name directions, so the table and the enum
 * have to change together. SDL keycodes and mouse button numbers come in as plain integers, and
 * input with no counterpart becomes KeyCode::None. No state is kept between calls, so they may
 * come in any order.
 */
#include "engine/input/KeyCode.h"

#include <SDL2/SDL_keycode.h>
#include <array>

namespace engine {
namespace {

// The position in this table is the numeric KeyCode, so the entries must stand in enumerator
// order. An entry too many fails to compile, but one too few leaves an empty name at the end
// without an error.
constexpr std::array<std::string_view, KeyCodeCount> kNames = {
    "None",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "Alpha0",
    "Alpha1",
    "Alpha2",
    "Alpha3",
    "Alpha4",
    "Alpha5",
    "Alpha6",
    "Alpha7",
    "Alpha8",
    "Alpha9",
    "Keypad0",
    "Keypad1",
    "Keypad2",
    "Keypad3",
    "Keypad4",
    "Keypad5",
    "Keypad6",
    "Keypad7",
    "Keypad8",
    "Keypad9",
    "KeypadPeriod",
    "KeypadDivide",
    "KeypadMultiply",
    "KeypadMinus",
    "KeypadPlus",
    "KeypadEnter",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "Space",
    "Return",
    "Escape",
    "Tab",
    "Backspace",
    "Delete",
    "Insert",
    "Home",
    "End",
    "PageUp",
    "PageDown",
    "UpArrow",
    "DownArrow",
    "LeftArrow",
    "RightArrow",
    "LeftShift",
    "RightShift",
    "LeftControl",
    "RightControl",
    "LeftAlt",
    "RightAlt",
    "CapsLock",
    "Minus",
    "Equals",
    "LeftBracket",
    "RightBracket",
    "Backslash",
    "Semicolon",
    "Quote",
    "BackQuote",
    "Comma",
    "Period",
    "Slash",
    "Mouse0",
    "Mouse1",
    "Mouse2",
    "Mouse3",
    "Mouse4",
};

// Works only inside a run of consecutive enumerators, and callers check the range first.
// Offset(KeyCode::A, 3) is KeyCode::D.
KeyCode Offset(KeyCode first, int by) { return static_cast<KeyCode>(static_cast<int>(first) + by); }

} // namespace

// A value outside the table reads as "None" instead of indexing past its end.
std::string_view KeyCodeName(KeyCode key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < KeyCodeCount ? kNames[static_cast<size_t>(i)] : std::string_view("None");
}

// Linear search for an exact, case-sensitive match: "B" is found at index 2, "b" is not found. The
// name "None" is a successful match, distinct from the nullopt of an unknown name.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<KeyCode>(i);
    return std::nullopt;
}

// Buttons count from 0, so 4 gives Mouse4 while 5 or -1 gives None.
KeyCode MouseButtonKey(int button) {
    return button >= 0 && button <= 4 ? Offset(KeyCode::Mouse0, button) : KeyCode::None;
}

KeyCode KeyCodeFromSdl(int k) {
    // SDL names letter keys by their lower-case character, so 'd' is 3 past SDLK_a and becomes
    // KeyCode::D.
    if (k >= SDLK_a && k <= SDLK_z) return Offset(KeyCode::A, k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return Offset(KeyCode::Alpha0, k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return Offset(KeyCode::F1, k - SDLK_F1);
    // SDL numbers keypad 0 after keypad 9, while KeyCode has Keypad0 before Keypad1. Zero
    // therefore can't join this range and has its own case below.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return Offset(KeyCode::Keypad1, k - SDLK_KP_1);
    switch (k) {
    case SDLK_KP_0:
        return KeyCode::Keypad0;
    case SDLK_KP_PERIOD:
        return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE:
        return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY:
        return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS:
        return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS:
        return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER:
        return KeyCode::KeypadEnter;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_RETURN:
        return KeyCode::Return;
    case SDLK_ESCAPE:
        return KeyCode::Escape;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_INSERT:
        return KeyCode::Insert;
    case SDLK_HOME:
        return KeyCode::Home;
    case SDLK_END:
        return KeyCode::End;
    case SDLK_PAGEUP:
        return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
        return KeyCode::PageDown;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    case SDLK_CAPSLOCK:
        return KeyCode::CapsLock;
    case SDLK_MINUS:
        return KeyCode::Minus;
    case SDLK_EQUALS:
        return KeyCode::Equals;
    case SDLK_LEFTBRACKET:
        return KeyCode::LeftBracket;
    case SDLK_RIGHTBRACKET:
        return KeyCode::RightBracket;
    case SDLK_BACKSLASH:
        return KeyCode::Backslash;
    case SDLK_SEMICOLON:
        return KeyCode::Semicolon;
    case SDLK_QUOTE:
        return KeyCode::Quote;
    case SDLK_BACKQUOTE:
        return KeyCode::BackQuote;
    case SDLK_COMMA:
        return KeyCode::Comma;
    case SDLK_PERIOD:
        return KeyCode::Period;
    case SDLK_SLASH:
        return KeyCode::Slash;
    // Keys the engine has no code for, such as F13, end up here.
    default:
        return KeyCode::None;
    }
}

} // namespace engine
