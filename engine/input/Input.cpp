/*
 * Keeps named axes and buttons that devices, on-screen controls and scripts write to and game code
 * reads. Script values and fed values sit in separate fields of one shared state. Axes are merged
 * at the moment of reading, while buttons are merged once a frame by BeginFrame, so feeders have
 * to run before it for their buttons to count in that frame.
 */
#include "engine/input/Input.h"

#include "engine/input/InputState.h"
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

detail::NamedState* Read() {
    InputSystem* s = InputSystem::Find();
    return s ? &s->named() : nullptr;
}

detail::NamedState* Write() { return Engine::HasCurrent() ? &InputSystem::Get().named() : nullptr; }

const detail::NamedButton* FindButton(std::string_view name) {
    detail::NamedState* s = Read();
    if (!s) return nullptr;
    auto it = s->buttons.find(name);
    return it == s->buttons.end() ? nullptr : &it->second;
}

// Sizes are compared without sign, so fed 0.3 against scripted -0.5 reads -0.5. A scripted 0 does
// not silence a device: fed 0.3 then reads 0.3.
float Pick(const detail::NamedAxis& a, float fed) {
    if (!a.scripted) return fed;
    return std::fabs(fed) > std::fabs(*a.scripted) ? fed : *a.scripted;
}

} // namespace

float Input::GetAxis(std::string_view name) {
    detail::NamedState* s = Read();
    if (!s) return 0.0f;
    auto it = s->axes.find(name);
    return it == s->axes.end() ? 0.0f : Pick(it->second, it->second.fed);
}

float Input::GetAxisRaw(std::string_view name) {
    detail::NamedState* s = Read();
    if (!s) return 0.0f;
    auto it = s->axes.find(name);
    return it == s->axes.end() ? 0.0f : Pick(it->second, it->second.fedRaw);
}

bool Input::GetButton(std::string_view name) {
    const detail::NamedButton* b = FindButton(name);
    return b && b->held;
}

bool Input::GetButtonDown(std::string_view name) {
    const detail::NamedButton* b = FindButton(name);
    return b && b->down;
}

bool Input::GetButtonUp(std::string_view name) {
    const detail::NamedButton* b = FindButton(name);
    return b && b->up;
}

void Input::SetAxis(std::string_view name, float value) {
    if (detail::NamedState* s = Write()) s->axes[std::string(name)].scripted = std::clamp(value, -1.0f, 1.0f);
}

void Input::SetButton(std::string_view name, bool down) {
    if (detail::NamedState* s = Write()) s->buttons[std::string(name)].scripted.Set(down);
}

void Input::ClearScripted() {
    detail::NamedState* s = Read();
    if (!s) return;
    for (auto& [name, a] : s->axes)
        a.scripted.reset();
    // Releasing what a script held shows as going up in the next frame, like a player letting go.
    for (auto& [name, b] : s->buttons)
        b.scripted.Set(false);
}

void Input::FeedAxis(std::string_view name, float value, float raw) {
    detail::NamedState* s = Write();
    if (!s) return;
    detail::NamedAxis& a = s->axes[std::string(name)];
    // Two feeders of one name: the one pushed furthest wins.
    if (std::fabs(value) > std::fabs(a.fed)) a.fed = value;
    if (std::fabs(raw) > std::fabs(a.fedRaw)) a.fedRaw = raw;
}

void Input::FeedButton(std::string_view name, bool held, bool tapped) {
    detail::NamedState* s = Write();
    if (!s) return;
    detail::NamedButton& b = s->buttons[std::string(name)];
    // Joined with or, so a feeder that reports nothing cannot cancel another's hold. Feeding can't
    // lower these flags; they need a reset before the next round.
    b.fed = b.fed || held;
    b.fedTapped = b.fedTapped || tapped;
}

void Input::BeginFrame() {
    detail::NamedState* s = Read();
    if (!s) return;
    for (auto& [name, b] : s->buttons) {
        // Edges come from the merged state, not from each source: if a script already holds the
        // button when a device starts to, no second press is reported.
        detail::Edges& sc = b.scripted;
        b.wasHeld = b.held;
        b.held = sc.held || b.fed;
        // A press and release inside one frame still shows as down and up.
        bool tapped = !b.held && !b.wasHeld && (sc.pressed || b.fedTapped);
        b.down = (b.held && !b.wasHeld) || tapped;
        b.up = (!b.held && b.wasHeld) || tapped;
        // Latch clears `pressed`, so it has to follow the tap test; run earlier, it would lose a
        // scripted tap.
        sc.Latch();
    }
}

} // namespace engine
