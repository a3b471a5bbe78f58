/*
 * Runs a button's event lists from pointer input, from code through Press, and on disabling. Down
 * and up calls are paired by asking whether the pointer holds the button.
 */
#include "engine/ui/Button.h"

#include "engine/core/Engine.h"
#include "engine/ui/EventFields.h"

namespace engine {

CONVOY_REGISTER(Button)

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Field("onClick", &Button::onClick);
    t.Field("onPointerDown", &Button::onPointerDown);
    t.Field("onPointerUp", &Button::onPointerUp);
    t.Operation("Press", &Button::Press);
}

void Button::Press() {
    if (IsActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

void Button::OnPointerDown(const PointerData& p) {
    // A second down from a pointer already holding the button is dropped, as it would get no up of
    // its own.
    if (!IsInteractable() || IsHeldBy(p.pointerId)) return;
    Selectable::OnPointerDown(p);
    onPointerDown.Invoke();
}

void Button::OnPointerUp(const PointerData& p) {
    // Read before the base class handles the release, which may end the hold.
    bool held = IsHeldBy(p.pointerId);
    Selectable::OnPointerUp(p);
    if (held) onPointerUp.Invoke();
}

void Button::OnPointerClick(const PointerData&) {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnDisable() {
    size_t held = pressing_.size();
    Selectable::OnDisable();
    // A pedal hidden while held must not stay pressed; at teardown there is nobody left to tell.
    if (Engine::Current().unloading()) return;
    for (size_t i = 0; i < held; ++i)
        onPointerUp.Invoke();
}

} // namespace engine
