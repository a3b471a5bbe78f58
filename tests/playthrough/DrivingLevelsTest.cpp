#include "Autopilot.h"
#include "LevelSession.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/world/PlayerController.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace playthrough {
namespace {

std::string ContentDir() { return LevelSession::ContentDir(); }

// What the event log said about one play of a level.
struct Result {
    std::vector<std::string> lines;
    bool completeScreen = false;
    std::optional<int> stars, bestTime, cash, unlocked;
    float limit = 0;
    float finishedAt = -1;
    // Where the player was when the run ended, for a level that was not finished.
    std::string where;
};

std::optional<int> PrefValue(const std::string& line, const std::string& key) {
    std::smatch m;
    std::regex re("pref " + key + " = (-?[0-9]+)");
    if (std::regex_search(line, m, re)) return std::stoi(m[1]);
    return std::nullopt;
}

// Plays one story level from the start of the gameplay scene, as chosen in the menus. With
// `screenshot`, the frame `atFrame` is drawn offscreen and written there (pictures for the docs).
Result Play(int level, const std::string& screenshot = {}, long long atFrame = -1) {
    Result r;
    int listener = engine::EventLog::AddListener([&](std::string_view line) {
        std::string l(line);
        r.lines.push_back(l);
        if (l.find("active LevelsUI/LevelCompleteScreen = true") != std::string::npos ||
            l.find("active LevelsUI/LastLevelCompleteScreen = true") != std::string::npos)
            r.completeScreen = true;
        const std::string n = std::to_string(level);
        if (auto v = PrefValue(l, "StarLevel" + n)) r.stars = v;
        if (auto v = PrefValue(l, "levelTimeValue" + n)) r.bestTime = v;
        if (auto v = PrefValue(l, "PlayerCash")) r.cash = v;
        if (auto v = PrefValue(l, "LevelsUnlocked")) r.unlocked = v;
    });
    {
        LevelSession run(level, screenshot, atFrame);
        Autopilot pilot(RoadMap::Load(ContentDir() + "/templates/town/town-layout.json"));
        EXPECT_FALSE(pilot.problems().size());
        const double dt = LevelSession::kDt;
        run.Frame();
        auto* gc = run.gameController();
        auto* levels = run.levels();
        EXPECT_NE(levels, nullptr);
        if (levels && level <= static_cast<int>(levels->levelTime.size()))
            r.limit = levels->levelTime[level - 1];
        for (int frame = 0; frame < static_cast<int>((r.limit + 15) / dt) && !r.cash; ++frame) {
            if (r.finishedAt < 0 && levels && levels->m_level.areAllTasksComplete()) {
                r.finishedAt = engine::Time::TimeSinceLevelLoad();
                pilot.Release();
            }
            if (r.finishedAt < 0) pilot.Drive();
            if (std::getenv("PLAYTHROUGH_TRACE") && frame % 30 == 0 && gc && gc->m_playerController)
                if (engine::GameObject* player = gc->m_playerController->m_player()) {
                    engine::Vector3 p = player->transform().position();
                    std::printf("t=%.1f %s (%.1f, %.2f, %.1f) yaw %.0f\n", frame / 60.0,
                                player->name().c_str(), p.x, p.y, p.z, player->transform().eulerAngles().y);
                }
            run.Frame();
        }
        for (const auto& p : pilot.problems())
            ADD_FAILURE() << p;
        if (r.finishedAt < 0 && gc && gc->m_playerController)
            if (engine::GameObject* player = gc->m_playerController->m_player()) {
                engine::Vector3 p = player->transform().position();
                engine::GameObject* task = levels ? levels->getCurrentTask() : nullptr;
                r.where = player->name() + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                          std::to_string(p.z) + ") heading " +
                          std::to_string(player->transform().eulerAngles().y) + " in " +
                          (task ? task->Path() : std::string("no task"));
            }
        // Two more seconds: the completion writes come after the screen, the stars after them.
        for (int frame = 0; frame < 120; ++frame)
            run.Frame();
        EXPECT_TRUE(run.Finish());
    }
    engine::EventLog::RemoveListener(listener);
    return r;
}

class DrivingLevels : public ::testing::TestWithParam<int> {};

TEST_P(DrivingLevels, TheAutopilotFinishesWithThreeStarsAndTheProgressIsSaved) {
    const int level = GetParam();
    Result r = Play(level);
    ASSERT_GT(r.limit, 0);
    if (r.finishedAt < 0) {
        if (const char* dump = std::getenv("PLAYTHROUGH_LOG")) {
            std::FILE* f = std::fopen(dump, "w");
            for (const auto& l : r.lines)
                std::fprintf(f, "%s\n", l.c_str());
            std::fclose(f);
        }
        std::string tail;
        for (size_t i = r.lines.size() > 12 ? r.lines.size() - 12 : 0; i < r.lines.size(); ++i)
            tail += "\n  " + r.lines[i];
        FAIL() << "level " << level << " not finished within " << r.limit << " s: " << r.where
               << "; the event log ended with:" << tail;
    }
    std::printf("level %d: finished after %.1f s of %.0f s\n", level, r.finishedAt, r.limit);
    EXPECT_LT(r.finishedAt, r.limit);
    EXPECT_TRUE(r.completeScreen);
    ASSERT_TRUE(r.stars.has_value());
    // A good driver keeps every star; the limits leave an average one two.
    EXPECT_EQ(*r.stars, 3) << "finished after " << r.finishedAt << " s of " << r.limit;
    ASSERT_TRUE(r.bestTime.has_value());
    // Recorded when the complete screen opens, up to the sequencer's wait after the last task.
    EXPECT_GE(*r.bestTime, static_cast<int>(r.finishedAt));
    EXPECT_LE(*r.bestTime, r.finishedAt + 3);
    ASSERT_TRUE(r.cash.has_value());
    EXPECT_EQ(*r.cash, 5000);
    ASSERT_TRUE(r.unlocked.has_value());
    EXPECT_EQ(*r.unlocked, level + 1);
}

INSTANTIATE_TEST_SUITE_P(Story, DrivingLevels, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// Writes the pictures of the README: the driving view of level 1 and its complete screen. Run with
// CONVOY_DOCS_PICTURES=<folder>; skipped otherwise.
TEST(DocsPictures, DrivingViewAndLevelComplete) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    Result drive = Play(1, std::string(dir) + "/driving-view.png", 420);
    ASSERT_GE(drive.finishedAt, 0);
    // The last frame of the run: the complete screen with its stars shown.
    Result complete = Play(1, std::string(dir) + "/level-complete.png");
    EXPECT_TRUE(complete.completeScreen);
}

} // namespace
} // namespace playthrough
