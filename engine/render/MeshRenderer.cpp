/*
 * Turns an object's mesh, transform and materials into draws. Collect and StillDraws both begin
 * with Refresh, which caches the mesh pointer, world matrix and world box, then walk the submeshes
 * and ask MaterialOf for each. MaterialOf reads the cached mesh, so it needs a Refresh that found
 * one.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderCollector.h"
#include "engine/render/RenderGrid.h"
#include "engine/serialize/Fields.h"

namespace engine {

CONVOY_REGISTER(MeshRenderer)

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>&) {}

namespace {
// Fits an axis-aligned box around the transformed one by summing absolute matrix entries times the
// half sizes: half sizes of 0.5 turned 45 degrees about Y give x = 0.707 * 0.5 + 0.707 * 0.5 =
// 0.707.
Bounds TransformBounds(const Bounds& b, const Matrix4x4& m) {
    Bounds out;
    out.center = m.MultiplyPoint(b.center);
    for (int i = 0; i < 3; ++i)
        out.extents[i] = std::fabs(m.At(i, 0)) * b.extents.x + std::fabs(m.At(i, 1)) * b.extents.y +
                         std::fabs(m.At(i, 2)) * b.extents.z;
    return out;
}
} // namespace

void MeshRenderer::Refresh() const {
    if (!filter_) filter_ = GetComponent<MeshFilter>();
    const Mesh* mesh = filter_ ? filter_->sharedMesh.get() : nullptr;
    uint64_t tv = transform().version();
    if (mesh == cachedMesh_ && tv == cachedTransform_ && (!mesh || mesh->version() == cachedMeshVersion_))
        return;
    cachedMesh_ = mesh;
    cachedMeshVersion_ = mesh ? mesh->version() : 0;
    cachedTransform_ = tv;
    world_ = transform().localToWorldMatrix();
    // Without a mesh the box is a point at the object's position.
    worldBounds_ = mesh ? TransformBounds(mesh->bounds(), world_) : Bounds{transform().position(), {}};
}

Bounds MeshRenderer::bounds() const {
    Refresh();
    return worldBounds_;
}

const Material& MeshRenderer::MaterialOf(int submesh) const {
    if (!materials_.empty()) return MaterialFor(static_cast<size_t>(submesh), *Material::Default());
    const auto& fallbacks = cachedMesh_->defaultMaterials;
    if (fallbacks.empty()) return *Material::Default();
    // Submeshes past the end reuse the last material: with two materials, submesh 2 gets material
    // 1.
    const auto& f = fallbacks[std::min(static_cast<size_t>(submesh), fallbacks.size() - 1)];
    return f ? *f : *Material::Default();
}

void MeshRenderer::Collect(RenderCollector& out) {
    Refresh();
    if (!cachedMesh_ || cachedMesh_->indices.empty() || !out.IsVisible(worldBounds_)) return;
    for (int i = 0, n = cachedMesh_->subMeshCount(); i < n; ++i)
        out.AddMesh(*cachedMesh_, i, MaterialOf(i), world_, Color::White(), false, i == 0 ? &groupHint_ : nullptr);
}

// All or nothing: one transparent submesh gives false, and out may already hold earlier entries,
// so use it only on true. Entries hold raw pointers to the mesh and material.
bool MeshRenderer::StillDraws(std::vector<StillDraw>& out) const {
    out.clear();
    Refresh();
    if (!cachedMesh_ || cachedMesh_->indices.empty()) return false;
    for (int i = 0, n = cachedMesh_->subMeshCount(); i < n; ++i) {
        const Material& m = MaterialOf(i);
        if (m.transparent()) return false; // drawn one by one in depth order
        out.push_back({cachedMesh_, i, &m, world_, worldBounds_, cachedMesh_->version()});
    }
    return true;
}

} // namespace engine
