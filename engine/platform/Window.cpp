/*
 * Opens an SDL window with an OpenGL context and feeds its events to the rest of the engine. Open
 * tries several context kinds and stores the winner in a shared context object; the window counts
 * as open while that pointer is set, and the other methods reach SDL through it. PollInput drains
 * the event queue through PumpEvents, where Handle first updates quit, focus and screen size state
 * and the listeners then see the same event. Size changes end in UpdateScreenSize, which passes
 * the pixel size on to Draw2D.
 */
#include "engine/platform/Window.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/Draw2D.h"
#include "engine/render/GraphicsContext.h"

#include <SDL2/SDL.h>
#include <iterator>

namespace engine {
namespace {

// Owns the SDL window and its GL context together: the renderer may hold the context after the
// Window object has closed, and swapping needs the window.
class SdlGlContext : public GraphicsContext {
public:
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::string what;

    // The context goes before the window it draws to. SDL counts its subsystem starts, so the quit
    // here pays back the one successful start in Open; an object of this type must not be made
    // without one.
    ~SdlGlContext() override {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void MakeCurrent() override {
        // Skips the switch when this context is already current on the calling thread.
        if (SDL_GL_GetCurrentContext() != gl) SDL_GL_MakeCurrent(window, gl);
    }
    bool hasScreen() const override { return true; }
    void Present() override { SDL_GL_SwapWindow(window); }
    std::string description() const override { return what; }
};

struct ContextRequest {
    int major, minor, profile; // profile 0: let the driver choose
    const char* name;
};

} // namespace

Window::Window() = default;

Window::~Window() { Close(); }

bool Window::Open(const WindowOptions& options) {
    // An open window is kept as it is and the new options are ignored; Close must come first for
    // them to count.
    if (context_) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("window: no video (", SDL_GetError(), ")");
        return false;
    }
    // Made right after the video start, so that the failure returns below undo that start through
    // its destructor.
    auto ctx = std::make_shared<SdlGlContext>();
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!options.allowNoScreen && (driver == "offscreen" || driver == "dummy")) {
        Log::Error("window: no display (only SDL's ", driver, " video driver)");
        return false; // the context's destructor undoes the video initialisation
    }
    const ContextRequest requests[] = {{3, 3, SDL_GL_CONTEXT_PROFILE_CORE, "OpenGL 3.3 core"},
                                       {3, 0, SDL_GL_CONTEXT_PROFILE_ES, "OpenGL ES 3.0"},
                                       {0, 0, 0, "the driver's default OpenGL"}};
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN) |
                   (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    std::string lastError;
    // The window shows a copy of the renderer's own frame buffer, so it asks for no depth buffer of
    // its own (a whole screen's worth of memory); some drivers only offer configurations with one.
    for (int attempt = 0; attempt < 2 * static_cast<int>(std::size(requests)) && !ctx->gl; ++attempt) {
        const ContextRequest& r = requests[attempt / 2];
        const int depth = attempt % 2 == 0 ? 0 : 24;
        // SDL keeps these attributes between windows. Without the reset the last request, which
        // sets no version, would still ask for ES 3.0.
        SDL_GL_ResetAttributes();
        if (r.major) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, r.major);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, r.minor);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, r.profile);
        }
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
        ctx->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       std::max(1, options.width), std::max(1, options.height), flags);
        if (!ctx->window) {
            lastError = SDL_GetError();
            continue;
        }
        ctx->gl = SDL_GL_CreateContext(ctx->window);
        if (ctx->gl) {
            ctx->what = r.name;
            break;
        }
        lastError = SDL_GetError();
        // The pixel format is fixed when a window is created, so the next attempt needs a new one.
        // Clearing the pointer keeps the destructor from destroying this window twice.
        SDL_DestroyWindow(ctx->window);
        ctx->window = nullptr;
    }
    if (!ctx->gl) {
        Log::Error("window: no OpenGL context (", lastError, ")");
        return false; // the context's destructor undoes the video initialisation
    }
    SDL_GL_MakeCurrent(ctx->window, ctx->gl);
    KeepGlDriverLoaded();
    context_ = ctx;
    fullscreen_ = options.fullscreen;
    quitRequested_ = false;
    focused_ = true;
    // Comes after context_ is set, because SetVsync does nothing on a closed window.
    SetVsync(options.vsync);
    UpdateScreenSize();
    Vector2 d = drawableSize();
    Log::Info("window ", static_cast<int>(d.x), "x", static_cast<int>(d.y), " pixels with ", ctx->what, " (",
              driver, " video)");
    return true;
}

void Window::Close() {
    if (!context_) return;
    // The renderer may still hold the context and so keep the SDL window alive; hiding it makes it
    // disappear from the screen at once.
    if (SDL_Window* w = sdlWindow()) SDL_HideWindow(w);
    context_.reset();
}

SDL_Window* Window::sdlWindow() const {
    // The cast holds because Open is the one place that sets context_, and it stores an
    // SdlGlContext there.
    auto* c = static_cast<SdlGlContext*>(context_.get());
    return c ? c->window : nullptr;
}

Vector2 Window::drawableSize() const {
    int w = 0, h = 0;
    if (SDL_Window* win = sdlWindow()) SDL_GL_GetDrawableSize(win, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vector2 Window::size() const {
    int w = 0, h = 0;
    if (SDL_Window* win = sdlWindow()) SDL_GetWindowSize(win, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// A 1280 wide window with 2560 drawable pixels gives 2.0. A closed window has size 0 and gives
// 1.0, which avoids a division by zero.
float Window::pixelScale() const {
    Vector2 s = size();
    return s.x > 0 ? drawableSize().x / s.x : 1.0f;
}

void Window::UpdateScreenSize() {
    Vector2 d = drawableSize();
    // A size of zero, as from a closed window, is not passed on, so Draw2D keeps its last usable
    // size.
    if (d.x >= 1 && d.y >= 1) Draw2D::SetScreenSize(d);
}

// fullscreen_ changes only when SDL agrees, so after a failure ToggleFullscreen tries the same
// direction again.
void Window::SetFullscreen(bool on) {
    SDL_Window* w = sdlWindow();
    if (!w) return;
    if (SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("window: cannot ", on ? "enter" : "leave", " fullscreen (", SDL_GetError(), ")");
        return;
    }
    fullscreen_ = on;
    UpdateScreenSize();
}

void Window::SetVsync(bool on) {
    if (!context_) return;
    // The swap interval belongs to the context that is current, so this one has to be.
    context_->MakeCurrent();
    // Adaptive sync where the driver has it, else plain; without either the frame loop runs free.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::SetTitle(const std::string& title) {
    if (SDL_Window* w = sdlWindow()) SDL_SetWindowTitle(w, title.c_str());
}

int Window::AddEventListener(std::function<void(const SDL_Event&)> listener) {
    eventListeners_.emplace_back(nextListener_, std::move(listener));
    // Event and focus listeners draw their ids from one counter that starts at 1, so a caller can
    // use 0 for "no listener".
    return nextListener_++;
}

void Window::RemoveEventListener(int id) {
    std::erase_if(eventListeners_, [id](const auto& e) { return e.first == id; });
}

int Window::AddFocusListener(std::function<void(bool)> listener) {
    focusListeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void Window::RemoveFocusListener(int id) {
    std::erase_if(focusListeners_, [id](const auto& e) { return e.first == id; });
}

void Window::SetFocus(bool focused) {
    // Repeated reports of the same state stop here, so listeners hear changes only. The state is
    // stored before they run, so hasFocus() already agrees with what they are told.
    if (focused == focused_) return;
    focused_ = focused;
    auto listeners = focusListeners_; // a listener may remove itself
    for (auto& [id, f] : listeners)
        f(focused);
}

void Window::Handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        quitRequested_ = true;
        Application::Quit();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            // One resize can bring several of these events. That does no harm, since the size is
            // read afresh instead of taken from the event.
            UpdateScreenSize();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            SetFocus(false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quitRequested_ = true;
            Application::Quit();
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        // Key repeats are ignored, or holding the key would flip the mode over and over. KMOD_ALT
        // matches either Alt key.
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                              (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))))
            ToggleFullscreen();
        break;
    default:
        break;
    }
}

void Window::PumpEvents() {
    if (!context_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Handle(e);
        // Copied for each event: a listener added during this event first hears the next one, and
        // one removed during it may still be called for this event, so what it captured must live
        // until the loop is over.
        auto listeners = eventListeners_; // a listener may add or remove listeners
        for (auto& [id, f] : listeners)
            f(e);
    }
}

} // namespace engine
