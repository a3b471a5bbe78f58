/*
 * Steps the engine by hand to check two parts of the mission HUD: the card ObjectiveManager shows
 * for a level and mode, and the pointers OffScreenPointerItem asks an OffScreenIndicator for. Each
 * test builds its objects in code, sets their public fields, runs frames or seconds, then reads
 * active flags or indicator entries. The card tests get level and mode from a SceneController made
 * first; the pointer tests reach the indicator through a GameController. Both fixtures open Prefs
 * on a temporary folder before a test adds its own components.
 */
#include "engine/core/Engine.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "game/core/SceneController.h"
#include "game/missions/GameController.h"
#include "game/missions/ObjectiveManager.h"
#include "game/missions/OffScreenPointerItem.h"
#include "kits/indicator/OffScreenIndicator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace game;

namespace hudtest {
namespace {

// Fixture for the card tests. A test calls Carry() before it adds an ObjectiveManager, so the
// level and mode are in place when the manager picks a card.
class Panels : public ::testing::Test {
protected:
    // The body runs after the members below are built, so the temporary folder already exists when
    // its path is taken.
    Panels() { Prefs::Open(prefs.path()); }
    // Carries the menus' choices, as the scene controller does into the gameplay scene.
    void Carry(int level, int mode) {
        auto* sc = GameObject::Create("SceneController")->AddComponent<SceneController>();
        sc->currentLevel = level;
        sc->modeNumber = mode;
    }
    // Builds a panel with `count` child cards, named from "Card 1" in child order. The parent
    // starts switched off, so a test that later finds it active knows the manager opened it.
    GameObject* Cards(const char* name, int count) {
        GameObject* parent = GameObject::Create(name);
        parent->SetActive(false);
        for (int i = 0; i < count; ++i)
            GameObject::Create("Card " + std::to_string(i + 1), &parent->transform());
        return parent;
    }
    // Reads each card's own flag, not whether it is active in the hierarchy, so the answer does
    // not depend on the parent. Entry 0 is Card 1.
    static std::vector<bool> Shown(GameObject* cards) {
        std::vector<bool> out;
        for (Transform* c : cards->transform().children())
            out.push_back(c->gameObject().activeSelf());
        return out;
    }
    test::TempDir prefs;
    Engine engine;
};

// In mode 0, level n shows card n - 1 counted from zero: level 4 gives only the fourth flag.
// Levels 0 and 9 have no card among the four, so all stay hidden, yet the panel itself still
// opens.
TEST_F(Panels, StoryModeShowsOnlyTheLevelsCard) {
    struct Case {
        int level;
        std::vector<bool> shown;
    } cases[] = {
        {1, {true, false, false, false}},  {4, {false, false, false, true}},
        {2, {false, true, false, false}},  {9, {false, false, false, false}},
        {0, {false, false, false, false}},
    };
    Carry(1, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // One controller serves all the cases; only its level changes, and it must change before
        // the new manager's first frame.
        SceneController::instance->currentLevel = c.level;
        GameObject* objectives = Cards("Objectives", 4);
        GameObject* loading = Cards("Loading Cards", 3);
        GameObject* panel = GameObject::Create("Objective Panel");
        auto* manager = panel->AddComponent<ObjectiveManager>();
        manager->ObjectiveUI = objectives;
        manager->LoadingScreenUI = loading;
        engine.RunFrames(1);
        EXPECT_TRUE(objectives->activeSelf());
        EXPECT_EQ(Shown(objectives), c.shown);
        EXPECT_FALSE(loading->activeSelf());
        for (GameObject* o : {objectives, loading, panel})
            engine::Destroy(o);
        // Destroyed objects need a frame to go, so that the next case does not start beside a
        // panel and cards of the same names.
        engine.RunFrames(1);
    }
}

// Mode 1 opens the loading cards instead of the objectives. Each ok() call must draw again and
// hide the previous card, since exactly one may be showing after every draw.
TEST_F(Panels, FreeModeShowsOneRandomCardEachAsLikely) {
    Carry(3, 1);
    GameObject* objectives = Cards("Objectives", 4);
    GameObject* loading = Cards("Loading Cards", 4);
    auto* manager = GameObject::Create("Objective Panel")->AddComponent<ObjectiveManager>();
    manager->ObjectiveUI = objectives;
    manager->LoadingScreenUI = loading;
    // A fixed seed repeats the same sequence on each run, so the bounds below cannot fail by
    // chance now and then.
    manager->Seed(20260101);
    engine.RunFrames(1);
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_FALSE(objectives->activeSelf());
    int counts[4] = {};
    const int draws = 4000;
    for (int n = 0; n < draws; ++n) {
        manager->ok();
        int shown = 0;
        for (int i = 0; i < 4; ++i)
            if (Shown(loading)[static_cast<size_t>(i)]) {
                ++counts[i];
                ++shown;
            }
        ASSERT_EQ(shown, 1);
    }
    // A fair draw keeps each card well within 1000 +- 150 over 4000 draws.
    for (int c : counts) {
        EXPECT_GT(c, 850);
        EXPECT_LT(c, 1150);
    }
}

// With no children there is nothing to draw from, but the panel must still open. ObjectiveUI is
// left unset here, so this path has to manage without it.
TEST_F(Panels, FreeModeWithoutCardsOpensAnEmptyPanel) {
    Carry(1, 1);
    GameObject* loading = Cards("Loading Cards", 0);
    GameObject::Create("Objective Panel")->AddComponent<ObjectiveManager>()->LoadingScreenUI = loading;
    engine.RunFrames(1);
    EXPECT_TRUE(loading->activeSelf());
}

// The gameplay scene's indicator with three styles, a camera, and targets marked with pointers.
class Pointers : public ::testing::Test {
protected:
    Pointers() {
        Prefs::Open(prefs.path());
        GameObject::Create("Camera")->AddComponent<Camera>();
        indicator = GameObject::Create("Indicator")->AddComponent<kits::indicator::OffScreenIndicator>();
        // Three entries make 0, 1 and 2 the valid styles, which the clamping cases rely on.
        indicator->indicators.resize(3);
    }
    // Kept out of the constructor so that a test can let a target wait while no controller exists.
    GameController* MakeGameController() {
        auto* gc = GameObject::Create("GameController")->AddComponent<GameController>();
        gc->m_OffScreenIndicator = indicator;
        return gc;
    }
    // Makes a target asking for `style`. The fields are filled in after the component is added, so
    // the object is switched off and on to start the wait with the delay given here.
    OffScreenPointerItem* Target(int style, float delay = 2.0f) {
        GameObject* o = GameObject::Create("Target");
        auto* item = o->AddComponent<OffScreenPointerItem>();
        item->indicatorId = style;
        item->delay = delay;
        // The delay starts counting from activation.
        o->SetActive(false);
        o->SetActive(true);
        return item;
    }
    test::TempDir prefs;
    Engine engine;
    kits::indicator::OffScreenIndicator* indicator = nullptr;
};

// Styles past the end fall back to the last one, 3 and 40 both giving 2, and -2 becomes 0.
TEST_F(Pointers, APointerAppearsAfterTheDelayInAValidStyle) {
    MakeGameController();
    struct Case {
        int asked;
        int style;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {40, 2}, {-2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        OffScreenPointerItem* item = Target(c.asked, 0.5f);
        // The delay is 0.5 s: at 0.3 s there is no pointer yet, and at 0.3 + 0.4 = 0.7 s there
        // must be one.
        engine.RunFor(0.3);
        EXPECT_FALSE(indicator->HasIndicator(&item->transform()));
        engine.RunFor(0.4);
        EXPECT_EQ(indicator->StyleOf(&item->transform()), c.style);
        EXPECT_EQ(item->m_OffScreenIndicator.get(), indicator);
    }
}

// The 0.1 s delay is long over after a second, but the item has no controller to get the indicator
// from. It must keep trying, and succeed within two frames of the controller's arrival.
TEST_F(Pointers, ATargetShownBeforeTheGameControllerExistsWaitsForIt) {
    OffScreenPointerItem* item = Target(1, 0.1f);
    engine.RunFor(1.0);
    EXPECT_FALSE(indicator->HasIndicator(&item->transform()));
    MakeGameController();
    engine.RunFrames(2);
    EXPECT_EQ(indicator->StyleOf(&item->transform()), 1);
}

// Two targets share style 0, which shows that removal goes by target and not by style.
TEST_F(Pointers, RemovingTheItemTakesItsPointerAway) {
    MakeGameController();
    OffScreenPointerItem* item = Target(0, 0.1f);
    OffScreenPointerItem* other = Target(0, 0.1f);
    item->RemoveItem(); // before it is known: nothing to remove, no harm
    engine.RunFor(0.5);
    ASSERT_TRUE(indicator->HasIndicator(&item->transform()));
    item->RemoveItem();
    EXPECT_FALSE(indicator->HasIndicator(&item->transform()));
    EXPECT_TRUE(indicator->HasIndicator(&other->transform()));
}

} // namespace
} // namespace hudtest
