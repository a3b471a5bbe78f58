/*
 * Holds an on/off value that a click flips while the control is interactable, and shows or hides
 * the check mark to match.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/EventFields.h"
#include "engine/ui/Graphic.h"

namespace engine {

CONVOY_REGISTER(Toggle)

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    t.Field("isOn", &Toggle::isOn_);
    t.Field("graphic", &Toggle::graphic);
    t.Field("onValueChanged", &Toggle::onValueChanged);
    t.Operation("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::SetIsOn(bool value) {
    // Setting the current value again raises no event.
    if (value == isOn_) return;
    isOn_ = value;
    // The check mark is updated before listeners run.
    RefreshVisuals();
    onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    isOn_ = value;
    RefreshVisuals();
}

void Toggle::OnPointerClick(const PointerData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::RefreshVisuals() {
    if (Graphic* g = graphic.get()) g->SetVisibility(isOn_ ? 1.0f : 0.0f);
}

} // namespace engine
