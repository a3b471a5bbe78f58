#pragma once

#include "engine/core/Component.h"

namespace game {

// A label on a menu panel or button for analytics. Labels change nothing; a button label listens to
// its button's clicks (with nothing recorded yet).
class CustomGA : public engine::Behaviour {
    CONVOY_COMPONENT(CustomGA, engine::Behaviour)
public:
    enum class AnaType { Panel = 0, ButtonEvent = 1 };

    AnaType anaType = AnaType::Panel;
    // Which panel or button this is, by the numbers of the game's panel and button lists.
    int PanelsName = 0;
    int buttonEvents = 0;

    void ButtonEvent() {}

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<CustomGA>& t);

private:
    int listener_ = 0;
};

} // namespace game
