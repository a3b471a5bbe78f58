/*
 * Connects a button label to the clicks of the Button on its own object the first time it is
 * enabled; panel labels do nothing.
 */
#include "game/services/CustomGA.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Button.h"

namespace game {

CONVOY_REGISTER(CustomGA)

void CustomGA::Reflect(engine::TypeBuilder<CustomGA>& t) {
    t.Field("anaType", &CustomGA::anaType);
    t.Field("PanelsName", &CustomGA::PanelsName);
    t.Field("buttonEvents", &CustomGA::buttonEvents);
    t.Operation("ButtonEvent", &CustomGA::ButtonEvent);
}

void CustomGA::OnEnable() {
    // Zero means no listener has been added yet.
    if (anaType != AnaType::ButtonEvent || listener_) return;
    // One listener for the button's life: activations after the first add none.
    if (auto* button = GetComponent<engine::Button>()) {
        // The listener is not removed on disable, so it holds a tested Ref in case the button
        // outlasts this label.
        engine::Ref<CustomGA> self = this;
        listener_ = button->onClick.AddListener([self] {
            if (CustomGA* ga = self) ga->ButtonEvent();
        });
    }
}

} // namespace game
