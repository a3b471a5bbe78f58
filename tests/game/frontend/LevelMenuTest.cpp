#include "FrontendTest.h"
#include "engine/anim/Animation.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/frontend/LevelMenuController.h"

#include <cmath>

using namespace engine;
using game::LevelMenuController;
namespace PrefKeys = game::PrefKeys;

namespace {

class LevelMenu : public frontendtest::FrontendTest {
protected:
    LevelMenuController& menu() const { return Get<LevelMenuController>("LevelMenu"); }
    std::string Card(int level) const { return "Canvas/Levels/Content/Level " + std::to_string(level); }
    bool VideoShown(int level) const { return Active(Card(level) + "/Video"); }
    bool LockShown(int level) const { return Active(Card(level) + "/Lock"); }
    float StripX() const { return Find("Canvas/Levels/Content")->transform().localPosition().x; }
    int CarriedLevel() const { return game::SceneController::instance->currentLevel; }
    bool PlayShown() const { return Active("Canvas/Play"); }
    // The strip as it is once all its levels are built: the rules that hold for every card.
    void EveryLevelBuilt() {
        menu().levelsWithContent = 0;
        menu().Initialize();
    }
    std::string LockText(int level) const { return TextOf(Card(level) + "/Lock/Text"); }
    // Runs until the strip rests (it moves at most `speed` a frame).
    void Settle() {
        for (int i = 0; i < 600 && menu().IsMoving(); ++i)
            Frames(1);
    }
};

TEST_F(LevelMenu, FirstVisitUnlocksLevelOneAndOffersLevelTwo) {
    ASSERT_FALSE(Prefs::HasKey(PrefKeys::LevelsUnlocked));
    Load(kLevelSelection);
    EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelsUnlocked), 1);
    EXPECT_EQ(menu().cardCount(), 10);
    EXPECT_EQ(menu().selected, 1);
    EXPECT_FLOAT_EQ(StripX(), 0.0f);
    EXPECT_TRUE(PlayShown());
    EXPECT_EQ(CarriedLevel(), 1);
    EXPECT_FALSE(LockShown(1));
    EXPECT_FALSE(VideoShown(1));
    EXPECT_TRUE(VideoShown(2));
    EXPECT_FALSE(LockShown(2));
    for (int level = 3; level <= 10; ++level) {
        EXPECT_TRUE(LockShown(level)) << level;
        EXPECT_FALSE(VideoShown(level)) << level;
    }
    EXPECT_TRUE(HasLine("level menu: 1 of 10 unlocked, level 1 best --:-- stars 0 playable"));
}

// Cards past the levels that are built say so, and no video or finished level opens them.
TEST_F(LevelMenu, CardsPastTheBuiltLevelsAreComingSoon) {
    Load(kLevelSelection);
    // The shipped strip has every level built: a strip with the last four still to come.
    menu().levelsWithContent = 6;
    menu().Initialize();
    const int built = menu().playableCount();
    ASSERT_EQ(built, 6);
    ASSERT_GT(built, 0);
    ASSERT_LT(built, menu().cardCount());
    EXPECT_EQ(LockText(built), "LOCKED");
    for (int level = built + 1; level <= menu().cardCount(); ++level) {
        EXPECT_TRUE(LockShown(level)) << level;
        EXPECT_EQ(LockText(level), "COMING SOON") << level;
    }
    // The last built level unlocked: nothing more to offer.
    Prefs::SetInt(PrefKeys::LevelsUnlocked, built);
    menu().Initialize();
    for (int level = 1; level <= menu().cardCount(); ++level)
        EXPECT_FALSE(VideoShown(level)) << level;
    menu().onRewardedVideoCompleted();
    EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelsUnlocked), built);
    // Finishing the last built level stores the next one; the strip rests on the last built level.
    Prefs::SetInt(PrefKeys::LevelsUnlocked, built + 1);
    menu().Initialize();
    EXPECT_EQ(menu().selected, built);
    EXPECT_EQ(CarriedLevel(), built);
    EXPECT_TRUE(PlayShown());
    menu().HighlightLevel(built + 1);
    Frames(1);
    EXPECT_FALSE(PlayShown());
    EXPECT_EQ(CarriedLevel(), built);
    EXPECT_FALSE(Get<Button>(Card(built + 1) + "/Lock").interactable) << "no hint about earlier levels";
    EXPECT_TRUE(HasLineStarting("level menu: " + std::to_string(built + 1) + " of 10 unlocked, level " +
                                std::to_string(built + 1) + " best --:-- stars 0 coming soon"));
    EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelsUnlocked), built + 1) << "the progress is kept";
}

TEST_F(LevelMenu, AllLevelsUnlockedShowsNoLockAndNoVideo) {
    Prefs::SetInt(PrefKeys::LevelsUnlocked, 10);
    Load(kLevelSelection);
    EveryLevelBuilt();
    EXPECT_EQ(menu().selected, 10);
    EXPECT_FLOAT_EQ(StripX(), 9 * -430.0f);
    for (int level = 1; level <= 10; ++level) {
        EXPECT_FALSE(LockShown(level)) << level;
        EXPECT_FALSE(VideoShown(level)) << level;
    }
    EXPECT_TRUE(PlayShown());
    EXPECT_EQ(CarriedLevel(), 10);
}

// A stored count the strip cannot show is taken as the nearest one it can.
TEST_F(LevelMenu, StoredCountOutsideTheStripIsClamped) {
    struct Case {
        int stored, selected;
    };
    for (Case c : {Case{0, 1}, Case{-3, 1}, Case{11, 10}, Case{99, 10}}) {
        Prefs::SetInt(PrefKeys::LevelsUnlocked, c.stored);
        Load(kLevelSelection);
        EveryLevelBuilt();
        EXPECT_EQ(menu().selected, c.selected) << c.stored;
        EXPECT_FLOAT_EQ(StripX(), LevelMenuController::CenteredX(c.selected)) << c.stored;
    }
}

TEST_F(LevelMenu, SelectingALockedCardHidesPlayAndKeepsTheCarriedLevel) {
    Prefs::SetInt(PrefKeys::LevelsUnlocked, 3);
    Load(kLevelSelection);
    EveryLevelBuilt();
    menu().HighlightLevel(2);
    EXPECT_EQ(CarriedLevel(), 2);
    EXPECT_TRUE(PlayShown());
    menu().HighlightLevel(5);
    Frames(1);
    EXPECT_FALSE(PlayShown());
    EXPECT_EQ(CarriedLevel(), 2);
    // Only the centred card's lock reacts.
    EXPECT_TRUE(Get<Button>(Card(5) + "/Lock").interactable);
    EXPECT_FALSE(Get<Button>(Card(6) + "/Lock").interactable);
    EXPECT_FALSE(Get<Button>(Card(4) + "/Video/Watch").interactable);
}

TEST_F(LevelMenu, TheStripMovesAtMostSpeedPerFrameTowardTheLatestSelection) {
    Prefs::SetInt(PrefKeys::LevelsUnlocked, 10);
    Load(kLevelSelection);
    EveryLevelBuilt();
    float speed = menu().speed;
    float previous = StripX();
    int frames = 0;
    for (int target : {1, 6, 3}) {
        // The press takes the first step at once, as it would inside the frame that routes it.
        menu().HighlightLevel(target);
        EXPECT_LE(std::fabs(StripX() - previous), speed + 1e-3f);
        previous = StripX();
        // A few frames only, then a new choice: the strip turns without jumping.
        for (int i = 0; i < 7; ++i, ++frames) {
            Frames(1);
            EXPECT_LE(std::fabs(StripX() - previous), speed + 1e-3f) << "frame " << frames;
            previous = StripX();
        }
    }
    Settle();
    EXPECT_FLOAT_EQ(StripX(), LevelMenuController::CenteredX(3));
    EXPECT_FALSE(menu().IsMoving());
}

// The centre frame sits in the view's middle, so the strip at x puts card k's centre at x + 430 k.
TEST_F(LevelMenu, SnapToCenterPicksTheNearestCardAndTheEarlierOneOnATie) {
    struct Case {
        float stripX;
        int level;
    };
    Prefs::SetInt(PrefKeys::LevelsUnlocked, 10);
    for (Case c : {Case{-215.0f, 1}, Case{-214.0f, 1}, Case{-216.0f, 2}, Case{-645.0f, 2}, Case{-3000.0f, 8},
                   Case{500.0f, 1}, Case{-9000.0f, 10}}) {
        Load(kLevelSelection);
        GameObject* strip = Find("Canvas/Levels/Content");
        Vector3 p = strip->transform().localPosition();
        strip->transform().SetLocalPosition({c.stripX, p.y, p.z});
        // Let the opening animation of the info panel end first.
        Frames(30);
        ASSERT_FALSE(menu().levelInfoAnim->IsPlaying());
        auto& scroll = Get<ScrollRect>("Canvas/Levels");
        scroll.SetVelocity({900, 0});
        int before = menu().selected;
        menu().SnapToCenter();
        EXPECT_EQ(menu().selected, c.level) << c.stripX;
        // The info animation replays only for a new selection.
        EXPECT_EQ(menu().levelInfoAnim->IsPlaying(), c.level != before) << c.stripX;
        EXPECT_EQ(scroll.velocity().x, 0.0f);
        Settle();
        EXPECT_FLOAT_EQ(StripX(), LevelMenuController::CenteredX(c.level)) << c.stripX;
    }
}

TEST_F(LevelMenu, ACardShowsItsBestTimeAndStars) {
    Prefs::SetInt(PrefKeys::LevelsUnlocked, 2);
    Prefs::SetInt(PrefKeys::StarLevel(1), 2);
    Prefs::SetInt(PrefKeys::levelTimeValue(1), 75);
    Load(kLevelSelection);
    menu().HighlightLevel(1);
    EXPECT_EQ(TextOf("Canvas/BestTime"), "01:15");
    EXPECT_TRUE(Active("Canvas/Stars/Star 1/Icon"));
    EXPECT_TRUE(Active("Canvas/Stars/Star 2/Icon"));
    EXPECT_FALSE(Active("Canvas/Stars/Star 3/Icon"));
    menu().HighlightLevel(2);
    EXPECT_EQ(TextOf("Canvas/BestTime"), "--:--") << "never finished";
    EXPECT_FALSE(Active("Canvas/Stars/Star 1/Icon"));
}

TEST_F(LevelMenu, WithoutAnAdsFacadeTheUnlockVideoDoesNothing) {
    Load(kLevelSelection);
    Press(Card(2));
    Press(Card(2) + "/Video/Watch");
    Frames(60);
    EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelsUnlocked), 1);
}

// The level menu's completion has no one-shot guard: each call unlocks one more level, up to the
// last card, and the strip jumps to the newly unlocked level.
TEST_F(LevelMenu, EveryVideoCompletionUnlocksTheNextLevelUpToTheLast) {
    Prefs::SetInt(PrefKeys::LevelsUnlocked, 8);
    Load(kLevelSelection);
    EveryLevelBuilt();
    menu().onRewardedVideoCompleted();
    EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelsUnlocked), 9);
    EXPECT_EQ(menu().selected, 9);
    EXPECT_FLOAT_EQ(StripX(), LevelMenuController::CenteredX(9));
    menu().onRewardedVideoCompleted();
    menu().onRewardedVideoCompleted();
    EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelsUnlocked), 10);
    EXPECT_FALSE(VideoShown(10));
}

TEST_F(LevelMenu, NextAndBackMoveOneBuildIndex) {
    Load(kLevelSelection);
    Press("Canvas/Play");
    EXPECT_EQ(SceneIndex(), kWeaponShop);
    Load(kLevelSelection);
    Press("Canvas/Back");
    EXPECT_EQ(SceneIndex(), kModeSelection);
}

} // namespace
