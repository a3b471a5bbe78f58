#pragma once

#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace engine {

// Draws the mesh of the object's MeshFilter, one material per submesh. Objects that share a mesh
// and material are drawn together in one instanced call, so static scenery is cheap.
class MeshRenderer : public Renderer {
    CONVOY_COMPONENT(MeshRenderer, Renderer)
public:
    Bounds bounds() const override;
    void Collect(RenderCollector& out) override;
    bool StillDraws(std::vector<StillDraw>& out) const override;

    static void Reflect(TypeBuilder<MeshRenderer>& t);

private:
    void Refresh() const;
    const Material& MaterialOf(int submesh) const;

    // The world pose and box, kept until the transform or the mesh changes.
    mutable Ref<MeshFilter> filter_;
    mutable const Mesh* cachedMesh_ = nullptr;
    mutable uint64_t cachedMeshVersion_ = 0;
    mutable uint64_t cachedTransform_ = 0;
    mutable Matrix4x4 world_;
    mutable Bounds worldBounds_;
    uint32_t groupHint_ = UINT32_MAX;
};

} // namespace engine
