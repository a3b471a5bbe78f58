#pragma once

#include "engine/core/Engine.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderCollector.h"
#include "engine/render/RenderGrid.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Camera;
class GraphicsContext;
class Light;
class Renderer;
class RenderSettings;
class Texture;

// Draws the scene each frame: in the render phase it walks the enabled cameras in depth order,
// culls the renderers against each camera's frustum and layer mask, groups what is left into
// instanced draws and hands the lists to its backend; at the end of the frame it draws the Draw2D
// layers over them and presents. The backend is the null one until a GL context is given.
// Components add the system on first use, so tests need no set-up.
//
// Mesh renderers that have stood still for a few frames are filed in a grid by where they stand,
// with their draws; views cull those by cell. A move of one (seen through its transform), a change
// of its materials or of what it draws takes it out again. Cells that have settled merge draws that
// share a material into one mesh where that saves draws (see RenderGrid).
class RenderSystem : public EngineSystem, private TransformWatcher {
public:
    RenderSystem();
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;

    // The current engine's render system, added (with the null backend) if it has none.
    static RenderSystem& Get();
    static RenderSystem* Find();
    // Each camera draws the whole scene again and each view sorts every light, so a scene that
    // enables more than this is refused the extra ones with an error rather than left to crawl.
    static constexpr size_t kMaxEnabledCameras = 32;
    static constexpr size_t kMaxEnabledLights = 1024;

    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& backend() { return *backend_; }
    // Draws with OpenGL on `context` (a window's). False, keeping the current backend, when the
    // context's GL is too old.
    bool UseGl(std::shared_ptr<GraphicsContext> context);
    // Draws with OpenGL into a width x height image with no window (headless screenshots). Sets
    // the screen size. False, keeping the current backend, when no GL context can be had.
    bool UseOffscreenGl(int width, int height);

    // Writes the last finished frame to a PNG file. False (and a log line) when the backend keeps
    // no pixels or the file cannot be written.
    bool CaptureScreenshot(const std::string& path);
    std::shared_ptr<Texture> ReadPixels();

    // One whole frame now, outside the frame loop (tools, tests): the views, then the overlay.
    void RenderNow();
    // The draw lists of the last frame.
    const RenderFrame& lastFrame() const { return frame_; }
    const FrameStats& stats() const { return frame_.stats; }

    // How the sun's shadows are drawn (a player's setting; off costs nothing).
    void SetShadowQuality(ShadowQuality q) { shadowQuality_ = q; }
    ShadowQuality shadowQuality() const { return shadowQuality_; }

    // Debug overlays: lines that other areas provide, drawn in the main camera's view while their
    // channel is on.
    DebugDraw& debugDraw() { return debugDraw_; }

    // Enabled cameras in drawing order; lights and settings in the order they were enabled.
    std::vector<Camera*> cameras() const;
    const std::vector<Light*>& lights() const { return lights_; }
    RenderSettings* settings() const { return settings_.empty() ? nullptr : settings_.front(); }
    const std::vector<Renderer*>& renderers() const { return renderers_; }

    // Culling by the grid of still renderers; off walks every renderer in every view (the picture
    // is the same either way).
    void SetSpatialCulling(bool on);
    bool spatialCulling() const { return spatialCulling_; }
    // Renderers filed in the grid now.
    size_t filedCount() const { return filed_.size(); }
    // Merging of the grid's still draws that share a material, in cells that have settled; off
    // draws each of them on its own (the picture is the same either way).
    void SetStaticMerging(StaticMerging mode) { grid_.SetMerging(mode); }
    StaticMerging staticMerging() const { return grid_.merging(); }
    size_t mergedMeshCount() const { return grid_.mergedMeshCount(); }

    void Render() override;
    void EndFrame() override;

private:
    friend class Renderer;
    friend class Camera;
    friend class Light;
    friend class RenderSettings;
    void Add(Renderer* r);
    void Remove(Renderer* r);
    void Add(Camera* c);
    void Unfile(Renderer& r);
    void TransformMoved(Transform& moved) override;
    void FileStillRenderers();
    void Detach(Renderer& r);
    void Rewatch(Transform& t);
    void Remove(Camera* c) { std::erase(cameras_, c); }
    void Add(Light* l);
    void Remove(Light* l) { std::erase(lights_, l); }
    void Add(RenderSettings* s) { settings_.push_back(s); }
    void Remove(RenderSettings* s) { std::erase(settings_, s); }

    void BuildFrame();
    void BuildView(Camera& camera, RenderView& view);
    void AddDebugLines();
    void PassMeshesToBackend();

    std::unique_ptr<RenderBackend> backend_;
    std::vector<Renderer*> renderers_;
    std::vector<Renderer*> loose_; // walked in every view
    std::vector<Renderer*> filed_; // in the grid
    RenderGrid grid_;
    std::vector<StillDraw> stillScratch_;
    size_t verifyAt_ = 0;
    bool spatialCulling_ = true;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<RenderSettings*> settings_;
    RenderFrame frame_;
    RenderCollector collector_;
    DebugDraw debugDraw_;
    std::vector<DebugSegment> debugSegments_;
    bool viewsDrawn_ = false;
    ShadowQuality shadowQuality_ = ShadowQuality::High;
};

} // namespace engine
