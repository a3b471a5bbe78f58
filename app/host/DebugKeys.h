#pragma once

#include "engine/input/KeyCode.h"

namespace engine {
class RenderSystem;
class Window;
} // namespace engine

namespace app {

// The debug overlays a developer switches on in the window: F3 shows collider outlines and vehicle
// wheels, F4 the nav mesh and the agents' paths. The renderer knows neither physics nor navigation;
// the host hands their line lists to its debug drawing here.
inline constexpr const char* kCollidersChannel = "colliders";
inline constexpr const char* kNavigationChannel = "navigation";

// Registers the physics and navigation lines with the renderer's debug drawing (both channels off).
void ConnectDebugDrawing(engine::RenderSystem& render);
// F3 and F4 switch their channel of the current engine's renderer; true when the key did something.
bool HandleDebugKey(engine::KeyCode key);
// Both of the above for a window: its key presses switch the overlays.
void ConnectDebugKeys(engine::Window& window);

} // namespace app
