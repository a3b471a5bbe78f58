#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string>

namespace engine {
class Text;
}

namespace kits::fps {

// A meter on the HUD (hunger, thirst): a value shown as a whole number in a text whose colour the
// player sets by how bad it is.
class VitalDisplay : public engine::Behaviour {
    CONVOY_COMPONENT(VitalDisplay, engine::Behaviour)
public:
    engine::Ref<engine::Text> text;
    std::string label = "HUNGER";
    engine::Color textColor = engine::Color::White();
    float value = 0.0f;

    void Show(float newValue, engine::Color color);

    static void Reflect(engine::TypeBuilder<VitalDisplay>& t);
};

// The help panel: the controls, shown or hidden by the help button.
class HelpDisplay : public engine::Behaviour {
    CONVOY_COMPONENT(HelpDisplay, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> panel;

    void Toggle();

    static void Reflect(engine::TypeBuilder<HelpDisplay>& t);
};

} // namespace kits::fps
