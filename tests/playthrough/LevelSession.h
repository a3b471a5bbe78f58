#pragma once

#include "app/host/Host.h"
#include "app/host/Screenshot.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace game {
class GameController;
class LevelsController;
} // namespace game

namespace playthrough {

// A story level (or free mode) played headless in the game's own host from the start of the gameplay
// scene, as if chosen in the menus, with a preference store of its own. With a screenshot file it
// draws offscreen and writes frame `atFrame` (the last frame when -1) there.
class LevelSession {
public:
    static constexpr double kDt = 1.0 / 60.0;
    enum class Mode { Story = 0, Free = 1 };

    explicit LevelSession(int level, const std::string& screenshot = {}, long long atFrame = -1)
        : LevelSession(Mode::Story, level, screenshot, atFrame) {}
    // With a seed, the run's randomness (robbers, shots, effects, waves) repeats.
    LevelSession(Mode mode, int level, const std::string& screenshot = {}, long long atFrame = -1,
                 std::optional<uint32_t> seed = {});
    ~LevelSession();

    // False (with a test failure) when the gameplay scene could not be started.
    bool started() const { return started_; }
    // One frame of kDt.
    void Frame();
    // Ends the run; false when a picture was asked for and could not be written.
    bool Finish();

    game::GameController* gameController() const;
    game::LevelsController* levels() const;

    static std::string ContentDir();

private:
    test::TempDir prefs_;
    std::unique_ptr<app::Session> session_;
    std::unique_ptr<app::ScreenshotTaker> shot_;
    bool started_ = false;
};

} // namespace playthrough
