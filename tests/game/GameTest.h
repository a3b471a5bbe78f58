#pragma once

#include "engine/core/Engine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game {
class GameController;
class LevelsController;
class LevelsUIManager;
class SceneController;
class Timer;
} // namespace game

namespace gametest {

// An object by its path from a root of the active or the persistent scene, active or not.
engine::GameObject* FindInScenes(engine::Engine& engine, std::string_view path);

// A fresh engine, a preference store of its own and the game's process-wide flags reset, with the
// event log collected. Scenes come from the spine fixture (build order: startup, menu, loading,
// gameplay).
class GameTest : public ::testing::Test {
protected:
    static constexpr int kGameplayScene = 3;

    GameTest();
    ~GameTest() override;

    // Loads a scene of the fixture. With `carried`, a controller that stands for the menus' choices
    // is created first, as if it had come from the menus.
    void Load(int buildIndex);
    game::SceneController& CarryFromMenus(int level, int mode = 0);
    // The gameplay scene, after its first frame.
    void StartGameplay();
    void StartGameplay(int level, int mode = 0);
    void RunFor(double seconds) { engine_->RunFor(seconds); }
    void RunFrames(int frames) { engine_->RunFrames(frames); }

    // Any object by path from a root of the active or persistent scene, active or not.
    engine::GameObject* Find(std::string_view path) const;
    bool Active(std::string_view path) const;

    game::GameController& gameController() const;
    game::LevelsController& levels() const;
    game::LevelsUIManager& ui() const;
    game::Timer& timer() const;
    // Removes the scene's ads facade, as in a gameplay scene started on its own.
    void RemoveAds();

    int CountLines(std::string_view line) const;
    bool HasLine(std::string_view line) const { return CountLines(line) > 0; }
    void ClearLines() { lines_.clear(); }
    const std::vector<std::string>& lines() const { return lines_; }

    engine::Engine& engine() { return *engine_; }

private:
    test::TempDir prefs_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::string> lines_;
    int listener_ = 0;
};

} // namespace gametest
