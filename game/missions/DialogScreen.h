#pragma once

#include "engine/core/GameObject.h"
#include "game/missions/ScreenName.h"

namespace engine {
template <class S>
class RecordBuilder;
}

namespace game {

// One entry of the level screens: its name, its scene object, and whether it is claimed (an
// exclusive screen can be claimed before its object is shown).
struct DialogScreen {
    ScreenName _ScreenName = ScreenName::none;
    engine::Ref<engine::GameObject> ScreenObject;
    bool isActive = false;

    static void Reflect(engine::RecordBuilder<DialogScreen>& r);
};

} // namespace game
