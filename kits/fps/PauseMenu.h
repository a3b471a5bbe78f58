#pragma once

#include "engine/core/Component.h"

namespace kits::fps {

// The first-person pause menu, on the parent of the first-person camera. While `inUse` is off the
// player's menu button does nothing; enabling the component shows its panel and disabling hides it.
class PauseMenu : public engine::Behaviour {
    CONVOY_COMPONENT(PauseMenu, engine::Behaviour)
public:
    bool inUse = false;
    engine::Ref<engine::GameObject> panel;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<PauseMenu>& t);
};

} // namespace kits::fps
