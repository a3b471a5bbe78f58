#pragma once

#include "engine/core/Component.h"

namespace kits::fps {

// The kit's own first-person player: its health and the restart flag its input mapping reads. The
// shooter riding the van is one.
class KitPlayer : public engine::Behaviour {
    CONVOY_COMPONENT(KitPlayer, engine::Behaviour)
public:
    float hitPoints = 100.0f;
    bool restarting = false;

    static void Reflect(engine::TypeBuilder<KitPlayer>& t);
};

} // namespace kits::fps
