/*
 * Writes a labelled number to a HUD text and switches a help panel on or off. Both displays change
 * nothing on screen when their reference is unset.
 */
#include "kits/fps/VitalDisplay.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace kits::fps {

CONVOY_REGISTER(VitalDisplay)
CONVOY_REGISTER(HelpDisplay)

void VitalDisplay::Reflect(engine::TypeBuilder<VitalDisplay>& t) {
    t.Field("text", &VitalDisplay::text);
    t.Field("label", &VitalDisplay::label);
    t.Field("textColor", &VitalDisplay::textColor);
}

void VitalDisplay::Show(float newValue, engine::Color color) {
    value = newValue;
    if (engine::Text* out = text) {
        // nearbyint rounds halves to the even number in the default rounding mode, so 62.5 shows
        // as 62 and 63.5 as 64.
        out->SetText(label + " " + std::to_string(static_cast<int>(std::nearbyint(newValue))));
        out->color = color;
    }
}

void HelpDisplay::Reflect(engine::TypeBuilder<HelpDisplay>& t) { t.Field("panel", &HelpDisplay::panel); }

void HelpDisplay::Toggle() {
    if (engine::GameObject* p = panel) p->SetActive(!p->activeSelf());
}

} // namespace kits::fps
