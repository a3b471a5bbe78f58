/*
 * Takes the program from its arguments to an exit code. Main answers help, validation and nav mesh
 * baking directly; otherwise it starts one Session and hands it to the window loop or the headless
 * loop, which calls Session::Frame until it returns false. The callbacks of a Session must be set
 * before Start, which runs one right after creating the engine and the other just before loading
 * the first scene. The exit codes tell start-up or content problems (1), bad arguments (2), a
 * failed script (3) and a failed headless screenshot (4) apart.
 */
#include "app/host/Host.h"

#include "app/host/NavBake.h"
#include "app/host/Screenshot.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/RandomSeed.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMesh.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/ContentLibrary.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

namespace app {

namespace {
// The function-local static is created on first use, so SetWindowedRunner can be called during
// another file's static initialisation without depending on its order. Until a runner is set the
// std::function is empty and tests false in Main.
WindowedRunner& Windowed() {
    static WindowedRunner runner;
    return runner;
}
} // namespace

void SetWindowedRunner(WindowedRunner runner) { Windowed() = std::move(runner); }

Session::Session(Options options) : options_(std::move(options)) {}

Session::~Session() {
    // The engine goes first, while scripted input and the preference store are still there for
    // whatever its teardown uses. Left to the member destructors, it would go only after Prefs is
    // closed.
    engine_.reset();
    engine::Input::ClearScripted();
    engine::Prefs::Close();
}

bool Session::Start(std::string& error) {
    engine::EventLog::SetEnabled(options_.log);
    // Log switch, seed and preferences are settled before the engine exists, so nothing created
    // with it starts under other settings.
    engine::SetRunSeed(options_.seed);
    if (!options_.prefsDir.empty()) engine::Prefs::Open(options_.prefsDir);
    if (!options_.scriptFile.empty()) {
        // A script that cannot be read or parsed ends the start before an engine is created.
        script_ = Script::Load(options_.scriptFile, error);
        if (!script_) return false;
    }
    engine_ = std::make_unique<engine::Engine>();
    if (created_) created_(*engine_);
    std::string dir = options_.contentDir.empty() ? DefaultContentDir() : options_.contentDir;
    auto library = std::make_unique<engine::ContentLibrary>(dir);
    // Content errors are logged but do not stop the start; only a library without a single scene
    // does. Both must be read before the library is moved into the engine.
    for (const auto& e : library->errors())
        engine::Log::Error(e);
    if (library->SceneCount() == 0) {
        error = "no scenes to play in " + dir + " (see its build.json)";
        return false;
    }
    engine_->SetSceneSource(std::move(library));
    // Nav meshes come with the content; one whose scene changed since is built and kept with the
    // player's data.
    engine::NavMesh::SetShippedDirectory(std::filesystem::path(dir) / kNavMeshFolder);
    engine::NavMesh::SetCacheDirectory(engine::Prefs::Directory() / "navmesh");
    // Runs after the nav mesh directories are set, so the callback can replace them, as BakeScene
    // does, and before the first scene is loaded.
    if (setUp_) setUp_(*engine_);
    if (!engine_->LoadSceneNow(options_.scene)) {
        error = "cannot start in scene " + std::to_string(options_.scene);
        return false;
    }
    return true;
}

// The script goes first so that an axis or button it sets is in place for this frame's tick. The
// limits are tested after the tick, so even a limit of 0 frames runs one frame.
bool Session::Frame(double realDelta) {
    if (script_) {
        if (!script_->Advance(*engine_)) {
            std::fprintf(stderr, "script failed: %s\n", script_->failure().c_str());
            scriptFailed_ = true;
            return false;
        }
        if (script_->quitRequested()) return false;
    }
    // Headless frames run far faster than real time; while a background load reads its files, give
    // each frame its real duration so that scripted timeouts measure the load and not the machine.
    if (options_.headless && engine_->loadingInBackground())
        std::this_thread::sleep_for(std::chrono::duration<double>(realDelta));
    engine_->Tick(realDelta);
    const auto& clock = engine_->clock();
    if (options_.frames && static_cast<long long>(clock.frameCount) >= *options_.frames) return false;
    // The 1e-9 absorbs rounding: sixty deltas of 1/60 can add up to slightly less than 1, and
    // --seconds 1 would then need a 61st frame.
    if (options_.seconds && clock.unscaledTime + 1e-9 >= *options_.seconds) return false;
    // A finished script ends the run only when no limit was given; with --frames or --seconds the
    // game plays on until that limit.
    if (script_ && !options_.frames && !options_.seconds && script_->finished()) return false;
    return true;
}

int Session::ExitCode() const { return scriptFailed_ ? 3 : 0; }

// The Frame call that returns false skips AfterFrame, so a picture not taken by then is left to
// Finish. A failed picture gives 4 even when the script failed too.
int RunHeadless(Session& session) {
    ScreenshotTaker shot(session);
    shot.UseOffscreenGl();
    while (session.Frame(session.options().dt))
        shot.AfterFrame();
    return shot.Finish() ? session.ExitCode() : 4;
}

int ValidateContent(const std::string& dir) {
    auto errors = engine::ContentLibrary::Validate(dir);
    for (const auto& e : errors)
        std::fprintf(stderr, "%s\n", e.c_str());
    if (!errors.empty()) {
        std::fprintf(stderr, "%zu problem%s in %s\n", errors.size(), errors.size() == 1 ? "" : "s",
                     dir.c_str());
        return 1;
    }
    std::printf("%s: no problems\n", dir.c_str());
    return 0;
}

int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "convoy: %s\n%s", error.c_str(), Usage().c_str());
        return 2;
    }
    if (options->command == Options::Command::Help) {
        std::printf("%s", Usage().c_str());
        return 0;
    }
    if (options->command == Options::Command::Validate)
        return ValidateContent(options->contentDir.empty() ? DefaultContentDir() : options->contentDir);
    if (options->command == Options::Command::BakeNavMesh)
        return BakeNavMeshes(options->contentDir.empty() ? DefaultContentDir() : options->contentDir,
                             options->checkOnly);

    // Without a window the game runs headless, with the event log so there is something to see.
    bool windowed = !options->headless && Windowed();
    if (!windowed && !options->headless) {
        options->headless = true;
        options->log = true;
    }
    // The session keeps its own copy of the options, so the fallback to headless has to be applied
    // before this line.
    Session session(*options);
    // Only a windowed run adds audio with device output.
    if (windowed)
        session.BeforeFirstScene(
            [](engine::Engine& e) { e.AddSystem<engine::AudioSystem>(engine::AudioOutput::Device); });
    if (!session.Start(error)) {
        std::fprintf(stderr, "convoy: %s\n", error.c_str());
        return 1;
    }
    return windowed ? Windowed()(session) : RunHeadless(session);
}

} // namespace app
