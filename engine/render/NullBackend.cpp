/*
 * Draws nothing but counts frames and draw calls: one per opaque, decal or transparent item and
 * overlay batch, and one for all of a view's lines.
 */
#include "engine/render/RenderBackend.h"

namespace engine {

void NullBackend::DrawFrame(const RenderFrame& frame) {
    ++frames_;
    for (const RenderView& v : frame.views)
        drawCalls_ += static_cast<int>(v.opaque.size() + v.decals.size() + v.transparent.size() +
                                       (v.lines.empty() ? 0 : 1));
}

void NullBackend::DrawOverlay(const std::vector<Draw2D::Batch>& batches, int, int) {
    drawCalls_ += static_cast<int>(batches.size());
}

} // namespace engine
