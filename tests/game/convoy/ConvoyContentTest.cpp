// The shipped convoy in the shipped gameplay scene: the hand-over from the driven van, the armoured
// van's drive round the town's van route and the robbers' cars on its tail.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/ui/Button.h"
#include "game/missions/GameController.h"
#include "game/world/ArmouredVanController.h"
#include "game/world/EnemyVehicleAttack.h"
#include "game/world/PlayerController.h"
#include "game/world/VanController.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Scene loading goes by index, so the path is looked up by its place in the library's list. A
// result of -1 means the list has no such scene; the test asserts on that before it loads.
int GameplayIndex(const ContentLibrary& library) {
    const auto& scenes = library.scenePaths();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == "scenes/gameplay.json") return static_cast<int>(i);
    return -1;
}

TEST(ConvoyContent, TheArmouredVanTakesOverAndDrivesTheRouteWithTheRobbersBehind) {
    test::TempDir prefs;
    Prefs::Open(prefs.path());
    Engine engine;
    NavMesh::SetCacheDirectory({});
    auto library = std::make_unique<ContentLibrary>(test::SourceDir() / "content");
    // The index has to be read now: the library is moved into the engine further down, and the
    // local pointer is empty after that.
    const int gameplay = GameplayIndex(*library);
    ASSERT_GE(gameplay, 0);
    engine.SetSceneSource(std::move(library));
    ASSERT_TRUE(engine.LoadSceneNow(gameplay));
    engine.RunFrames(2);

    GameObject* driven = GameObject::Find("Players/Bank Cash Van");
    ASSERT_TRUE(driven) << "level 1 drives the cash van";
    auto* hand = driven->GetComponent<game::VanController>();
    ASSERT_TRUE(hand);
    ASSERT_TRUE(hand->m_armouredVanController);
    game::ArmouredVanController& convoy = *hand->m_armouredVanController;
    engine.RunFrames(1);
    // A battle task keeps the route's track on; the van drives up Avenue B through its tenth waypoint.
    ASSERT_TRUE(game::GameController::instance);
    GameObject* route = game::GameController::instance->VanWaypointManager;
    ASSERT_TRUE(route);
    route->SetActive(true);
    Transform* tenth = route->transform().GetChild(9);
    driven->transform().SetPositionAndRotation(tenth->position() + Vector3(0, 1, -4), tenth->rotation());
    engine.RunFrames(3);
    EXPECT_EQ(hand->currentWaypoint, 9);
    EXPECT_EQ(convoy.nextPoint, 9);
    // Read before the hand-over, since the AI van is compared with the place the driven van had at
    // that moment.
    const Vector3 spot = driven->transform().position();
    hand->ActivateAIVehicle();
    engine.RunFrames(2);
    ASSERT_TRUE(convoy.gameObject().activeInHierarchy());
    EXPECT_LT(Vector3::Distance(convoy.transform().position(), spot), 1.5f);
    EXPECT_EQ(convoy.WaypointCount(), 48);
    // An assertion and not an expectation: with an empty list the loop over the robbers at the end
    // would check nothing and still pass.
    ASSERT_EQ(convoy.enemyAgents.size(), 3u);

    // The robbers-attack pop-up is up; its button starts the attack.
    GameObject* popUp = GameObject::Find("LevelsUI/AttackPopUp");
    ASSERT_TRUE(popUp);
    GameObject* fight = GameObject::Find("LevelsUI/AttackPopUp/Fight");
    ASSERT_TRUE(fight);
    fight->GetComponent<Button>()->Press();
    engine.RunFrames(1);
    EXPECT_FALSE(popUp->activeInHierarchy());
    const int first = convoy.currentWaypointIndex;
    int passed = 0, last = first;
    // 60 * 40 = 2400 ticks of 1/60 s give 40 s of driving. The index is compared after each tick,
    // so a skipped waypoint shows up as a step out of order.
    for (int frame = 0; frame < 60 * 40; ++frame) {
        engine.Tick(1.0 / 60.0);
        if (convoy.currentWaypointIndex != last) {
            // Adding 48 before the remainder keeps the sum from going negative: against the order,
            // 0 leads to (0 - 1 + 48) % 48 = 47; with the order, 47 leads to 96 % 48 = 0.
            EXPECT_EQ(convoy.currentWaypointIndex, (last + convoy.direction + 48) % 48) << "in route order";
            last = convoy.currentWaypointIndex;
            ++passed;
        }
    }
    EXPECT_GE(passed, 6) << "it drives on round the route";
    for (const auto& robber : convoy.enemyAgents) {
        ASSERT_TRUE(robber);
        EXPECT_TRUE(robber->isOnNavMesh()) << robber->gameObject().name();
        // The bound is well above the staggered distances at which three robbers hold back, 20 to
        // 40 m.
        EXPECT_LT(Vector3::Distance(robber->transform().position(), convoy.transform().position()), 90.0f)
            << robber->gameObject().name() << " keeps up";
        EXPECT_TRUE(robber->GetComponent<game::EnemyVehicleAttack>()->enabled());
    }
}

} // namespace
