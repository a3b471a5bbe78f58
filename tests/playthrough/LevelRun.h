#pragma once

#include <functional>
#include <string>
#include <vector>

namespace game {
class GameController;
class LevelsController;
} // namespace game

namespace playthrough {

// The event log of a played level, as the runners keep it.
struct RunLog {
    std::vector<std::string> lines;

    bool Has(const std::string& part) const { return At(part) >= 0; }
    // How many lines hold `part`; the first that does (-1: none).
    int Count(const std::string& part) const;
    long At(const std::string& part) const;
    // The last lines of the log for a failure message (all of them when PLAYTHROUGH_LOG is set).
    std::string Tail(size_t count = 20) const;
    // The whole log on stdout when PLAYTHROUGH_LOG is set.
    void PrintIfAsked() const;
};

// What a story level played from the gameplay scene showed: the event log, whether the complete
// screen came up, and when the last task ended (-1 when it never did).
struct LevelRun : RunLog {
    bool complete = false;
    bool walked = false; // the on-foot player was the player at some point
    float finishedAt = -1;
    std::string where; // where the player stood when the level did not finish
};

// Where the current player stands and in which task, for a level that did not finish.
std::string PlayerWhereabouts(game::GameController* gc, game::LevelsController* levels);

// Plays story level `level` for at most `seconds`; `steer` runs before every frame with the time
// since the scene loaded and works the player's controls. With `screenshot`, frame `atFrame` (or
// the last) is written there. It stops three seconds after the complete screen.
LevelRun PlayLevel(int level, float seconds, const std::function<void(float)>& steer,
                   const std::string& screenshot = {}, long long atFrame = -1);

} // namespace playthrough
