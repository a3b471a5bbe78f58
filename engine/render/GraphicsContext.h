#pragma once

#include <memory>
#include <string>

namespace engine {

// A current OpenGL (3.3 core or ES 3.0) context the GL backend draws with: a window's, or one made
// off screen. Whoever makes it keeps it alive as long as the backend holds it.
class GraphicsContext {
public:
    virtual ~GraphicsContext() = default;
    virtual void MakeCurrent() = 0;
    // Framebuffer 0 is on a screen: the backend copies its frame there and Present shows it.
    virtual bool hasScreen() const = 0;
    virtual void Present() {}
    virtual std::string description() const = 0;
};

// An OpenGL context with no window, through EGL (Mesa's surfaceless platform where there is no
// display). Null, with a log line saying why, when none can be made.
std::shared_ptr<GraphicsContext> CreateOffscreenContext();

// Call once a context exists. In a leak-checking build, keeps the GL driver loaded until exit: the
// driver's own leftovers are then still named after it when the checker looks (and left out as
// not ours) instead of coming from a module that has gone. Does nothing in other builds.
void KeepGlDriverLoaded();

} // namespace engine
