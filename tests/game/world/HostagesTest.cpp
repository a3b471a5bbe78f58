/*
 * Runs a hostage rescue in the gameplay scene and checks its outcomes: the jeep drives off, leaves
 * without stragglers, or stays because a hostage was killed. SetUp builds the group, the jeep with
 * its route and a rescue task that is still inactive. A test adds hostages with Hostage, activates
 * the task and lets game time run. Progress is read from the jeep's x position, the log lines and
 * the level's task number, so the waits are worked out from walking distance, speed and boarding
 * timeout.
 */
#include "../GameTest.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/world/people/GetUpAndRunNPC.h"
#include "game/world/people/Hostages.h"
#include "kits/weapons/Targets.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A rescue in the gameplay scene: hostages sitting at the origin with a path of one point each
// toward a jeep 10 m along +z, and the task that runs them to it and drives it 20 m along +x.
class HostagesTest : public gametest::GameTest {
protected:
    game::HostageGroup* group = nullptr;
    game::HostageRescueTask* rescue = nullptr;
    GameObject* jeep = nullptr;
    GameObject* riders = nullptr;
    engine::Text* message = nullptr;

    void SetUp() override {
        // Comes first: the tests use the level and the game-over screen of this scene.
        StartGameplay(1);
        GameObject* screenText = GameObject::Create("Message");
        message = screenText->AddComponent<engine::Text>();
        GameObject* hostages = GameObject::Create("Hostages");
        group = hostages->AddComponent<game::HostageGroup>();
        group->failMessage = message;
        jeep = GameObject::Create("Jeep");
        jeep->transform().SetPosition({0, 0, 10});
        riders = GameObject::Create("Riders", &jeep->transform());
        // Hidden until boarding is over, so their visibility marks that moment.
        riders->SetActive(false);
        jeep->AddComponent<game::JeepController>()->rescueHostages = riders;
        GameObject* route = GameObject::Create("Route");
        GameObject* end = GameObject::Create("End", &route->transform());
        // Has the jeep's own z of 10, so the whole drive runs along x and JeepX alone shows how
        // far it has come.
        end->transform().SetPosition({20, 0, 10});
        GameObject* task = GameObject::Create("Rescue Task");
        // Stays inactive so that each test can choose when the rescue begins, after its hostages
        // are in place.
        task->SetActive(false);
        rescue = task->AddComponent<game::HostageRescueTask>();
        rescue->m_hostages = group;
        rescue->m_jeep = jeep->GetComponent<game::JeepController>();
        rescue->jeepPath = &route->transform();
        rescue->boardingTimeout = 5;
    }

    // The path ends at z = 9, a metre short of the jeep, so the run takes 9 / speed seconds: 1.5 s
    // at 6 m/s, 3 s at 3 m/s. A speed of 0 never arrives.
    kits::weapons::NpcHealth* Hostage(float x, float speed) {
        GameObject* path = GameObject::Create("Path");
        GameObject* point = GameObject::Create("Point", &path->transform());
        point->transform().SetPosition({x, 0, 9});
        GameObject* h = GameObject::Create("Hostage", &group->transform());
        // Inactive while the fields are filled in, so the components start up with their path and
        // speed already set.
        h->SetActive(false);
        h->transform().SetPosition({x, 0, 0});
        auto* health = h->AddComponent<kits::weapons::NpcHealth>();
        auto* run = h->AddComponent<game::GetUpAndRunNPC>();
        run->pathParent = &path->transform();
        run->moveSpeed = speed;
        run->isSittingAtStart = true;
        run->disableWhenReached = true;
        // The runner is off at first, which keeps the hostage sitting until the rescue begins.
        run->SetEnabled(false);
        h->SetActive(true);
        return health;
    }
    static void Kill(kits::weapons::NpcHealth* h) {
        kits::weapons::Damage d;
        // One more than the current hit points, so a single blow kills whatever the health is.
        d.amount = h->hitPoints + 1;
        h->ApplyDamage(d);
    }
    float JeepX() const { return jeep->transform().position().x; }
};

TEST_F(HostagesTest, AHostageKilledFailsTheLevelOnTheGameOverScreenSayingWhy) {
    kits::weapons::NpcHealth* h = Hostage(0, 4);
    RunFrames(5);
    EXPECT_FALSE(Active("LevelsUI/GameOverScreen"));
    Kill(h);
    RunFrames(1);
    EXPECT_TRUE(Active("LevelsUI/GameOverScreen"));
    EXPECT_EQ(message->text, "A HOSTAGE WAS KILLED");
    EXPECT_EQ(Time::TimeScale(), 0.0f) << "the fight stops behind the screen";
    EXPECT_EQ(CountLines("hostage killed: level failed"), 1);
    // Further frames with the dead hostage still in the group must not report the failure again.
    RunFrames(5);
    EXPECT_EQ(CountLines("hostage killed: level failed"), 1) << "said once";
}

TEST_F(HostagesTest, SittingHostagesStayPutUntilTheRescue) {
    Hostage(0, 4);
    RunFor(3);
    // Compared exactly: a sitting hostage must not drift even slightly in 3 s.
    EXPECT_EQ(group->transform().GetChild(0)->position().z, 0);
    EXPECT_FALSE(group->AllAboard());
}

TEST_F(HostagesTest, TheJeepLeavesOnceTheLastHostageIsInAndTheBlinkEndsTheTask) {
    Hostage(0, 6);
    Hostage(2, 3); // the slow one: 9 m at 3 m/s
    const int task = levels().m_level.currentTaskNo;
    rescue->gameObject().SetActive(true);
    // The fast hostage needs 1.5 s and the slow one 3 s, so at 2.5 s just one can be in.
    RunFor(2.5);
    EXPECT_EQ(JeepX(), 0) << "waits while a hostage is on the way";
    EXPECT_FALSE(riders->activeSelf());
    RunFor(3);
    EXPECT_TRUE(HasLine("hostages in the jeep"));
    EXPECT_TRUE(riders->activeSelf()) << "the freed hostages ride in the back";
    RunFor(3);
    EXPECT_NEAR(JeepX(), 20, 1.0f) << "driven along its route";
    EXPECT_TRUE(HasLine("the jeep has driven the hostages away"));
    EXPECT_GT(levels().m_level.currentTaskNo, task) << "the task has ended";
}

TEST_F(HostagesTest, HostagesWhoCannotReachTheJeepAreLeftAfterTheBoardingTimeout) {
    Hostage(0, 0);
    rescue->gameObject().SetActive(true);
    // Half a second short of the 5 s timeout; the next second goes past it.
    RunFor(4.5);
    EXPECT_EQ(JeepX(), 0);
    RunFor(1);
    EXPECT_TRUE(HasLine("hostages in the jeep")) << "no rescue waits for ever";
    RunFor(3);
    // Only about 3 s of driving have passed, so the check asks for clear movement and not for the
    // end of the route.
    EXPECT_GT(JeepX(), 5);
}

TEST_F(HostagesTest, AHostageKilledOnTheWayStopsTheRescue) {
    kits::weapons::NpcHealth* h = Hostage(0, 3);
    rescue->gameObject().SetActive(true);
    // At 3 m/s the hostage has covered at most 4.5 m of the 9 m, so he dies on the way.
    RunFor(1.5);
    Kill(h);
    Time::SetTimeScale(1.0f); // the game-over screen stopped the clock; run on to see nothing leaves
    // Read after the kill, so the comparison below covers only what happens from here on.
    const int task = levels().m_level.currentTaskNo;
    // Longer than the 5 s boarding timeout, which shows that the timeout does not send the jeep
    // off either.
    RunFor(8);
    EXPECT_FALSE(HasLine("hostages in the jeep"));
    EXPECT_EQ(levels().m_level.currentTaskNo, task);
    EXPECT_EQ(JeepX(), 0);
}

} // namespace
