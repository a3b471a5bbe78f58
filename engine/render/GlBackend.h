#pragma once

#include "engine/render/RenderBackend.h"

#include <memory>
#include <string>

namespace engine {

class GraphicsContext;

// Draws with OpenGL 3.3 core (or GLES 3.0: the shaders and calls keep to the common subset). Each
// frame goes into an offscreen framebuffer first, so the last frame can be read back at any time;
// on a window it is then copied to the screen. Meshes and textures are uploaded on first use and
// again when their version changes; ones unused for a while are freed, except resident ones, which
// stay until forgotten.
class GlBackend : public RenderBackend {
public:
    // Null (with a log line) when the context's GL is older than 3.3 / ES 3.0 or a shader fails.
    static std::unique_ptr<GlBackend> Create(std::shared_ptr<GraphicsContext> context);
    ~GlBackend() override;

    const char* name() const override { return "gl"; }
    void DrawFrame(const RenderFrame& frame) override;
    void DrawOverlay(const std::vector<Draw2D::Batch>& batches, int width, int height) override;
    void Present() override;
    std::shared_ptr<Texture> ReadPixels() override;
    bool drawsPixels() const override { return true; }
    bool HoldsMesh(const Mesh& mesh) const override;
    void ForgetMesh(uint64_t id) override;
    // "4.5 (Core Profile) Mesa 22.3.6 / llvmpipe ..."
    const std::string& description() const;

    struct Impl;

private:
    explicit GlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
