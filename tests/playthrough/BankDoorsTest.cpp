/*
 * Plays levels 4 and 5 frame by frame and checks how the bank's doors answer to the person
 * standing in front of them. The helpers look up the doors and the bank man in the running scene,
 * so a started LevelSession has to exist before they are called. A test then moves someone or
 * changes the task, and runs frames before it reads the result, because the game reacts only as
 * frames pass. The last test drives the same walk to produce a picture.
 */
#include "LevelSession.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/PlayerMoveTaskController.h"
#include "game/world/PlayerController.h"
#include "game/world/people/BankManController.h"
#include "game/world/props/DoorController.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace playthrough {
namespace {

// The shipped town's bank doors: the only doors there are.
game::DoorController* BankDoors() {
    std::vector<game::DoorController*> doors = engine::FindObjectsOfType<game::DoorController>();
    // ADD_FAILURE records the failure but lets the test run on, so callers must still assert the
    // returned pointer.
    if (doors.size() != 1) {
        ADD_FAILURE() << doors.size() << " doors in the gameplay scene, wanted the bank's";
        return nullptr;
    }
    return doors[0];
}

// The angle is local, measured against the leaf's parent, so the way the building faces does not
// enter into it.
float LeafYaw(game::DoorController& door) {
    engine::Transform* leaf = door.transform().Find("Leaf Left");
    return leaf ? leaf->localEulerAngles().y : -1.0f;
}

// Finds him only while he is active. Once he has gone inside this gives null, so a test that
// follows him in keeps the pointer it got earlier.
game::BankManController* WaitingBankMan() {
    for (game::BankManController* b : engine::FindObjectsOfType<game::BankManController>())
        if (b->gameObject().activeInHierarchy()) return b;
    return nullptr;
}

// The frame count is rounded down: a leftover part of a frame is dropped, and a time shorter than
// kDt runs no frame.
void Play(LevelSession& s, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / LevelSession::kDt); ++i)
        s.Frame();
}

// Whoever is put on the bank's doorstep: the bank man while the van is driven, or the shooter on foot.
TEST(BankDoors, OpenForTheBankManWalkingUpAndStayShutForTheShooter) {
    {
        LevelSession s(4);
        ASSERT_TRUE(s.started());
        Play(s, 0.5f);
        game::DoorController* door = BankDoors();
        game::BankManController* man = WaitingBankMan();
        ASSERT_TRUE(door && man);
        EXPECT_EQ(door->gameObject().Path(), "Town/Bank/Bank Building/Doors");
        EXPECT_FALSE(door->isDoorOpen) << "he waits out of the doors' reach";
        // Copied before he is moved, so that he can be put back on the same spot to let the doors
        // close.
        const engine::Vector3 waiting = man->transform().position();
        // Positive z is the street side of the doors; the hall lies at smaller z, which the panel
        // check below relies on.
        engine::Vector3 step = door->transform().position() + engine::Vector3{0, 0, 1.2f};
        man->transform().SetPosition(step);
        Play(s, 2.0f);
        EXPECT_TRUE(door->isDoorOpen);
        EXPECT_NEAR(LeafYaw(*door), 100.0f, 1.0f);
        // The yaw tells how far the leaf has turned; the panel's world position tells which side
        // of the doorway it ended on.
        engine::Transform* panel = door->transform().Find("Leaf Left/Panel");
        ASSERT_TRUE(panel);
        EXPECT_LT(panel->position().z, door->transform().position().z) << "the leaves swing into the hall";
        man->transform().SetPosition(waiting);
        Play(s, 2.0f);
        EXPECT_FALSE(door->isDoorOpen);
        EXPECT_NEAR(LeafYaw(*door), 0.0f, 1.0f);
    }
    {
        // Level 5 fights at the bank door on foot.
        LevelSession s(5);
        ASSERT_TRUE(s.started());
        Play(s, 1.0f);
        game::GameController* gc = game::GameController::instance;
        ASSERT_TRUE(gc && gc->m_playerController &&
                    gc->m_playerController->isPlayerEqualTo(game::PlayerName::FPS));
        engine::GameObject* body =
            game::PlayerController::FirstPersonPlayerObject(*gc->m_playerController->current());
        game::DoorController* door = BankDoors();
        ASSERT_TRUE(body && door);
        // The same 1.2 in front of the doors as the bank man stood, so the different outcome comes
        // from who is there.
        body->transform().SetPosition(door->transform().position() + engine::Vector3{0, 0.1f, 1.2f});
        Play(s, 2.0f);
        EXPECT_FALSE(door->isDoorOpen);
        EXPECT_NEAR(LeafYaw(*door), 0.0f, 1.0f);
        game::LevelsUIManager* ui = game::LevelsUIManager::instance;
        ASSERT_TRUE(ui && ui->ObjectivePanelText);
        EXPECT_EQ(ui->ObjectivePanelText->text, "Doors are locked!!!\n BREAK THEM TO ENTER");
    }
}

bool BagShown(engine::GameObject& player) {
    std::vector<engine::Transform*> pending{&player.transform()};
    // Searches breadth first by index, since push_back may reallocate the vector and invalidate
    // iterators. With a bag in a hand, pass 0 queues the hand and pass 1 finds the bag.
    for (size_t i = 0; i < pending.size(); ++i)
        for (engine::Transform* c : pending[i]->children()) {
            if (c->gameObject().name() == game::PlayerMoveTaskController::MoneyBagName &&
                c->gameObject().activeInHierarchy())
                return true;
            pending.push_back(c);
        }
    return false;
}

// Level 4's end: the walk to the vault door is over, and the bank man takes the bag inside.
TEST(BankMan, TakesTheBagAtTheVaultDoorAndWalksInThroughTheDoors) {
    LevelSession s(4);
    ASSERT_TRUE(s.started());
    Play(s, 0.5f);
    game::LevelsController* levels = s.levels();
    game::BankManController* man = WaitingBankMan();
    game::DoorController* door = BankDoors();
    ASSERT_TRUE(levels && man && door && man->dollarBag);
    EXPECT_FALSE(man->dollarBag->activeInHierarchy());
    EXPECT_EQ(man->dollarBag->transform().parent()->gameObject().name(), "Hand R");

    levels->ChangeTask(); // on foot, with the bag
    Play(s, 1.0f);
    game::GameController* gc = game::GameController::instance;
    engine::GameObject* player = gc->m_playerController->m_player();
    ASSERT_TRUE(player && gc->m_playerController->isPlayerEqualTo(game::PlayerName::FPS));
    EXPECT_TRUE(BagShown(*player));
    EXPECT_FALSE(man->hasTakenBag) << "he waits while the bag is being carried";

    levels->ChangeTask(); // at the vault door
    // Remembers an opening seen in any frame, as the doors may have shut again by the time he is
    // gone.
    bool opened = false;
    // Ends as soon as he turns inactive, or after 600 frames, in which case the check that he went
    // inside fails.
    for (int i = 0; i < 10 * 60 && man->gameObject().activeInHierarchy(); ++i) {
        s.Frame();
        opened = opened || door->isDoorOpen;
    }
    EXPECT_TRUE(man->hasTakenBag);
    EXPECT_FALSE(BagShown(*player)) << "the bag left the player's hands";
    // He is inactive by now, which makes activeInHierarchy false for whatever he holds, so the
    // bag's own flag is read.
    EXPECT_TRUE(man->dollarBag->activeSelf()) << "and is in his";
    EXPECT_TRUE(opened) << "the doors opened for him";
    EXPECT_FALSE(man->gameObject().activeInHierarchy()) << "he went inside";
    EXPECT_LT(man->transform().position().z, door->transform().position().z);
}

} // namespace
} // namespace playthrough

namespace playthrough {
namespace {

// Writes the README's picture of the bank man carrying the bag in through the doors, seen from the
// portico. Run with CONVOY_DOCS_PICTURES=<folder>; skipped otherwise.
TEST(DocsPictures, BankManThroughTheDoors) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    // The frames run below must add up to more than this. At 60 a second they come to 1 + 18 +
    // about 156, or roughly 175.
    constexpr int kFrames = 165;
    LevelSession s(4, std::string(dir) + "/bank-doors.png", kFrames);
    ASSERT_TRUE(s.started());
    s.Frame();
    s.levels()->ChangeTask(); // on foot, with the bag
    Play(s, 0.3f);
    game::GameController* gc = game::GameController::instance;
    engine::GameObject* body =
        game::PlayerController::FirstPersonPlayerObject(*gc->m_playerController->current());
    game::BankManController* man = WaitingBankMan();
    ASSERT_TRUE(body && man);
    // Straight in front of the doors, between two columns, facing the bank as the walk began.
    body->transform().SetPosition({7.5f, 1.1f, 109.0f});
    // Starts his walk directly, where the test above gets there through a second ChangeTask.
    man->TakeBag();
    Play(s, 2.6f); // past the picture's frame
    EXPECT_TRUE(s.Finish());
}

} // namespace
} // namespace playthrough
