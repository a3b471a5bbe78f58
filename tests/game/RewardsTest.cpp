/*
 * Checks the rewarded offers for more time and for health, from opening the offer to the reward or
 * the screen that replaces it. A request stores which kind of reward is wanted and clears the
 * isRewarded flag; the completion arrives later, grants by the stored kind and sets the flag, so a
 * second completion has no effect. Without the ads facade the same buttons grant inside the call.
 * An open offer stops game time, so the video's progress is measured in real time.
 */
#include "GameTest.h"
#include "engine/core/Time.h"
#include "game/core/RewardedVideoHandler.h"
#include "game/core/SceneController.h"
#include "game/missions/HealthRewardTarget.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/Timer.h"
#include "game/services/AdsManagerWrapper.h"
#include "game/services/PluginsInitialization.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace game;

namespace gametest {

// Stands in for the first-person player: records what the health reward restores.
class FakeFirstPersonPlayer : public Behaviour, public HealthRewardTarget {
    CONVOY_COMPONENT(FakeFirstPersonPlayer, Behaviour)
public:
    // -1 means the setter has not been called, which no granted value in these tests can be
    // mistaken for.
    float kitHealth = -1, playerHealth = -1;
    // A counter instead of a flag, so that restoring control twice would show up as 2.
    int controlRestored = 0;
    void SetKitPlayerHealth(float health) override { kitHealth = health; }
    void SetPlayerHealth(float health) override { playerHealth = health; }
    void RestoreControl() override { ++controlRestored; }
};

namespace {

using S = ScreenName;

class RewardsTest : public GameTest {
protected:
    // Without ads the facade's Instance is empty, so ads() must not be called afterwards: it
    // dereferences that pointer.
    void Start(bool withAds = true, int level = 1, int mode = 0) {
        StartGameplay(level, mode);
        if (!withAds)
            RemoveAds();
        else
            RunFor(0.6); // the ads stand-in initialises
    }
    AdsManagerWrapper& ads() { return *AdsManagerWrapper::Instance; }
    // Seconds on the countdown.
    float Left() const { return timer().LevelTime - Time::TimeSinceLevelLoad(); }
    bool Shown(const char* screen) const { return Active(std::string("LevelsUI/") + screen); }
    // The time offer as the countdown opens it.
    void TimeOfferUp() {
        ui().ShowTimeRewardedScreen();
        // A failing ASSERT in a helper leaves just the helper; the calling test carries on.
        ASSERT_TRUE(Shown("TimeRewardedVideoScreen"));
        ASSERT_EQ(Time::TimeScale(), 0.0f);
    }
    void HealthOfferUp() {
        ui().ShowHealthRewardedScreen();
        ASSERT_TRUE(Shown("BulletRewardedVideoScreen"));
        ASSERT_EQ(Time::TimeScale(), 0.0f);
    }
};

TEST_F(RewardsTest, WithoutAnAdsFacadeBothWatchButtonsGrantAtOnce) {
    Start(false);
    ASSERT_FALSE(AdsManagerWrapper::Instance);
    TimeOfferUp();
    ui().WatchVideo();
    // The grant moves LevelTime to 120 s after the present moment, whatever was left before. No
    // time is run first, because the reward is given within WatchVideo.
    EXPECT_NEAR(Left(), 120, 0.01);
    EXPECT_FALSE(timer().TimesUp);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(Shown("TimeRewardedVideoScreen"));

    auto* player = GameObject::Create("Player")->AddComponent<FakeFirstPersonPlayer>();
    HealthOfferUp();
    ui().WatchHealthVideo();
    EXPECT_EQ(player->playerHealth, 200);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(Shown("BulletRewardedVideoScreen"));
}

TEST_F(RewardsTest, TheVideoCompletesAfterTheRequestHasReturned) {
    Start();
    ASSERT_TRUE(ads().InitSucceded);
    EXPECT_TRUE(PluginsInitialization::isPluginInitialized) << "set when the ads have initialised";
    TimeOfferUp();
    ui().WatchVideo();
    // The completion carries no kind of its own, so the request has to store it here for
    // onRewardedVideoCompleted to read.
    EXPECT_EQ(RewardedVideoHandler::instance.m_rewardedVideoType, RewardedVideoType::TimeReward);
    EXPECT_FALSE(PluginsInitialization::isRewarded);
    EXPECT_TRUE(Shown("TimeRewardedVideoScreen")) << "nothing is granted inside the request";
    // The two waits bracket the end of the video: still playing after 0.3 s, finished by 0.6 s.
    RunFor(0.3);
    EXPECT_TRUE(Shown("TimeRewardedVideoScreen")) << "the video is still playing (paused game, real time)";
    RunFor(0.3);
    EXPECT_FALSE(Shown("TimeRewardedVideoScreen"));
    EXPECT_TRUE(PluginsInitialization::isRewarded);
    // The tolerance is wider than in the immediate case because play resumes before the second
    // wait ends and uses up some of the 120 s.
    EXPECT_NEAR(Left(), 120, 0.2);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(RewardsTest, TwoCompletionsAfterOneRequestGrantOnce) {
    Start();
    TimeOfferUp();
    ui().WatchVideo();
    RunFor(0.6);
    ASSERT_NEAR(Left(), 120, 0.2);
    // A marker value: any further grant would overwrite the 7 with a time beyond 120.
    timer().LevelTime = 7;
    ui().onRewardedVideoCompleted();
    EXPECT_EQ(timer().LevelTime, 7) << "the second completion grants nothing";

    // The next request re-arms the guard.
    TimeOfferUp();
    ui().WatchVideo();
    RunFor(0.6);
    EXPECT_GT(timer().LevelTime, 100);
}

TEST_F(RewardsTest, WithNoFillTheOffersFallBackToTheirNoRewardScreens) {
    Start();
    ads().rewardedVideoFill = false;
    TimeOfferUp();
    ui().WatchVideo();
    EXPECT_TRUE(Shown("TimeRewardedVideoScreen"));
    // The refusal is reported a little later, not inside the request, so the offer is still up
    // until these frames have run.
    RunFrames(2);
    EXPECT_FALSE(Shown("TimeRewardedVideoScreen"));
    EXPECT_TRUE(Shown("TimesUpScreen"));
    EXPECT_EQ(CountLines("sound SetTimesUpSound"), 1);
    EXPECT_EQ(Time::TimeScale(), 0.0f) << "no reward: play stays stopped";
    // A grant would have set at least 120, so a value under 100 shows that none was made.
    EXPECT_TRUE(timer().LevelTime < 100);

    // Exclusive screens refuse one another, so the times-up screen has to go before the health
    // offer can open.
    ui().DeactiveScreen(static_cast<int>(S::TimesUpScreen));
    HealthOfferUp();
    ui().WatchHealthVideo();
    RunFrames(2);
    EXPECT_FALSE(Shown("BulletRewardedVideoScreen"));
    EXPECT_TRUE(Shown("GameOverScreen"));
}

TEST_F(RewardsTest, TheHealthOfferWaitsForTheAdPlugin) {
    Start();
    auto* player = GameObject::Create("Player")->AddComponent<FakeFirstPersonPlayer>();
    PluginsInitialization::isPluginInitialized = false;
    // Set beforehand so that the check below can see the request clear it even though the plugin
    // is not ready.
    PluginsInitialization::isRewarded = true;
    HealthOfferUp();
    ui().WatchHealthVideo();
    EXPECT_FALSE(PluginsInitialization::isRewarded) << "cleared whether or not a video was asked for";
    EXPECT_FALSE(ads().IsShowingRewardedVideo());
    // Longer than the 0.6 s a video needs, so a request that had slipped through would have
    // granted by now.
    RunFor(1);
    EXPECT_EQ(player->playerHealth, -1);
    EXPECT_TRUE(Shown("BulletRewardedVideoScreen"));

    PluginsInitialization::isPluginInitialized = true;
    ui().WatchHealthVideo();
    EXPECT_EQ(RewardedVideoHandler::instance.m_rewardedVideoType, RewardedVideoType::HealthReward);
    RunFor(0.6);
    EXPECT_EQ(player->playerHealth, 200);
    EXPECT_EQ(player->controlRestored, 1);
    EXPECT_FALSE(Shown("BulletRewardedVideoScreen"));
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

// Calls the completion directly to isolate the choice by kind. The level and free-mode kinds give
// neither time nor health here, yet they still set the isRewarded guard.
TEST_F(RewardsTest, ACompletionGrantsByTheStoredKind) {
    Start();
    auto* player = GameObject::Create("Player")->AddComponent<FakeFirstPersonPlayer>();
    struct Case {
        RewardedVideoType kind;
        bool time, health;
    } cases[] = {{RewardedVideoType::TimeReward, true, false},
                 {RewardedVideoType::HealthReward, false, true},
                 {RewardedVideoType::LevelReward, false, false},
                 {RewardedVideoType::FreeModeReward, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        timer().LevelTime = 5;
        player->playerHealth = -1;
        RewardedVideoHandler::instance.m_rewardedVideoType = c.kind;
        // Without this reset the guard left by the previous case would swallow the completion.
        PluginsInitialization::isRewarded = false;
        ui().onRewardedVideoCompleted();
        EXPECT_EQ(timer().LevelTime > 100, c.time);
        EXPECT_EQ(player->playerHealth == 200, c.health);
        EXPECT_TRUE(PluginsInitialization::isRewarded);
    }
}

struct HealthCase {
    int level, mode;
    float kitHealth;
};

void PrintTo(const HealthCase& c, std::ostream* os) {
    *os << "level " << c.level << (c.mode ? " free mode" : " story mode");
}

class HealthRestore : public RewardsTest, public ::testing::WithParamInterface<HealthCase> {};

TEST_P(HealthRestore, GivesBackTheLevelsShareOrFreeModesFullHealth) {
    const HealthCase& c = GetParam();
    // Ads are not needed, as the test calls GetHealthReward itself and no video is requested.
    Start(false, c.level, c.mode);
    auto* player = GameObject::Create("Player")->AddComponent<FakeFirstPersonPlayer>();
    ui().GetHealthReward();
    // The kit gets 0.75 of the level's health, so 100 gives 75 and 200 gives 150; free mode gives
    // 300. The player's own health is 200 in every case.
    EXPECT_EQ(player->kitHealth, c.kitHealth);
    EXPECT_EQ(player->playerHealth, 200);
    EXPECT_EQ(player->controlRestored, 1);
}

// The fixture's levels have 100, 150 and 200 health; 0.75 x 150 = 112.5 is cut to 112.
INSTANTIATE_TEST_SUITE_P(Rewards, HealthRestore,
                         ::testing::Values(HealthCase{1, 0, 75}, HealthCase{2, 0, 112}, HealthCase{3, 0, 150},
                                           HealthCase{1, 1, 300}));

TEST_F(RewardsTest, DismissingTheHealthOfferEndsOnGameOver) {
    Start(false);
    HealthOfferUp();
    ui().DismissHealthRewardedVideoScreen();
    EXPECT_TRUE(Shown("GameOverScreen"));
    EXPECT_FALSE(Shown("BulletRewardedVideoScreen"));
    // Game time runs again here, unlike after a time offer without fill, where the times-up screen
    // leaves it stopped.
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

} // namespace
} // namespace gametest
