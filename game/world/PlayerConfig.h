#pragma once

#include "engine/core/Component.h"
#include "game/world/PlayerName.h"

#include <string>

namespace game {

class GameController;
class LevelsUIManager;
class PlayerController;

// On a task object: each time the task starts it names the task's player, places it, makes it the
// only active player (camera, listener, minimap, vehicle input, HUD panels) and sets the task's HUD
// items: the objective line, the weapon panels and the grenade count.
class PlayerConfig : public engine::Behaviour {
    CONVOY_COMPONENT(PlayerConfig, engine::Behaviour)
public:
    PlayerName m_playerName = PlayerName::none;
    bool hasPlayerStartingPoint = false;
    // Start from the bank man's or the first-person player's current pose.
    bool useThirdPersonTransform = false;
    bool useFirstPersonTransform = false;
    // The starting point used: the task object's first child unless one of the above applies.
    engine::Ref<engine::Transform> playerTransform;
    engine::Ref<PlayerController> m_playerController;
    engine::Ref<GameController> gameControllerInstance;
    engine::Ref<LevelsUIManager> m_levelUIManager;
    bool shouldShowRobbersAttackAlert = false;
    bool shouldShowText = true;
    std::string objectiveText = "RESCUE HOSTAGES";
    bool hasRocketUI = false;
    // Also makes grenades unlimited.
    bool hasGrenadeUI = false;
    bool hasGunUI = true;
    // Set once the task's player is in place.
    bool hasPlayerInitialized = false;

    static constexpr const char* LimitedGrenades = "5";
    static constexpr const char* UnlimitedGrenades = "\u221E";

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<PlayerConfig>& t);

private:
    void ChooseStartingPoint(PlayerController& players);
    void SetUpHud(LevelsUIManager& ui) const;
};

} // namespace game
