/*
 * Tests game state that is shared beyond a single object or scene: preference keys, the cash
 * balance, hooks and the scene controller. Tests that need stored preferences or scenes build on
 * GameTest, which opens both for each test; the others are plain tests. A scene move asked of the
 * controller takes effect at the end of the frame, so the tests run one before they look for the
 * new scene.
 */
#include "GameTest.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/ContentLibrary.h"
#include "game/core/Cash.h"
#include "game/core/GameConstants.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"

#include <gtest/gtest.h>
#include <limits>

using namespace engine;
using namespace game;

namespace gametest {
namespace {

TEST(SpineFixture, IsValidContent) {
    EXPECT_EQ(ContentLibrary::Validate(test::Fixture("spine")), std::vector<std::string>{});
}

TEST(PrefKeys, NumberedKeysAppendThePlainNumber) {
    struct Case {
        std::string key, expected;
    } cases[] = {
        {PrefKeys::StarLevel(3), "StarLevel3"},
        {PrefKeys::StarLevel(10), "StarLevel10"},
        {PrefKeys::levelTimeValue(1), "levelTimeValue1"},
        {PrefKeys::Gun(0), "Gun0"},
        {PrefKeys::Gun(12), "Gun12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, c.expected);
}

class CashTest : public GameTest {};

TEST_F(CashTest, AddsToTheStoredBalanceAndSaturates) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        bool stored;
        int before, amount, expected;
    } cases[] = {
        {false, 0, 5000, 5000}, {true, 1000, 5000, 6000}, {true, kMax - 10, 5000, kMax},
        {true, kMax, 1, kMax},  {true, 300, -500, -200},
    };
    // The cases share one store, so the one without a stored balance has to come first. kMax - 10
    // + 5000 stops at kMax instead of wrapping round, while 300 - 500 goes to -200, as there is no
    // floor at zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        if (c.stored) Prefs::SetInt(PrefKeys::PlayerCash, c.before);
        EXPECT_EQ(AddPlayerCash(c.amount), c.expected);
        EXPECT_EQ(Prefs::GetInt(PrefKeys::PlayerCash), c.expected);
    }
}

TEST(GameConstantsHooks, AnUnsetHookDoesNothing) {
    GameConstants::RateUs = {};
    GameConstants::Invoke(GameConstants::RateUs);
    int calls = 0;
    GameConstants::RateUs = [&] { ++calls; };
    GameConstants::Invoke(GameConstants::RateUs);
    // The hook is static and holds a reference to the local `calls`, so it must be cleared before
    // the test ends.
    GameConstants::RateUs = {};
    EXPECT_EQ(calls, 1);
}

class SceneControllerTest : public GameTest {};

TEST_F(SceneControllerTest, StartsFromTheMenuDefaults) {
    // The startup scene's controller has no authored values: a gameplay scene reached without the
    // menus plays level 2 in story mode with weapon 0 and wheel steering.
    Load(0);
    SceneController* sc = SceneController::instance;
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(sc->currentLevel, 2);
    EXPECT_EQ(sc->modeNumber, 0);
    EXPECT_EQ(sc->currentWeapon, 0);
    EXPECT_EQ(sc->CurrentSteeringMode, 0);
    EXPECT_EQ(sc->GameplaySceneNo(), kGameplayScene);
}

TEST_F(SceneControllerTest, TheFirstControllerSurvivesAndLaterCopiesDestroyThemselves) {
    Load(0);
    SceneController* first = SceneController::instance;
    // Values unlike the defaults, so that a later copy taking over or writing its own would show.
    first->currentLevel = 5;
    first->modeNumber = 1;
    first->currentWeapon = 4;
    Load(1); // the menu scene carries a copy that asks for level 3
    // Gives the menu's copy a frame to destroy itself before the controllers are counted.
    RunFrames(1);
    EXPECT_EQ(SceneController::instance.get(), first);
    EXPECT_EQ(FindObjectsOfType<SceneController>(true).size(), 1u);
    Load(kGameplayScene);
    RunFrames(1);
    ASSERT_EQ(SceneController::instance.get(), first);
    EXPECT_EQ(first->currentLevel, 5);
    EXPECT_EQ(first->modeNumber, 1);
    EXPECT_EQ(first->currentWeapon, 4);
    EXPECT_TRUE(first->gameObject().scene()->persistent());
}

TEST_F(SceneControllerTest, SceneMovesGoByOneBuildIndex) {
    struct Case {
        const char* name;
        int from;
        void (*move)(SceneController&);
        int expected;
    } cases[] = {
        {"NextScene", 1, [](SceneController& s) { s.NextScene(); }, 2},
        {"PreviousScene", 1, [](SceneController& s) { s.PreviousScene(); }, 0},
        {"ReloadScene", 2, [](SceneController& s) { s.ReloadScene(); }, 2},
        {"GotoMainMenu", kGameplayScene, [](SceneController& s) { s.GotoMainMenu(); }, 1},
        {"GotoScene", 0, [](SceneController& s) { s.GotoScene(3); }, 3},
    };
    Load(0);
    SceneController* sc = SceneController::instance;
    // One controller serves all the cases, since it persists across the loads.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.from);
        RunFrames(1);
        c.move(*sc);
        // SceneNumber holds the requested scene at once, while getSceneNumber still tells the
        // current one until the frame is over.
        EXPECT_EQ(sc->SceneNumber, c.expected);
        EXPECT_EQ(sc->getSceneNumber(), c.from) << "the load happens at the end of the frame";
        RunFrames(1);
        EXPECT_EQ(sc->getSceneNumber(), c.expected);
    }
}

} // namespace
} // namespace gametest
