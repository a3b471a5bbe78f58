/*
 * Checks the rules for which screens may be up together, and how pausing, pop-ups, the countdown
 * and leaving the level interact with them. An exclusive screen is claimed through its flag, and
 * the claim fails while another one is flagged or its object is visible; plain screens carry no
 * flag and block nothing. LockScreens applies these rules and plays the screen's sound even when
 * the screen is refused. Each test begins in a freshly started gameplay scene and reads visibility
 * by object path, the manager's flags, the time scale and the event log.
 */
#include "GameTest.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/audio/AudioSource.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameConstants.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/Timer.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace game;

namespace gametest {
namespace {

using S = ScreenName;

std::string PathOf(ScreenName s) {
    // Indexed by the enum's value, so the order must match ScreenName. There is no entry for
    // S::none, which must not be passed in.
    static const char* names[] = {"PauseScreen",
                                  "LevelCompleteScreen",
                                  "LastLevelCompleteScreen",
                                  "RateUsScreen",
                                  "TimesUpScreen",
                                  "GameOverScreen",
                                  "TimeRewardedVideoScreen",
                                  "BulletRewardedVideoScreen",
                                  "VideoNotAvailableScreen",
                                  "PopUpScreen"};
    return std::string("LevelsUI/") + names[static_cast<int>(s)];
}

class ScreensTest : public GameTest {
protected:
    void SetUp() override { StartGameplay(); }
    bool Shown(ScreenName s) const { return Active(PathOf(s)); }
};

TEST_F(ScreensTest, OnlyOneExclusiveScreenCanBeClaimed) {
    struct Case {
        const char* name;
        ScreenName upFirst; // none: nothing up
        bool upByFlag;      // claimed by its flag, or only its object shown
        ScreenName claim;
        // True claims the screen and false releases it. The case where a screen does not block
        // itself uses false, to show that its own flag does not stand in the way of clearing it.
        bool claimValue;
        bool expectedFlag;
    } cases[] = {
        {"free claim", S::none, true, S::TimesUpScreen, true, true},
        {"blocked by a flag", S::LevelCompleteScreen, true, S::TimesUpScreen, true, false},
        {"blocked by a shown object", S::GameOverScreen, false, S::TimeRewardedVideoScreen, true, false},
        {"a screen does not block itself", S::LevelCompleteScreen, true, S::LevelCompleteScreen, false,
         false},
        {"plain screens never get a flag", S::none, true, S::PauseScreen, true, false},
        {"plain screens do not block", S::RateUsScreen, false, S::GameOverScreen, true, true},
        {"the pop-up does not block", S::PopUpScreen, false, S::BulletRewardedVideoScreen, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Either a flag or a visible object can block a claim, so both are reset before every
        // case.
        for (auto& screen : ui().Screens) {
            screen.isActive = false;
            screen.ScreenObject->SetActive(false);
        }
        if (c.upFirst != S::none) {
            if (c.upByFlag)
                ui().setIsScreenActive(c.upFirst, true);
            else
                ui().getScreenObject(c.upFirst)->SetActive(true);
        }
        ui().setIsScreenActive(c.claim, c.claimValue);
        EXPECT_EQ(ui().getIsScreenActive(c.claim), c.expectedFlag);
    }
}

TEST_F(ScreensTest, LockScreensRefusesASecondExclusiveScreenButStillPlaysItsSound) {
    ui().LockScreens(S::GameOverScreen, false);
    EXPECT_TRUE(Shown(S::GameOverScreen));
    ui().LockScreens(S::TimesUpScreen, false);
    EXPECT_FALSE(Shown(S::TimesUpScreen));
    ui().LockScreens(S::PauseScreen, false);
    EXPECT_TRUE(Shown(S::PauseScreen)) << "plain screens always show";
    // The sounds are looked up after a frame has run. The refused times-up screen must have its
    // line too.
    RunFrames(1);
    EXPECT_EQ(CountLines("sound SetLevelFailSound"), 1);
    EXPECT_EQ(CountLines("sound SetTimesUpSound"), 1);

    // With true the screens already up are closed, so game over and pause both disappear; the
    // earlier calls passed false and left them alone.
    ui().LockScreens(S::VideoNotAvailableScreen, true);
    EXPECT_TRUE(Shown(S::VideoNotAvailableScreen));
    EXPECT_FALSE(Shown(S::GameOverScreen));
    EXPECT_FALSE(Shown(S::PauseScreen));
    ui().DeactiveScreen(S::VideoNotAvailableScreen);
    EXPECT_FALSE(Shown(S::VideoNotAvailableScreen));
}

TEST_F(ScreensTest, PauseTwicePausesOnceAndResumeWithoutPauseOnlyClearsFlags) {
    ui().Pause();
    ui().Pause();
    EXPECT_TRUE(ui().pausePress);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_TRUE(Shown(S::PauseScreen));
    // One Resume undoes both Pause calls, so pausing is a state and not a count.
    ui().Resume();
    EXPECT_FALSE(ui().pausePress);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(Shown(S::PauseScreen));

    // Not paused: the flags go, but the time scale and the visible screens stay as they are.
    Time::SetTimeScale(0.5f);
    ui().setIsScreenActive(S::TimesUpScreen, true);
    ui().LockScreens(S::PopUpScreen, false);
    ui().Resume();
    EXPECT_FALSE(ui().getIsScreenActive(S::TimesUpScreen));
    // Half speed is neither the 0 of a pause nor the 1 of a resume, so any write to the time scale
    // would show.
    EXPECT_EQ(Time::TimeScale(), 0.5f);
    EXPECT_TRUE(Shown(S::PopUpScreen));
}

TEST_F(ScreensTest, PauseMutesTheLevelsMusicAndLeavesOtherMusicAloneWithoutOne) {
    SoundManager* sound = SoundManager::instance;
    ASSERT_NE(sound, nullptr);
    auto* other = GameObject::Create("Other Music")->AddComponent<AudioSource>();
    sound->AddNewMusicAudioSource(other);
    // Muted on purpose: a Resume that touched this source would unmute it and fail the check
    // below.
    other->mute = true;
    // No music of the level's own: pausing and resuming leave the other source as it was.
    ASSERT_EQ(ui().GetComponent<AudioSource>(), nullptr);
    ui().Pause();
    EXPECT_TRUE(other->mute);
    ui().Resume();
    EXPECT_TRUE(other->mute);

    // Placed on the UI manager's own object, which is where the level's music is looked for; the
    // check above found none there.
    auto* music = ui().gameObject().AddComponent<AudioSource>();
    sound->AddNewMusicAudioSource(music);
    ui().Pause();
    EXPECT_TRUE(music->mute);
    ui().Resume();
    EXPECT_FALSE(music->mute);
}

TEST_F(ScreensTest, PopUpClosesItselfAfterTwoSeconds) {
    ui().LockScreens(S::PopUpScreen, false);
    RunFor(1.9);
    EXPECT_TRUE(Shown(S::PopUpScreen));
    // Brings the total to 2.1 s, so the two checks bracket the two-second limit.
    RunFor(0.2);
    EXPECT_FALSE(Shown(S::PopUpScreen));
}

TEST_F(ScreensTest, PopUpsThatPauseResumeWhenHidden) {
    ui().RobbersAttackAlert(true);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    ui().RobbersAttackAlert(false);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    ui().OpenWeaponSelection(true);
    EXPECT_TRUE(ui().pausePress);
    ui().OpenWeaponSelection(false);
    EXPECT_FALSE(ui().pausePress);
}

// Level 3 asks even after rating, level 7 asks until the RateUs key exists, and level 1 does not
// ask.
TEST_F(ScreensTest, RateUsOpensWithExclusiveScreensOnLevelThreeAndOnSevenUntilRated) {
    struct Case {
        int level;
        bool rated;
        bool expected;
    } cases[] = {// "RateUs" cannot be removed again: the rated cases come last.
                 {3, false, true},
                 {7, false, true},
                 {1, false, false},
                 {3, true, true},
                 {7, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        SCOPED_TRACE(c.rated);
        if (c.rated) Prefs::SetInt(PrefKeys::RateUs, 0); // only its presence counts
        // The level is changed in place without reloading the scene, because LockScreens reads it
        // when it is called.
        SceneController::instance->currentLevel = c.level;
        ui().LockScreens(S::GameOverScreen, true);
        EXPECT_EQ(Shown(S::RateUsScreen), c.expected);
        // Both screens are closed so that a rate screen left from one case cannot decide the next,
        // such as level 1 right after level 7.
        ui().RateUsDismiss();
        ui().DeactiveScreen(S::GameOverScreen);
    }
}

TEST_F(ScreensTest, RateUsLikeItCallsTheStoreHook) {
    int calls = 0;
    GameConstants::RateUs = [&] { ++calls; };
    ui().LockScreens(S::RateUsScreen, false);
    ui().RateUsLikeIt();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Shown(S::RateUsScreen));
}

TEST_F(ScreensTest, TimeRunningOutDuringTheCompletionWaitShowsNoOffer) {
    levels().ChangeTask();
    levels().ChangeTask(); // the last task: the complete screen is claimed, shown after 2 s
    // Puts the end of the countdown 0.5 s ahead, well inside the two-second completion wait.
    timer().LevelTime = Time::TimeSinceLevelLoad() + 0.5f;
    RunFor(1.7);
    // The timer still reports that time is up; it is the offer that is refused, since the complete
    // screen already holds the exclusive flag.
    EXPECT_TRUE(timer().TimesUp);
    EXPECT_FALSE(Shown(S::TimeRewardedVideoScreen));
    // An offer would have stopped game time, and the wait for the complete screen runs on scaled
    // time.
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    // 1.7 s plus 0.5 s makes 2.2 s, just past the wait.
    RunFor(0.5);
    EXPECT_TRUE(Shown(S::LevelCompleteScreen));
    EXPECT_FALSE(Shown(S::TimeRewardedVideoScreen));
}

TEST_F(ScreensTest, DecliningWhileTheOfferIsUpRefusesTimesUpButPlaysItsSound) {
    ui().ShowTimeRewardedScreen();
    ASSERT_TRUE(Shown(S::TimeRewardedVideoScreen));
    ClearLines();
    // The offer is still visible at this point and blocks the times-up screen. In the no-fill case
    // the offer closes first, so there the screen does appear.
    ui().NoRewardForUser();
    EXPECT_FALSE(Shown(S::TimesUpScreen));
    RunFrames(1);
    EXPECT_EQ(CountLines("sound SetTimesUpSound"), 1) << "the sound plays even while paused";
}

TEST_F(ScreensTest, LeavingTheLevel) {
    ui().Pause();
    ui().Restart();
    // The time scale outlives a scene load, so leaving a paused level has to set it back to 1 or
    // the next scene would start frozen.
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    RunFrames(1);
    EXPECT_EQ(engine().activeScene().buildIndex(), kGameplayScene);

    // The previous frame carried out the reload; this one lets the new scene run before it is
    // paused.
    RunFrames(1);
    LevelsUIManager::instance->Pause();
    LevelsUIManager::instance->GotoMainMenu();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    RunFrames(1);
    // Build index 1 is the menu scene.
    EXPECT_EQ(engine().activeScene().buildIndex(), 1);
}

TEST_F(ScreensTest, NextLevelGoesBackToTheLoadingScene) {
    ui().GotoNextLevel();
    RunFrames(1);
    // Build index 2 is the loading scene. The level number moves from 1 to 2 on the
    // SceneController, which is still reachable after the gameplay scene has gone.
    EXPECT_EQ(engine().activeScene().buildIndex(), 2);
    EXPECT_EQ(SceneController::instance->currentLevel, 2);
}

} // namespace
} // namespace gametest
