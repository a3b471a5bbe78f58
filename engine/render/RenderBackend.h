#pragma once

#include "engine/render/Draw2D.h"
#include "engine/render/RenderFrame.h"

#include <memory>
#include <vector>

namespace engine {

class Mesh;
class Texture;

// Turns the frame's draw lists into pixels. The RenderSystem builds the lists; a backend only draws.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    // Clears the target and draws the 3D views in order.
    virtual void DrawFrame(const RenderFrame& frame) = 0;
    // Screen-space quads over the views; pixel coordinates with the origin at the top left.
    virtual void DrawOverlay(const std::vector<Draw2D::Batch>& batches, int width, int height) = 0;
    // Shows the finished frame (window backends swap buffers here).
    virtual void Present() {}
    // The finished frame's pixels, row 0 at the top; null when the backend keeps none.
    virtual std::shared_ptr<Texture> ReadPixels() { return nullptr; }
    virtual bool drawsPixels() const { return false; }
    // Whether the backend has its own copy of `mesh` as it is now, so its CPU copy could go.
    virtual bool HoldsMesh(const Mesh& /*mesh*/) const { return false; }
    // The mesh with this id is gone: its copy can be freed.
    virtual void ForgetMesh(uint64_t /*id*/) {}
};

// For headless runs: takes the frame and draws nothing, counting what a GPU would have been asked.
class NullBackend : public RenderBackend {
public:
    const char* name() const override { return "null"; }
    void DrawFrame(const RenderFrame& frame) override;
    void DrawOverlay(const std::vector<Draw2D::Batch>& batches, int width, int height) override;
    int framesDrawn() const { return frames_; }
    int drawCalls() const { return drawCalls_; }

private:
    int frames_ = 0;
    int drawCalls_ = 0;
};

} // namespace engine
