#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine {
class Text;
}

namespace game {

// Shows a number a control passes on (a slider's value) in a text, after a caption.
class DemoValueLabel : public engine::Behaviour {
    CONVOY_COMPONENT(DemoValueLabel, engine::Behaviour)
public:
    engine::Ref<engine::Text> m_text; // none: the text on this object
    std::string caption;
    int decimals = 2;

    void SetValue(float value);

    static void Reflect(engine::TypeBuilder<DemoValueLabel>& t);
};

} // namespace game
