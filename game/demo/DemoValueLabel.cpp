/*
 * Formats a number with a chosen count of decimals and puts it after the caption in a text
 * element. SetValue is also registered as an operation, and without a text it does nothing.
 */
#include "game/demo/DemoValueLabel.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cstdio>

namespace game {

CONVOY_REGISTER(DemoValueLabel)

void DemoValueLabel::Reflect(engine::TypeBuilder<DemoValueLabel>& t) {
    t.Field("m_text", &DemoValueLabel::m_text);
    t.Field("caption", &DemoValueLabel::caption);
    t.Field("decimals", &DemoValueLabel::decimals);
    t.Operation("SetValue", &DemoValueLabel::SetValue);
}

void DemoValueLabel::SetValue(float value) {
    engine::Text* text = m_text ? m_text.get() : GetComponent<engine::Text>();
    if (!text) return;
    char number[32];
    // The limit matters at both ends: printf would take a negative precision as its default of six
    // digits, and a large one would fill the small buffer.
    std::snprintf(number, sizeof number, "%.*f", std::clamp(decimals, 0, 6), static_cast<double>(value));
    text->SetText(caption.empty() ? std::string(number) : caption + " " + number);
}

} // namespace game
