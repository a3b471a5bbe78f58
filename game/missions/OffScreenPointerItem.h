#pragma once

#include "engine/core/Component.h"

namespace kits::indicator {
class OffScreenIndicator;
}

namespace game {

// Marks its object with an off-screen pointer: a short while after the object appears it registers
// with the scene's indicator, waiting for the gameplay scene's GameController if need be.
class OffScreenPointerItem : public engine::Behaviour {
    CONVOY_COMPONENT(OffScreenPointerItem, engine::Behaviour)
public:
    engine::Ref<kits::indicator::OffScreenIndicator> m_OffScreenIndicator;
    // The pointer style; limited to the styles the indicator has.
    int indicatorId = 0;
    float delay = 2.0f;

    void RemoveItem();

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<OffScreenPointerItem>& t);

private:
    engine::Sequence Register();
};

} // namespace game
