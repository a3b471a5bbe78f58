/*
 * Passes window events to the input devices and turns the left mouse button, mouse motion and
 * fingers into UI pointer events in drawable pixels. The devices see each event before the UI
 * does. The listener holds a reference to the window, so the window must stay alive for as long as
 * the listener can be called.
 */
#include "app/host/InputBridge.h"

#include "engine/input/InputDevices.h"
#include "engine/platform/Window.h"
#include "engine/ui/UI.h"

#include <SDL.h>

namespace app {

namespace {

// Mouse events come in window coordinates; the UI lays out in drawable pixels.
engine::Vector2 ToPixels(const engine::Window& window, float x, float y) {
    // A window of 800 by 600 with a drawable of 1600 by 1200 gives a factor of 2, so (100, 50)
    // becomes (200, 100). A side of length zero uses factor 1 to avoid a division by zero.
    engine::Vector2 size = window.size(), drawable = window.drawableSize();
    float sx = size.x > 0 ? drawable.x / size.x : 1.0f;
    float sy = size.y > 0 ? drawable.y / size.y : 1.0f;
    return {x * sx, y * sy};
}

engine::PointerEvent Mouse(engine::PointerEvent::Phase phase, engine::Vector2 at) {
    engine::PointerEvent e{phase, engine::MousePointerId, at, true};
    return e;
}

} // namespace

void ConnectInput(engine::Window& window) {
    engine::InputDevices::Start();
    // Set once here because the size event below reports only later changes.
    engine::InputDevices::SetScreenSize(window.drawableSize());
    window.AddEventListener([&window](const SDL_Event& e) {
        engine::InputDevices::HandleEvent(e);
        using Phase = engine::PointerEvent::Phase;
        switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as synthetic mouse events; the finger events below carry them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            engine::UI::InjectPointer(
                Mouse(e.type == SDL_MOUSEBUTTONDOWN ? Phase::Down : Phase::Up,
                      ToPixels(window, static_cast<float>(e.button.x), static_cast<float>(e.button.y))));
            break;
        case SDL_MOUSEMOTION:
            // Without this a moving finger would reach the UI twice, as the mouse and as itself.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            engine::UI::InjectPointer(Mouse(Phase::Move, ToPixels(window, static_cast<float>(e.motion.x),
                                                                  static_cast<float>(e.motion.y))));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // SDL gives finger positions as fractions of the window, so they are multiplied by the
            // drawable size and not passed through ToPixels: 0.5 of 1600 is 800.
            engine::Vector2 d = window.drawableSize();
            engine::PointerEvent p;
            p.phase = e.type == SDL_FINGERDOWN ? Phase::Down
                      : e.type == SDL_FINGERUP ? Phase::Up
                                               : Phase::Move;
            // SDL's finger ids have 64 bits; keeping the low 31 makes an int that is never
            // negative.
            p.pointerId = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
            p.position = {e.tfinger.x * d.x, e.tfinger.y * d.y};
            engine::UI::InjectPointer(p);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                engine::InputDevices::SetScreenSize(window.drawableSize());
            break;
        default:
            break;
        }
    });
}

} // namespace app
