/*
 * Checks the level clock and the rewards that depend on it: the countdown text, the stars for time
 * left, the stored best time and the offer of more time. The first two tests call the formatting
 * and star rules directly with tables of values. The others use GameTest to run a level to a
 * chosen moment, call the completion or reward step, and read the result from Prefs, the UI and
 * the components. Moments are counted from the level load, so the tables state time since the
 * start of the level.
 */
#include "GameTest.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Text.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/StarController.h"
#include "game/missions/Timer.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace game;

namespace gametest {
namespace {

// Minutes and seconds come from division that cuts toward zero, so -75 gives -1 and -15. A part
// below 10 gets a "0" put in front, which is how negative parts become "0-1" and "0-15". Minutes
// have no upper limit: 6000 s reads "100:00".
TEST(TimerFormat, MinutesAndSeconds) {
    struct Case {
        int time;
        const char* text;
        int minutes, seconds;
    } cases[] = {
        {75, "01:15", 1, 15},   {599, "09:59", 9, 59},    {600, "10:00", 10, 0},
        {754, "12:34", 12, 34}, {-1, "00:0-1", 0, -1},    {0, "00:00", 0, 0},
        {9, "00:09", 0, 9},     {6000, "100:00", 100, 0}, {-75, "0-1:0-15", -1, -15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(Timer::FormatTime(c.time), c.text);
        // A new engine for each case gives every timer a fresh scene. FormatTime is called before
        // it because it needs no engine.
        Engine e;
        Timer* t = GameObject::Create("Timer")->AddComponent<Timer>();
        // No text object is passed, yet the minute and second fields must still be filled.
        t->SetTime(nullptr, c.time);
        EXPECT_EQ(t->_timeMinutes, c.minutes);
        EXPECT_EQ(t->_timeSeconds, c.seconds);
    }
}

// Three stars need more than three quarters of the limit left. 24.9 s used leaves 75.1 of 100 and
// keeps three, while 25 s leaves exactly 75 and gives two. The starting count is a ceiling: with
// 80 s left, a start of 2 stays 2. Going past the limit, as with 130 s used and -30 left, gives
// none.
TEST(StarRule, TimeLeftDecidesTheStars) {
    struct Case {
        int start;
        float elapsed;
        int stars;
    } cases[] = {
        {3, 20, 3},    {3, 30, 2},  {3, 60, 1},
        {3, 80, 0},    {3, 25, 2},  // exactly three quarters left is not more than three quarters
        {3, 24.9f, 3}, {2, 20, 2},  // a star taken by a hit starts the cascade lower
        {2, 60, 1},    {3, 130, 0}, // after a time reward the level's own limit counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_EQ(StarController::StarsForTimeLeft(c.start, 100, 100 - c.elapsed), c.stars);
    }
}

// A level of 100 s built in code, finished after a given time.
class StarsTest : public GameTest {
protected:
    void SetUp() override {
        CarryFromMenus(1);
        GameObject* root = GameObject::Create("Levels");
        levels_ = root->AddComponent<LevelsController>();
        // The list has one entry, the limit of level 1, which is the level carried in above.
        levels_->levelTime = {100};
        stars_ = root->AddComponent<StarController>();
        GameObject* level = GameObject::Create("Level 1", &root->transform());
        GameObject::Create("A-DrivingTask", &level->transform());
        RunFrames(1);
    }
    LevelsController* levels_ = nullptr;
    StarController* stars_ = nullptr;
};

TEST_F(StarsTest, SaveStarsAtTwentyThirtySixtyAndEightySeconds) {
    struct Case {
        double at;
        int stars;
    } cases[] = {{20, 3}, {30, 2}, {60, 1}, {80, 0}};
    // SetUp has already run one frame of 1/60 s, so the first wait is that much shorter than 20 s.
    double now = 1.0 / 60.0;
    int cash = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        RunFor(c.at - now);
        now = c.at;
        // SaveStars settles the count itself, so it is put back to three before each completion.
        // Otherwise the lower count of one case would be the ceiling of the next.
        stars_->StarCount = 3;
        stars_->SaveStars();
        // Every completion pays the same, also the one with no stars, so four of them come to
        // 20000.
        cash += 5000;
        EXPECT_EQ(Prefs::GetInt(PrefKeys::StarLevel(1)), c.stars) << "each completion overwrites, also lower";
        EXPECT_EQ(Prefs::GetInt(PrefKeys::PlayerCash), cash);
    }
}

TEST_F(StarsTest, AHitTakesOneStarOnlyWhenChecked) {
    stars_->HitDetected();
    EXPECT_EQ(stars_->StarCount, 3);
    stars_->shouldCheckHit = true;
    stars_->HitDetected();
    // The second hit changes nothing: the count goes from 3 to 2 and stays. The five direct
    // decrements below then start from 2 and must stop at 0.
    stars_->HitDetected();
    EXPECT_EQ(stars_->StarCount, 2);
    for (int i = 0; i < 5; ++i)
        stars_->DecrementStars();
    EXPECT_EQ(stars_->StarCount, 0) << "never below none";
}

TEST_F(StarsTest, TheHudStarsDimAsEachMarkPasses) {
    GameObject* hud = GameObject::Create("HUD Stars");
    for (int i = 0; i < 3; ++i)
        GameObject::Create("Icon", &GameObject::Create("Star", &hud->transform())->transform());
    stars_->Stars = hud;
    // Counts the icons, one level below each star, because dimming switches the icon and leaves
    // the star object in place.
    auto lit = [&] {
        int n = 0;
        for (int i = 0; i < 3; ++i)
            n += hud->transform().GetChild(i)->GetChild(0)->gameObject().activeSelf();
        return n;
    };
    // A 100 s level: what finishing now would earn, at each moment.
    struct Case {
        double at;
        int lit;
    } cases[] = {{20, 3}, {26, 2}, {49, 2}, {51, 1}, {76, 0}};
    // The moments sit close to the marks: 49 s leaves 51 of 100 and two stars, 51 s leaves 49 and
    // one. Each wait is measured from the level clock, so rounding to whole frames does not add
    // up.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        RunFor(c.at - Time::TimeSinceLevelLoad());
        EXPECT_EQ(lit(), c.lit);
    }
    EXPECT_EQ(stars_->StarCount, 3) << "the count is settled only at completion";
}

TEST_F(StarsTest, TheStarsPlayOneByOneWhenShown) {
    GameObject* ui = GameObject::Create("Complete");
    for (int i = 0; i < 3; ++i) {
        GameObject* star = GameObject::Create("Star", &ui->transform());
        GameObject::Create("Icon", &star->transform())->SetActive(false);
    }
    stars_->LevelCompleteStarUI = ui;
    auto icon = [&](int i) { return ui->transform().GetChild(i)->GetChild(0)->gameObject().activeSelf(); };
    // Saving happens at the very start of the level, so three stars are earned. The first icon is
    // on by 0.55 s while the second is not, and by 1.55 s the whole row is.
    levels_->shouldShowLevelCompleteStars = true;
    stars_->SaveStars();
    RunFor(0.55);
    EXPECT_TRUE(icon(0));
    EXPECT_FALSE(icon(1));
    RunFor(1.0);
    EXPECT_TRUE(icon(1));
    EXPECT_TRUE(icon(2));
}

class TimerTest : public GameTest {};

// The case without a record has to come first, because the clean-up at the end of the loop writes
// 0 to the key and does not remove it.
TEST_F(TimerTest, BestTimeKeepsTheFastestAndReplacesZero) {
    struct Case {
        const char* name;
        int stored; // -1: absent
        double elapsed;
        int expected;
    } cases[] = {
        {"no record", -1, 40, 40}, {"zero is no record", 0, 40, 40}, {"faster", 50, 40, 40},
        {"slower", 30, 40, 30},    {"as fast", 40, 40, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartGameplay(3); // 90 s: the countdown does not run out
        const std::string key = PrefKeys::levelTimeValue(3);
        if (c.stored >= 0) Prefs::SetInt(key, c.stored);
        // The extra half second keeps the moment away from a whole-second boundary: 40.5 s counts
        // as 40.
        RunFor(c.elapsed + 0.5 - Time::TimeSinceLevelLoad());
        timer().SetLevelCompleteTime();
        EXPECT_EQ(Prefs::GetInt(key), c.expected);
        EXPECT_EQ(timer()._timeMinutes * 60 + timer()._timeSeconds, c.expected) << "the best time is shown";
        // The scene is removed at once, so the next StartGameplay does not meet the previous scene
        // controller.
        engine().DestroyImmediate(&SceneController::instance->gameObject());
        Prefs::SetInt(key, 0);
    }
}

TEST_F(TimerTest, RunningOutRecordsTheTimeAndOpensTheOfferASecondLater) {
    StartGameplay(1);
    EXPECT_EQ(timer().LevelTime, 30) << "the level's own limit";
    // 28.9 s of 30 leaves 1.1, shown as 1. A further 0.2 s leaves 0.9, shown as 0, and that ends
    // the time with 29 whole seconds recorded.
    RunFor(28.9);
    EXPECT_FALSE(timer().TimesUp);
    EXPECT_EQ(timer().RemainingSeconds(), 1);
    RunFor(0.2);
    EXPECT_TRUE(timer().TimesUp) << "less than a whole second left shows 0";
    EXPECT_EQ(Prefs::GetInt(PrefKeys::levelTimeValue(1)), 29);
    EXPECT_FALSE(Active("LevelsUI/TimeRewardedVideoScreen"));
    RunFor(1.0);
    EXPECT_TRUE(Active("LevelsUI/TimeRewardedVideoScreen"));
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_TRUE(ui().getIsScreenActive(ScreenName::TimeRewardedVideoScreen));

    ui().GetReward();
    // The reward sets the limit to 120 s from now and does not add to the original 30. After 1.5 s
    // more, 118.5 is left, which reads 118 or "01:58". This also shows that the clock runs again
    // after the pause.
    EXPECT_NEAR(timer().LevelTime - Time::TimeSinceLevelLoad(), 120, 0.01);
    RunFor(1.5);
    EXPECT_EQ(timer().RemainingSeconds(), 118);
    EXPECT_EQ(Find("LevelsUI/HUD/Timer/Text")->GetComponent<Text>()->text, "01:58");
    EXPECT_FALSE(timer().TimesUp);
}

TEST_F(TimerTest, TheCompleteScreenShowsThisRunBesideTheBest) {
    StartGameplay(3);
    Prefs::SetInt(PrefKeys::levelTimeValue(3), 30);
    GameObject* run = GameObject::Create("Run");
    run->AddComponent<Text>();
    timer().LevelCompleteRunTime = {run};
    RunFor(45.5 - Time::TimeSinceLevelLoad());
    timer().SetLevelCompleteTime();
    EXPECT_EQ(run->GetComponent<Text>()->text, "00:45");
    EXPECT_EQ(Prefs::GetInt(PrefKeys::levelTimeValue(3)), 30) << "a slower run keeps the best";
}

TEST_F(TimerTest, DecliningMoreTimeLeavesTheCountdownAtZero) {
    StartGameplay(1);
    // The 30 s limit has passed and the offer has opened by now. After it is declined, the text
    // must hold at zero for the next 8 s, where a count that went on would show negative parts.
    RunFor(31.5);
    ASSERT_TRUE(Active("LevelsUI/TimeRewardedVideoScreen"));
    ui().DismissRewardedVideoScreen();
    RunFor(8);
    EXPECT_EQ(Find("LevelsUI/HUD/Timer/Text")->GetComponent<Text>()->text, "00:00");
}

} // namespace
} // namespace gametest
