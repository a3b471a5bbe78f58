// Level 10, the finale, played headless by the bot that plays a level by its HUD: every task in
// turn through the player's own controls, into the last-level screen.

#include "LevelRun.h"
#include "LevelSession.h"
#include "StoryBot.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "game/core/PrefKeys.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelTask.h"
#include "game/missions/LevelsController.h"
#include "game/world/PlayerController.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace playthrough {
namespace {

constexpr int kFinale = 10;

struct FinaleRun : RunLog {
    float finishedAt = -1, limit = 0;
    std::vector<std::string> tasks;      // the level's tasks, in the order of the level
    std::vector<std::string> tasksEnded; // in the order they ended
    std::vector<float> endedAt;          // and when, in game seconds
    std::string where;
};

// Plays the finale for at most `seconds`, and on for `after` seconds once the progress is saved.
// With `screenshot`, frame `atFrame` (or the last) is written there.
FinaleRun Play(float seconds, float after = 0.0f, const std::string& screenshot = {}, long long atFrame = -1) {
    FinaleRun r;
    const std::string taskOff = "active GameController/Levels/Level 10/";
    int listener = engine::EventLog::AddListener([&](std::string_view line) {
        r.lines.emplace_back(line);
        const std::string l(line);
        // A task ends when the sequencer hides its object (a direct child of the level).
        if (l.rfind(taskOff, 0) == 0 && l.size() > taskOff.size() + 8 && l.compare(l.size() - 8, 8, " = false") == 0) {
            const std::string task = l.substr(taskOff.size(), l.size() - taskOff.size() - 8);
            if (task.find('/') == std::string::npos) {
                r.tasksEnded.push_back(task);
                r.endedAt.push_back(engine::Time::TimeSinceLevelLoad());
            }
        }
    });
    {
        LevelSession run(kFinale, screenshot, atFrame);
        run.Frame();
        game::LevelsController* levels = run.levels();
        if (levels && levels->levelTime.size() >= kFinale) r.limit = levels->levelTime[kFinale - 1];
        if (levels)
            for (size_t i = 0; i < levels->m_level.m_Tasks.size(); ++i)
                if (levels->m_level.m_Tasks[i] != game::LevelTask::none && levels->m_level.m_TaskObjects[i])
                    r.tasks.push_back(levels->m_level.m_TaskObjects[i]->name());
        StoryBot bot;
        float savedAt = -1;
        for (int frame = 0; run.started() && frame < static_cast<int>(seconds / LevelSession::kDt); ++frame) {
            const float now = engine::Time::TimeSinceLevelLoad();
            if (r.finishedAt < 0 && levels && levels->m_level.areAllTasksComplete()) {
                r.finishedAt = now;
                bot.Release();
            }
            if (r.finishedAt < 0) bot.Play(now);
            run.Frame();
            // The completion writes come after the screen: stop once the cash is in.
            if (savedAt < 0 && r.finishedAt >= 0 && r.At("pref PlayerCash") >= 0) savedAt = now;
            if (savedAt >= 0 && now >= savedAt + after) break;
            if (atFrame >= 0 && frame > atFrame) break;
        }
        game::GameController* gc = run.gameController();
        if (r.finishedAt < 0 && gc && gc->m_playerController)
            if (engine::GameObject* player = gc->m_playerController->m_player()) {
                const engine::Vector3 p = player->transform().position();
                engine::GameObject* task = levels ? levels->getCurrentTask() : nullptr;
                r.where = player->name() + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                          std::to_string(p.z) + ") " + bot.doing() + " in " +
                          (task ? task->Path() : std::string("no task"));
            }
        engine::Input::ClearScripted();
        EXPECT_TRUE(run.Finish());
    }
    engine::EventLog::RemoveListener(listener);
    return r;
}

TEST(Finale, TheBotPlaysEveryTaskWithinThreeStarTimeIntoTheLastLevelScreen) {
    FinaleRun r = Play(300.0f);
    ASSERT_GT(r.limit, 0);
    ASSERT_GE(r.finishedAt, 0) << "level 10 not finished: " << r.where << "; the event log ended with:" << r.Tail();
    std::printf("level 10: finished after %.1f s of %.0f s; tasks ended:", r.finishedAt, r.limit);
    for (size_t i = 0; i < r.tasksEnded.size(); ++i)
        std::printf(" %s at %.1f s", r.tasksEnded[i].c_str(), r.endedAt[i]);
    std::printf("\n");
    EXPECT_LT(r.finishedAt, 0.25f * r.limit) << "three stars need more than three quarters of the time left";
    // Every task of the level ended, in the order of the level, the drive to the convoy first.
    ASSERT_GE(r.tasks.size(), 2u);
    EXPECT_EQ(r.tasks.front(), "A-DrivingTask");
    EXPECT_EQ(r.tasksEnded, r.tasks) << r.Tail();
    // The last level: its own screen, no stars played, no further level unlocked; stars, time and
    // cash still saved.
    EXPECT_GE(r.At("active LevelsUI/LastLevelCompleteScreen = true"), 0) << r.Tail();
    EXPECT_LT(r.At("active LevelsUI/LevelCompleteScreen = true"), 0) << r.Tail();
    EXPECT_LT(r.At("pref LevelsUnlocked"), 0) << r.Tail();
    EXPECT_GE(r.At("pref StarLevel10 = 3"), 0) << r.Tail();
    EXPECT_GE(r.At("pref levelTimeValue10"), 0) << r.Tail();
    r.PrintIfAsked();
}

// Writes the finale's pictures: the fight at the hideout and the last-level screen. Run with
// CONVOY_DOCS_PICTURES=<folder>; skipped otherwise.
TEST(DocsPictures, FinaleHideoutAndLastLevelScreen) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    const long long frame = std::getenv("FINALE_FRAME") ? std::atoll(std::getenv("FINALE_FRAME")) : 1110;
    Play(300.0f, 0.0f, std::string(dir) + "/finale-hideout.png", frame);
    FinaleRun end = Play(300.0f, 1.5f, std::string(dir) + "/last-level-complete.png");
    EXPECT_GE(end.finishedAt, 0);
}

} // namespace
} // namespace playthrough
