/*
 * Drives one session with either of two frame loops and turns its outcome into a process exit
 * code. The windowed loop feeds measured time to the session, while the fallback feeds it a fixed
 * step from the options. Both hand each completed frame to a screenshot taker, whose final result
 * can override the session's exit code.
 */
#include "app/host/WindowHost.h"

#include "app/host/DebugKeys.h"
#include "app/host/Host.h"
#include "app/host/InputBridge.h"
#include "app/host/Screenshot.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"

#include <chrono>
#include <thread>

namespace app {

int RunInWindow(Session& session) {
    engine::Engine& e = session.engine();
    auto& window = e.AddSystem<engine::Window>();
    // The graphics context is requested only after Open succeeds, because || stops at the first
    // failure.
    if (!window.Open() || !engine::RenderSystem::Get().UseGl(window.graphicsContext())) {
        // As when the program has no window at all: headless, with the event log to show what happens.
        engine::Log::Error("no window could be opened; running headless");
        engine::EventLog::SetEnabled(true);
        // The window may have opened and only UseGl failed, so it is closed before the headless
        // run.
        window.Close();
        ScreenshotTaker shot(session);
        shot.UseOffscreenGl();
        while (session.Frame(session.options().dt))
            shot.AfterFrame();
        // Finish runs first; if it fails, the result is 4 whatever the session would have
        // returned.
        return shot.Finish() ? session.ExitCode() : 4;
    }

    ConnectInput(window);
    ConnectDebugKeys(window);
    window.AddFocusListener([](bool focused) {
        if (auto* audio = engine::AudioSystem::Find()) audio->Suspend(!focused);
    });
    ScreenshotTaker shot(session);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!window.quitRequested() && !engine::Application::QuitRequested()) {
        // Session::Frame is skipped in this branch, so events are pumped here to notice regained
        // focus or a close request.
        if (!window.hasFocus()) {
            // Paused: nothing moves, and the time away does not arrive as one huge frame later.
            window.PumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            last = Clock::now();
            continue;
        }
        auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        // A false return leaves before AfterFrame, so that last call yields no capture.
        if (!session.Frame(dt)) break;
        shot.AfterFrame();
    }
    return shot.Finish() ? session.ExitCode() : 4;
}

} // namespace app
