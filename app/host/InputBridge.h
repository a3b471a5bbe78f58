#pragma once

namespace engine {
class Window;
}

namespace app {

// Hands the window's events to the input devices, and the mouse and fingers to the UI as pointers,
// so the mouse acts as a touch on the desktop.
void ConnectInput(engine::Window& window);

} // namespace app
