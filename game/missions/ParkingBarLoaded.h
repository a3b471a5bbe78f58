#pragma once

#include "engine/core/Component.h"

namespace game {

class LevelsController;

// The HUD parking bar's filling: once a vehicle stands correctly on a parking spot it fills and then
// advances the task. The sequencer switches it off whenever a task ends. The filling itself comes
// with the driving task.
class ParkingBarLoaded : public engine::Behaviour {
    CONVOY_COMPONENT(ParkingBarLoaded, engine::Behaviour)
public:
    engine::Ref<LevelsController> levelController;

    static void Reflect(engine::TypeBuilder<ParkingBarLoaded>& t);
};

} // namespace game
