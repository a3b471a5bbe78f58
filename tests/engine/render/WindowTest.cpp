/*
 * Runs a real but hidden SDL window through its life: opening with a GL context, passing events
 * on, tracking focus, asking to quit, closing and opening again. The fixture adds the window to a
 * fresh engine as a system, and Push puts made-up events into SDL's queue. Nothing reaches the
 * window's listeners until the queue is drained, either by an engine tick or by PumpEvents
 * directly. Where no display or window can be had, the tests are skipped and do not fail.
 */
#include "engine/platform/Window.h"

#include "GlSupport.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/render/Draw2D.h"
#include "engine/render/GraphicsContext.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace engine;

namespace {

class WindowEvents : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::EnsureDisplay()) GTEST_SKIP() << "no X display and no Xvfb";
        window = &engine.AddSystem<Window>();
        WindowOptions o;
        o.width = 200;
        o.height = 150;
        o.hidden = true;
        if (!window->Open(o)) GTEST_SKIP() << "no window can be opened";
    }
    void TearDown() override {
        // The quit request and the screen size are static and outlive the engine, so they are put
        // back for the tests that follow.
        Application::CancelQuit();
        Draw2D::SetScreenSize({1280, 720});
    }
    // `windowEvent` matters only when the type is SDL_WINDOWEVENT; the remaining fields stay zero.
    static void Push(Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = windowEvent;
        SDL_PushEvent(&e);
    }

    Engine engine;
    Window* window = nullptr;
};

TEST_F(WindowEvents, OpensWithAGlContextAndSetsTheScreenSize) {
    ASSERT_TRUE(window->graphicsContext());
    EXPECT_TRUE(window->graphicsContext()->hasScreen());
    EXPECT_EQ(window->drawableSize(), Vector2(200, 150));
    EXPECT_EQ(Draw2D::ScreenSize(), window->drawableSize());
    EXPECT_FLOAT_EQ(window->pixelScale(), 1.0f);
}

TEST_F(WindowEvents, ListenersSeeEveryEventInTheInputPhase) {
    std::vector<Uint32> seen;
    int id = window->AddEventListener([&](const SDL_Event& e) { seen.push_back(e.type); });
    Push(SDL_USEREVENT);
    Push(SDL_USEREVENT + 1);
    engine.Tick(1.0 / 60);
    // Searched for, not compared as a whole list, because SDL may queue events of its own.
    EXPECT_NE(std::find(seen.begin(), seen.end(), SDL_USEREVENT), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), SDL_USEREVENT + 1), seen.end());
    window->RemoveEventListener(id);
    seen.clear();
    Push(SDL_USEREVENT);
    window->PumpEvents();
    EXPECT_TRUE(seen.empty());
}

TEST_F(WindowEvents, FocusChangesReachTheListeners) {
    std::vector<bool> changes;
    window->AddFocusListener([&](bool focused) { changes.push_back(focused); });
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    window->PumpEvents();
    EXPECT_FALSE(window->hasFocus());
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST); // no change, no call
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    window->PumpEvents();
    // Two losses and one gain were pushed, yet only the two real changes may be reported.
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

TEST_F(WindowEvents, ClosingAsksTheApplicationToQuit) {
    EXPECT_FALSE(window->quitRequested());
    Push(SDL_QUIT);
    window->PumpEvents();
    EXPECT_TRUE(window->quitRequested());
    EXPECT_TRUE(Application::QuitRequested());
}

TEST_F(WindowEvents, TheContextOutlivesAClosedWindowWhileHeld) {
    // Holding this pointer keeps the context alive past Close; it is let go before the window
    // opens again.
    auto context = window->graphicsContext();
    window->Close();
    EXPECT_FALSE(window->isOpen());
    context->MakeCurrent(); // still valid: the renderer may be tearing down with it
    context.reset();
    EXPECT_TRUE(window->Open()) << "and a window can open again";
}

} // namespace
