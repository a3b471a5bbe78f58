#pragma once

#include "engine/core/GameObject.h"
#include "game/world/PlayerName.h"

#include <vector>

namespace engine {
template <class S>
class RecordBuilder;
}

namespace game {

// One roster entry: a player, its root object and the HUD panels that belong to it.
struct VehicleProperties {
    PlayerName m_playerName = PlayerName::none;
    // Vehicles carry the vehicle component on this object; the first-person entries hold the
    // first-person player object among its children.
    engine::Ref<engine::GameObject> VehicleObject;
    std::vector<engine::Ref<engine::GameObject>> relatedUIs;
    // On FPS2: the shooter rides on the armoured van (the starting point moves the first-person
    // player object, and the minimap and listener follow it). On vehicles: copied into the
    // gameplay sound cues.
    bool isPressureBrake = false;

    static void Reflect(engine::RecordBuilder<VehicleProperties>& r);
};

// A character that a task switches on beside the player.
struct LevelCharacters {
    PlayerName m_playerName = PlayerName::none;

    static void Reflect(engine::RecordBuilder<LevelCharacters>& r);
};

} // namespace game
