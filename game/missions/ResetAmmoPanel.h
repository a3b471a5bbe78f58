#pragma once

#include "engine/core/Component.h"

namespace game {

// A panel that goes away with its parent and does not come back with it: once hidden it stays
// hidden until something shows it again.
class ResetAmmoPanel : public engine::Behaviour {
    CONVOY_COMPONENT(ResetAmmoPanel, engine::Behaviour)
public:
    void OnDisable() override;
};

} // namespace game
