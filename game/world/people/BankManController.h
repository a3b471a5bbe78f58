#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace game {

class DoorController;

// Marks the bank man and holds the cash bag in his hand; a player-move task shows or hides it.
// Waiting at the bank, he takes the bag from the player once `handOverTask` (the walk to the vault
// door) has run and ended, then walks inside on his own path (a GetUpAndRunNPC beside him, left
// switched off until then).
class BankManController : public engine::Behaviour {
    CONVOY_COMPONENT(BankManController, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> dollarBag;
    // The bag is moved under this part of his figure so it swings with his hand.
    engine::Ref<engine::Transform> bagHand;
    engine::Ref<engine::GameObject> handOverTask;
    bool hasTakenBag = false;
    // With the bag he unlocks the doors this near him, which are locked while the shooter plays.
    float doorReach = 3.5f;

    // Hides the player's bag, shows his own and sends him off.
    void TakeBag();

    void Start() override;
    void Update() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<BankManController>& t);

private:
    bool taskSeenRunning_ = false;
    std::vector<engine::Ref<DoorController>> unlocked_;
};

} // namespace game
