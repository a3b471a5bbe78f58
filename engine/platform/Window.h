#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace engine {

class GraphicsContext;

struct WindowOptions {
    std::string title = "Cash Convoy";
    int width = 1280, height = 720; // in window coordinates; the drawable may have more pixels
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false; // drawn but not shown (tests and screenshots under Xvfb)
    // SDL falls back to a video driver with no screen at all when there is no display; such a
    // "window" is refused unless asked for, so a game without a display runs headless instead of
    // invisibly.
    bool allowNoScreen = false;
};

// The game's SDL2 window with its OpenGL context (3.3 core asked for; ES 3.0 or whatever the driver
// gives otherwise). As an engine system it handles the OS events in the input phase of each frame:
// F11 and Alt+Enter toggle fullscreen, closing the window asks the application to quit, and every
// event goes to the listeners (input reads keys, mouse, touch and pads this way). The drawable size
// in pixels, which differs from the window size on high-DPI screens, is kept as Draw2D's screen size.
//
//     auto& window = engine.AddSystem<Window>();
//     if (window.Open()) RenderSystem::Get().UseGl(window.graphicsContext());
class Window : public EngineSystem {
public:
    Window();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False, with a log line saying why (no display, no GL), when no window can be had.
    bool Open(const WindowOptions& options = {});
    void Close();
    bool isOpen() const { return context_ != nullptr; }

    // Handles the events waiting now. The engine calls it at the start of each frame.
    void PumpEvents();
    bool quitRequested() const { return quitRequested_; }
    bool hasFocus() const { return focused_; }

    Vector2 drawableSize() const; // pixels
    Vector2 size() const;         // window coordinates, as mouse events give them
    float pixelScale() const;     // drawable pixels per window unit
    bool fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    void SetVsync(bool on);
    void SetTitle(const std::string& title);

    // Every SDL event, in order, after the window's own handling. Returns an id for removal.
    int AddEventListener(std::function<void(const SDL_Event&)> listener);
    void RemoveEventListener(int id);
    // Called with false when the window loses the keyboard focus and true when it gets it back
    // (the host pauses audio and time meanwhile).
    int AddFocusListener(std::function<void(bool focused)> listener);
    void RemoveFocusListener(int id);

    // The window's GL context for the renderer; it lives as long as anyone holds it.
    std::shared_ptr<GraphicsContext> graphicsContext() const { return context_; }
    SDL_Window* sdlWindow() const;

    void PollInput() override { PumpEvents(); }

private:
    void Handle(const SDL_Event& e);
    void SetFocus(bool focused);
    void UpdateScreenSize();

    std::shared_ptr<GraphicsContext> context_;
    std::vector<std::pair<int, std::function<void(const SDL_Event&)>>> eventListeners_;
    std::vector<std::pair<int, std::function<void(bool)>>> focusListeners_;
    int nextListener_ = 1;
    bool quitRequested_ = false;
    bool focused_ = true;
    bool fullscreen_ = false;
};

} // namespace engine
