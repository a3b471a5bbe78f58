#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace frontendtest {

// The shipped content on a fresh engine with a preference store of its own, the game's
// process-wide flags reset and the event log collected. Scenes load by the shipped build order.
class FrontendTest : public ::testing::Test {
protected:
    static constexpr int kStartup = 0;
    static constexpr int kMainMenu = 1;
    static constexpr int kModeSelection = 2;
    static constexpr int kLevelSelection = 3;
    static constexpr int kWeaponShop = 4;
    static constexpr int kLoading = 5;
    static constexpr int kGameplay = 6;

    FrontendTest();
    ~FrontendTest() override;

    // Loads a scene and runs its first frame.
    void Load(int buildIndex);
    void Frames(int n) { engine_->RunFrames(n); }
    void RunFor(double seconds) { engine_->RunFor(seconds); }
    int SceneIndex() const { return engine_->activeScene().buildIndex(); }

    // Any object by path from a root of the active or persistent scene, active or not.
    engine::GameObject* Find(std::string_view path) const;
    bool Active(std::string_view path) const;
    template <class T>
    T& Get(std::string_view path) const {
        engine::GameObject* o = Find(path);
        T* c = o ? o->GetComponent<T>() : nullptr;
        if (!c) ADD_FAILURE() << "no " << T::TypeName << " on '" << path << "'";
        return *c;
    }
    // Presses the button at `path` as a click would (the frame then runs).
    void Press(std::string_view path);
    std::string TextOf(std::string_view path) const;

    bool HasLine(std::string_view line) const;
    bool HasLineStarting(std::string_view start) const;
    void ClearLines() { lines_.clear(); }
    const std::vector<std::string>& lines() const { return lines_; }

    engine::Engine& engine() { return *engine_; }
    const std::filesystem::path& prefsDir() const { return prefs_.path(); }

private:
    test::TempDir prefs_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::string> lines_;
    int listener_ = 0;
};

// Content of the shipped game.
std::filesystem::path Content();

} // namespace frontendtest
