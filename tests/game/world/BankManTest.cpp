/*
 * Starts a walking task for a bank man or for another player and checks which bag in his hand it
 * shows or hides. Each case builds the roster, player and bags by hand and makes them reachable
 * through the global GameController::instance. Only then is the task activated, and the bags are
 * checked at once, with no frame in between. The player must be the roster's current entry before
 * that moment.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/missions/GameController.h"
#include "game/missions/PlayerMoveTaskController.h"
#include "game/world/PlayerController.h"
#include "game/world/people/BankManController.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Whose bag a walking task shows or hides: the bank man's own, whatever it is called, or else the
// bag named "Money Bag" in the player's hands. With his own bag, other bags he has are left alone.
struct BagCase {
    const char* name;
    bool bankMan;
    // Serves both as the task's setting and as the visibility expected of the handled bag.
    bool carry;
};
// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const BagCase& c, std::ostream* os) { *os << c.name; }

class WalkingTaskBag : public ::testing::TestWithParam<BagCase> {
protected:
    Engine engine;
};

TEST_P(WalkingTaskBag, IsShownOrHiddenInThePlayersHand) {
    const BagCase& c = GetParam();
    auto* gc = GameObject::Create("GameController")->AddComponent<game::GameController>();
    auto* roster = GameObject::Create("Players")->AddComponent<game::PlayerController>();
    gc->m_playerController = roster;
    game::GameController::instance = gc;

    GameObject* player = GameObject::Create("Player");
    GameObject* hand = GameObject::Create("Hand", &player->transform());
    // Takes its name from the task's own constant, so the two cannot drift apart.
    GameObject* named = GameObject::Create(game::PlayerMoveTaskController::MoneyBagName, &hand->transform());
    GameObject* own = nullptr;
    if (c.bankMan) {
        own = GameObject::Create("Cash Bag", &hand->transform());
        player->AddComponent<game::BankManController>()->dollarBag = own;
    }
    // The bags begin in the opposite state to the one wanted, so a task that does nothing fails.
    // `own` is null for the shooter and is skipped.
    for (GameObject* bag : {named, own})
        if (bag) bag->SetActive(!c.carry);
    roster->Vehicles.push_back({});
    roster->Vehicles[0].m_playerName = c.bankMan ? game::PlayerName::BankMan : game::PlayerName::FPS;
    roster->Vehicles[0].VehicleObject = player;
    roster->currentVehicleNo = 0;
    // One frame for the roster and the player to start up before the task looks for them.
    engine.RunFrames(1);

    GameObject* task = GameObject::Create("Walk");
    // Kept inactive until hasDollarBagInHand is set, because the task acts on it on activation.
    task->SetActive(false);
    task->AddComponent<game::PlayerMoveTaskController>()->hasDollarBagInHand = c.carry;
    task->SetActive(true);
    if (c.bankMan) {
        EXPECT_EQ(own->activeSelf(), c.carry);
        EXPECT_EQ(named->activeSelf(), !c.carry) << "only his own bag is handled";
    } else {
        EXPECT_EQ(named->activeSelf(), c.carry);
    }
}

// The last argument turns each case's name into the test's name, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Players, WalkingTaskBag,
                         ::testing::Values(BagCase{"BankManCarries", true, true},
                                           BagCase{"BankManEmptyHanded", true, false},
                                           BagCase{"ShooterCarries", false, true},
                                           BagCase{"ShooterEmptyHanded", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
