#pragma once

namespace app {

class Session;

// The frame loop in an SDL window drawn with OpenGL: each frame's delta is the real time since the
// last one; losing the focus pauses the game (time and sound) until it comes back; closing the
// window ends the run. Falls back to the headless loop when no window can be opened.
int RunInWindow(Session& session);

} // namespace app
