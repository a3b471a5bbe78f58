#pragma once

#include "app/host/Options.h"
#include "app/host/Script.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Engine;
}

namespace app {

// Entry point of the convoy program.
int Main(int argc, char** argv);

// One run of the game: the engine with the content, the preference store and the first scene, plus
// the script and the limits of the command line. The headless loop and the window loop share it.
class Session {
public:
    explicit Session(Options options);
    ~Session();

    // Opens the preference store and the content and loads the first scene. False (with `error`) when
    // there is nothing to play.
    bool Start(std::string& error);
    // Runs after the engine exists and before the first scene loads: systems the host wants in place
    // before any component looks for them (the sound device).
    void BeforeFirstScene(std::function<void(engine::Engine&)> setUp) { setUp_ = std::move(setUp); }
    // Runs on the new engine before the session adds any system of its own (the nav system): what it
    // adds comes first in each of the frame's passes, e.g. timers around other systems' work.
    void OnEngineCreated(std::function<void(engine::Engine&)> created) { created_ = std::move(created); }
    // Runs one frame: script steps due, then the engine's frame. False once the run should end.
    bool Frame(double realDelta);
    // Exit code: 0, or non-zero when the script failed.
    int ExitCode() const;

    engine::Engine& engine() { return *engine_; }
    const Options& options() const { return options_; }

private:
    Options options_;
    std::unique_ptr<engine::Engine> engine_;
    std::optional<Script> script_;
    std::function<void(engine::Engine&)> setUp_;
    std::function<void(engine::Engine&)> created_;
    bool scriptFailed_ = false;
};

// The frame loop without a window, at the fixed delta of the options.
int RunHeadless(Session& session);

// The frame loop in a window; set by the window host when the program has one.
using WindowedRunner = std::function<int(Session&)>;
void SetWindowedRunner(WindowedRunner runner);

int ValidateContent(const std::string& dir);

} // namespace app
