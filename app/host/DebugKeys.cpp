/*
 * Feeds collider and navigation lines to the renderer's debug drawing and lets F3 and F4 toggle
 * them. Each channel is registered with one callback that fills a segment list and one that
 * receives the on/off state; a key press then toggles the channel by name. Registering and
 * toggling must therefore use the same name constant.
 */
#include "app/host/DebugKeys.h"

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/DebugLines.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"

#include <SDL.h>

namespace app {

namespace {

// Accepts any list whose elements have from, to and color, so the physics and navigation lines
// need no common type. It adds to the end of out, which lets one provider append several lists.
void Append(std::vector<engine::DebugSegment>& out, const auto& lines) {
    for (const auto& l : lines)
        out.push_back({l.from, l.to, l.color});
}

} // namespace

void ConnectDebugDrawing(engine::RenderSystem& render) {
    engine::DebugDraw& draw = render.debugDraw();
    // Physics builds its outlines in the frame's animation pass, only while asked to.
    draw.AddProvider(
        kCollidersChannel,
        [](std::vector<engine::DebugSegment>& out) {
            engine::DebugLines& lines = engine::Physics::debugLines();
            if (!lines.enabled()) lines.SetEnabled(true); // a world made after the switch
            Append(out, lines.lines());
        },
        [](bool on) { engine::Physics::debugLines().SetEnabled(on); });
    draw.AddProvider(
        kNavigationChannel,
        [](std::vector<engine::DebugSegment>& out) {
            // Mesh and paths share one channel, so F4 shows or hides both together.
            engine::NavDebugLines lines = engine::NavMesh::DebugLines();
            Append(out, lines.mesh);
            Append(out, lines.paths);
        },
        [](bool on) {
            // A scene without agents has no mesh until something asks: build it to show it.
            if (on && !engine::NavMesh::Bake())
                engine::Log::Info("debug drawing: this scene has no nav mesh");
        });
}

bool HandleDebugKey(engine::KeyCode key) {
    engine::RenderSystem* render = engine::RenderSystem::Find();
    if (!render) return false;
    // Any key but F3 and F4 leaves the null pointer, and the renderer is not touched.
    const char* channel = key == engine::KeyCode::F3   ? kCollidersChannel
                          : key == engine::KeyCode::F4 ? kNavigationChannel
                                                       : nullptr;
    if (!channel) return false;
    bool on = render->debugDraw().Toggle(channel);
    engine::Log::Info("debug drawing: ", channel, on ? " on" : " off");
    return true;
}

void ConnectDebugKeys(engine::Window& window) {
    ConnectDebugDrawing(engine::RenderSystem::Get());
    window.AddEventListener([](const SDL_Event& e) {
        // The repeat test makes a held key toggle once instead of flickering with the keyboard's
        // auto-repeat.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) HandleDebugKey(engine::KeyCodeFromSdl(e.key.keysym.sym));
    });
}

} // namespace app
