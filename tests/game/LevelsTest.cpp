/*
 * Checks how a level's children turn into a task list, how the sequencer steps through that list,
 * and what finishing a level saves and shows. The table-driven tests at the top build a bare level
 * in code and call the sequencer directly, with no scene loaded. The later ones start the gameplay
 * scene through the base fixture and read the outcome from object activity, stored preferences and
 * the event log. Preferences that a test depends on are written before the scene starts. Waits of
 * 2.1 s step just past the two-second delay between the last task and the complete screen.
 */
#include "GameTest.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Text.h"
#include "game/audio/GamePlaySoundManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/StarController.h"
#include "game/missions/Timer.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace game;

namespace gametest {
namespace {

using T = LevelTask;

class LevelsTest : public GameTest {
protected:
    // A level built in code: a sound manager for the cues and a sequencer whose one level has
    // children with these names. Nothing has started; the test drives the sequencer itself.
    LevelsController& BuildLevel(const std::vector<std::string>& names) {
        // The table loops call this once per case but destroy just the "Levels" root, so the sound
        // manager from the first case is still there for the next one.
        if (!SoundManager::instance) {
            GameObject* sound = GameObject::Create("Sound");
            sound->AddComponent<GamePlaySoundManager>();
            sound->AddComponent<SoundManager>();
        }
        GameObject* root = GameObject::Create("Levels");
        auto* lc = root->AddComponent<LevelsController>();
        GameObject* level = GameObject::Create("Level 1", &root->transform());
        // Creation order is sibling order, so names[i] becomes child i; the tables of expected
        // tasks rely on that.
        for (const auto& n : names)
            GameObject::Create(n, &level->transform());
        // Levels count from 1, so this selects the single child made above. It has to be set
        // before ActivateLevel, which takes no level argument.
        lc->currentLevel = 1;
        return *lc;
    }
    // The index counts characters as well as tasks, so it matches the index into m_TaskObjects.
    GameObject& Child(LevelsController& lc, int i) {
        return lc.transform().GetChild(0)->GetChild(i)->gameObject();
    }
};

// Each expected task list is one entry longer than the names, because the list ends with a "none"
// that has no object. "none" in the middle has two sources: "Robbers" matches no task name and
// stays active, while "Crates none-ShootingTask" matches "none" itself and is switched off like a
// task.
TEST_F(LevelsTest, TaskKindsComeFromTheChildrensNames) {
    struct Case {
        std::vector<std::string> names;
        std::vector<LevelTask> tasks;
        std::vector<bool> staysActive;
    } cases[] = {
        {{"A-DrivingTask", "Robbers", "B-ShootingTask"},
         {T::DrivingTask, T::none, T::ShootingTask, T::none},
         {false, true, false}},
        {{"DrivingTask 2", "2-DrivingTask-park"}, {T::DrivingTask, T::DrivingTask, T::none}, {false, false}},
        // "none" comes first in value order, so it wins over the task name.
        {{"Crates none-ShootingTask", "PlayerMoveTask"},
         {T::none, T::PlayerMoveTask, T::none},
         {false, false}},
        // Matching is case-sensitive: a lower-case name is a character.
        {{"CameraViewTask", "shootingtask"}, {T::CameraViewTask, T::none, T::none}, {false, true}},
        {{}, {T::none}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.empty() ? "(no children)" : c.names.front());
        LevelsController& lc = BuildLevel(c.names);
        GameObject* level = &lc.transform().GetChild(0)->gameObject();
        // SetTasks builds the list without starting anything, which is why currentTaskNo is still
        // -1 below.
        lc.SetTasks(level);
        EXPECT_EQ(lc.m_level.m_Tasks, c.tasks);
        // An ASSERT, because the loop below indexes m_TaskObjects by child and a shorter list
        // would be read out of range.
        ASSERT_EQ(lc.m_level.m_TaskObjects.size(), c.names.size() + 1);
        EXPECT_FALSE(lc.m_level.m_TaskObjects.back());
        EXPECT_EQ(lc.m_level.currentTaskNo, -1);
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(lc.m_level.m_TaskObjects[i].get(), &Child(lc, static_cast<int>(i)));
            EXPECT_EQ(Child(lc, static_cast<int>(i)).activeSelf(), c.staysActive[i]) << c.names[i];
        }
        engine().DestroyImmediate(&lc.gameObject());
    }
}

// The cue depends on the entry directly after the finished one. With driving, camera, shooting,
// the first change leads into the camera view and is silent, the second leads into shooting and
// plays, and the third reaches the closing "none" and plays. Characters are stepped over, so the
// second case needs two changes for its three children.
TEST_F(LevelsTest, TheAchievementSoundPlaysUnlessACameraViewComesNext) {
    struct Case {
        std::vector<std::string> names;
        // For each ChangeTask after the first: whether the cue played.
        std::vector<bool> cue;
    } cases[] = {
        {{"A-DrivingTask", "B-CameraViewTask", "C-ShootingTask"}, {false, true, true}},
        // The entry after the driving task is the character, not the camera view.
        {{"A-DrivingTask", "Robbers", "B-CameraViewTask"}, {true, true}},
        {{"A-CameraViewTask", "B-CameraViewTask"}, {false, true}},
        {{"A-ShootingTask"}, {true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.front());
        LevelsController& lc = BuildLevel(c.names);
        // This already starts the first task, so the log is cleared afterwards to count nothing
        // but the cues of ChangeTask.
        lc.ActivateLevel();
        ClearLines();
        for (size_t i = 0; i < c.cue.size(); ++i) {
            lc.ChangeTask();
            EXPECT_EQ(CountLines("sound SetAchievementSound"), c.cue[i] ? 1 : 0) << "after task " << i + 1;
            ClearLines();
        }
        // Confirms that the cue list covers the whole level: one change per entry brings it to its
        // end.
        EXPECT_TRUE(lc.m_level.areAllTasksComplete());
        engine().DestroyImmediate(&lc.gameObject());
    }
}

TEST_F(LevelsTest, StepsThroughTheTasksSkippingCharacters) {
    StartGameplay();
    const std::string level = "GameController/Levels/Level 1/";
    EXPECT_TRUE(Active("GameController/Levels"));
    EXPECT_FALSE(Active("GameController/Free"));
    EXPECT_TRUE(Active(level + "A-DrivingTask"));
    EXPECT_TRUE(Active(level + "Robbers"));
    EXPECT_FALSE(Active(level + "B-ShootingTask"));
    EXPECT_FALSE(Active("GameController/Levels/Level 2"));
    EXPECT_TRUE(Find("MinimapIcons/Icon A"));

    levels().ChangeTask();
    RunFrames(1);
    EXPECT_FALSE(Active(level + "A-DrivingTask"));
    EXPECT_TRUE(Active(level + "Robbers"));
    EXPECT_TRUE(Active(level + "B-ShootingTask"));
    EXPECT_EQ(levels().getCurrentTask(), Find(level + "B-ShootingTask"));
    // Find also returns inactive objects, so a null result means the icon was destroyed and not
    // merely hidden.
    EXPECT_FALSE(Find("MinimapIcons/Icon A")) << "the finished task's minimap icons go";
    EXPECT_TRUE(levels().m_level.isLastTask());

    levels().ChangeTask();
    EXPECT_TRUE(levels().m_level.areAllTasksComplete());
    // The screen is claimed by its flag as soon as the last task ends, while its object appears
    // after the wait. In between, the flag keeps other exclusive screens away.
    EXPECT_TRUE(ui().getIsScreenActive(ScreenName::LevelCompleteScreen));
    EXPECT_FALSE(Active("LevelsUI/LevelCompleteScreen")) << "shown only after the wait";
    EXPECT_TRUE(Active(level + "Robbers")) << "characters keep their state";
    RunFor(2.1);
    EXPECT_TRUE(Active("LevelsUI/LevelCompleteScreen"));

    // A late call once the level is done changes nothing.
    levels().ChangeTask();
    EXPECT_TRUE(levels().m_level.areAllTasksComplete());
}

struct CompletionCase {
    int level;
    int storedUnlocked; // -1: absent
    int expectedUnlocked;
    bool lastScreen;
};

// GoogleTest finds this overload by argument type and uses it to print the parameter of a failing
// case.
void PrintTo(const CompletionCase& c, std::ostream* os) {
    *os << "level " << c.level << ", stored unlocked " << c.storedUnlocked;
}

class LevelCompletion : public GameTest, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(LevelCompletion, UnlocksTheNextLevelExceptAfterTheLast) {
    const CompletionCase& c = GetParam();
    // With -1 the key stays absent, so finishing level 3 must leave GetInt at its default of 0.
    if (c.storedUnlocked >= 0) Prefs::SetInt(PrefKeys::LevelsUnlocked, c.storedUnlocked);
    StartGameplay(c.level);
    // Stepping until the end spares the test from knowing how many tasks each level has.
    while (!levels().m_level.areAllTasksComplete())
        levels().ChangeTask();
    RunFor(2.1);
    EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelsUnlocked), c.expectedUnlocked);
    EXPECT_EQ(Active("LevelsUI/LastLevelCompleteScreen"), c.lastScreen);
    EXPECT_EQ(Active("LevelsUI/LevelCompleteScreen"), !c.lastScreen);
    EXPECT_EQ(levels().shouldShowLevelCompleteStars, !c.lastScreen);
    // Stars, cash and time are saved on the last level too; only the animation is left out.
    EXPECT_TRUE(Prefs::HasKey(PrefKeys::StarLevel(c.level)));
    EXPECT_TRUE(Prefs::HasKey(PrefKeys::levelTimeValue(c.level)));
    EXPECT_EQ(Prefs::GetInt(PrefKeys::PlayerCash), 5000);
    const std::string screen = c.lastScreen ? "LastLevelCompleteScreen" : "LevelCompleteScreen";
    // The tasks are finished without any play time passing, so the recorded time is roughly the
    // two-second wait itself.
    EXPECT_EQ(Find("LevelsUI/" + screen + "/BestTime")->GetComponent<Text>()->text, "00:02");
    RunFor(2);
    EXPECT_EQ(Active("LevelsUI/LevelCompleteScreen/Stars/Star 1/Icon"), !c.lastScreen);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelCompletion,
                         ::testing::Values(CompletionCase{1, -1, 2, false}, CompletionCase{2, 2, 3, false},
                                           // replaying an early level never lowers it
                                           CompletionCase{1, 3, 3, false}, CompletionCase{3, 3, 3, true},
                                           CompletionCase{3, -1, 0, true}));

TEST_F(LevelsTest, FreeModeUsesUpItsUnlock) {
    Prefs::SetInt(PrefKeys::ModeUnlocked, 1);
    StartGameplay(1, 1);
    EXPECT_EQ(Prefs::GetInt(PrefKeys::ModeUnlocked), 0);
    EXPECT_TRUE(HasLine("pref ModeUnlocked = 0"));
    EXPECT_TRUE(Active("GameController/Free"));
    EXPECT_FALSE(Active("GameController/Levels"));
    EXPECT_FALSE(Active("LevelsUI/HUD/Timer")) << "free mode has no countdown";
}

TEST_F(LevelsTest, StoryModeLeavesTheUnlockAlone) {
    Prefs::SetInt(PrefKeys::ModeUnlocked, 1);
    StartGameplay(1, 0);
    EXPECT_EQ(Prefs::GetInt(PrefKeys::ModeUnlocked), 1);
}

TEST_F(LevelsTest, ALevelThatDoesNotExistStartsNothing) {
    StartGameplay(7);
    EXPECT_FALSE(levels().m_level.HasTasks());
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(Active("GameController/Levels/Level " + std::to_string(i)));
    levels().ChangeTask(); // no task is running: ignored
    // Longer than the two-second wait, so a completion started by mistake would have shown its
    // screen by now.
    RunFor(3);
    EXPECT_FALSE(Active("LevelsUI/LevelCompleteScreen"));
}

TEST_F(LevelsTest, ChangeFpsCameraKeepsThePreviousOne) {
    StartGameplay();
    // Any two scene objects will do here, since the test compares nothing but which pointer ends
    // up in which field.
    GameObject* a = Find("MinimapIcons");
    GameObject* b = Find("Sound");
    gameController().ChangeFpsCamera(a);
    gameController().ChangeFpsCamera(b);
    EXPECT_EQ(gameController().fpsCamera.get(), b);
    EXPECT_EQ(gameController().prevFpsCamera.get(), a);
}

} // namespace
} // namespace gametest
