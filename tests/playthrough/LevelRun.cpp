/*
 * Plays one story level frame by frame and turns what happened into a log that tests can search. A
 * listener copies each event line into the result while a LevelSession runs, and the caller's
 * steer function acts before each frame of the loop. The search helpers then work on those stored
 * lines alone, so they stay usable after the session is gone.
 */
#include "LevelRun.h"

#include "LevelSession.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/world/PlayerController.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace playthrough {

int RunLog::Count(const std::string& part) const {
    // A line counts once, however often it holds the text.
    int n = 0;
    for (const auto& l : lines)
        n += l.find(part) != std::string::npos;
    return n;
}

long RunLog::At(const std::string& part) const {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(part) != std::string::npos) return static_cast<long>(i);
    return -1;
}

std::string RunLog::Tail(size_t count) const {
    if (std::getenv("PLAYTHROUGH_LOG")) count = lines.size();
    std::string tail;
    // The test guards the unsigned subtraction: 50 lines with a count of 20 start at index 30,
    // while 5 lines start at 0.
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        tail += "\n  " + lines[i];
    return tail;
}

void RunLog::PrintIfAsked() const {
    if (!std::getenv("PLAYTHROUGH_LOG")) return;
    for (const auto& l : lines)
        std::printf("%s\n", l.c_str());
}

// Either pointer may be null: no player gives an empty string, no task gives "no task".
std::string PlayerWhereabouts(game::GameController* gc, game::LevelsController* levels) {
    engine::GameObject* player = gc && gc->m_playerController ? gc->m_playerController->m_player() : nullptr;
    if (!player) return {};
    const engine::Vector3 p = player->transform().position();
    engine::GameObject* task = levels ? levels->getCurrentTask() : nullptr;
    return player->name() + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
           std::to_string(p.z) + ") in " + (task ? task->Path() : std::string("no task"));
}

LevelRun PlayLevel(int level, float seconds, const std::function<void(float)>& steer,
                   const std::string& screenshot, long long atFrame) {
    LevelRun r;
    // Added before the session exists and removed after its block closes, so lines written during
    // start and teardown are kept too.
    int listener = engine::EventLog::AddListener([&](std::string_view line) {
        r.lines.emplace_back(line);
        if (line.find("LevelCompleteScreen = true") != std::string_view::npos) r.complete = true;
    });
    {
        LevelSession run(level, screenshot, atFrame);
        run.Frame();
        game::GameController* gc = run.gameController();
        game::LevelsController* levels = run.levels();
        // The limit counts fixed steps, not the scene clock: 2 seconds allow about 120 frames.
        for (int frame = 0; run.started() && frame < static_cast<int>(seconds / LevelSession::kDt); ++frame) {
            const float now = engine::Time::TimeSinceLevelLoad();
            if (r.finishedAt < 0 && levels && levels->m_level.areAllTasksComplete()) r.finishedAt = now;
            if (gc && gc->m_playerController &&
                gc->m_playerController->isPlayerEqualTo(game::PlayerName::FPS))
                r.walked = true;
            steer(now);
            run.Frame();
            // Needs both the complete screen and three seconds since the last task ended.
            if (r.complete && r.finishedAt >= 0 && now > r.finishedAt + 3.0f) break;
        }
        // Read before Finish, which destroys the session.
        if (r.finishedAt < 0) r.where = PlayerWhereabouts(gc, levels);
        engine::Input::ClearScripted();
        EXPECT_TRUE(run.Finish());
    }
    engine::EventLog::RemoveListener(listener);
    return r;
}

} // namespace playthrough
