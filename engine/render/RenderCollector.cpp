/*
 * Gathers what renderers submit for one view and turns it into ordered draw batches. Begin resets
 * the lists and derives the frustum planes, renderers then test visibility and add meshes or
 * dynamic geometry, and Finish writes the result into the view. Opaque meshes and decals sharing
 * mesh, submesh and material become one batch with many instances, while other transparent meshes
 * stay single so that they can be sorted by distance. The view passed to Begin is held by pointer
 * and must stay alive until Finish returns.
 */
#include "engine/render/RenderCollector.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <algorithm>
#include <functional>

namespace engine {

// Mesh and material are hashed by address, so two materials with equal contents still form
// separate groups.
size_t RenderCollector::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.mesh);
    h ^= std::hash<const void*>()(k.material) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= static_cast<size_t>(k.submesh) * 31u + (k.decal ? 17u : 0u);
    return h;
}

void RenderCollector::Begin(RenderView& view) {
    view_ = &view;
    const Matrix4x4& m = view.viewProjection;
    auto row = [&m](int r) { return Vector4(m.At(r, 0), m.At(r, 1), m.At(r, 2), m.At(r, 3)); };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto add = [](Vector4 a, Vector4 b, float s) {
        return Vector4(a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w);
    };
    // A point is inside when x, y and z lie between -w and w in clip space, so each plane is the w
    // row plus or minus another row: r3 + r0 stands for x + w >= 0. The planes face inwards and
    // are not normalised, since the tests only need the sign. Their order fixes the bit numbers in
    // the masks of Classify and IsVisible.
    planes_ = {add(r3, r0, 1),  add(r3, r0, -1), add(r3, r1, 1),
               add(r3, r1, -1), add(r3, r2, 1),  add(r3, r2, -1)};
    groupIndex_.clear();
    // Groups are emptied rather than destroyed, so their storage can be reused; groupCount_ tells
    // how many are in use.
    for (size_t i = 0; i < groupCount_; ++i)
        groups_[i].instances.clear();
    groupCount_ = 0;
    singles_.clear();
    dynamicOpaque_.clear();
    dynamicTransparent_.clear();
    fixups_.clear();
    particles_ = 0;
}

// reach is the box's extent along the plane normal, so the sum belongs to the corner furthest
// inside. For the plane (1, 0, 0, 1), a box at x = -3 with extent 1 gives -3 + 1 + 1 = -1 and is
// rejected. A box outside near a frustum corner can still pass, as no single plane excludes it.
bool RenderCollector::IsVisible(const Bounds& b) const {
    for (const Vector4& p : planes_) {
        float reach =
            std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
        if (p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w + reach < 0) return false;
    }
    return true;
}

bool RenderCollector::IsVisible(const Bounds& b, unsigned planes) const {
    for (size_t i = 0; i < planes_.size(); ++i) {
        // Planes without their bit are skipped. With the mask Classify gave for an enclosing box
        // this loses nothing, because that box lies wholly inside the others; mask 0 accepts at
        // once.
        if (!(planes >> i & 1u)) continue;
        const Vector4& p = planes_[i];
        float reach =
            std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
        if (p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w + reach < 0) return false;
    }
    return true;
}

// Tells whether the box is wholly behind some plane, cut by one or more, or inside all. A box
// cutting planes 0 and 3 gives the mask 9. On Outside the function returns early and leaves
// crossed unwritten.
RenderCollector::Sight RenderCollector::Classify(const Bounds& b, unsigned* crossed) const {
    Sight sight = Sight::Inside;
    unsigned planes = 0;
    for (size_t i = 0; i < planes_.size(); ++i) {
        const Vector4& p = planes_[i];
        float reach =
            std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
        float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
        if (d + reach < 0) return Sight::Outside;
        if (d - reach < 0) {
            sight = Sight::Partly;
            planes |= 1u << i;
        }
    }
    if (crossed) *crossed = planes;
    return sight;
}

void RenderCollector::AddMesh(const Mesh& mesh, int submesh, const Material& material, const Matrix4x4& model,
                              Color tint, bool decal, uint32_t* hint) {
    // Decals are grouped even when their material is transparent; Finish puts them in a list of
    // their own.
    if (material.transparent() && !decal) {
        // Elements 12 to 14 hold the translation, so the distance is measured to the object's
        // origin, not to the centre of its bounds.
        Vector3 at{model.m[12], model.m[13], model.m[14]};
        Single s;
        s.batch.mesh = &mesh;
        s.batch.submesh = submesh;
        s.batch.material = &material;
        s.batch.count = 1;
        s.batch.distance = Vector3::Distance(at, view_->position);
        s.instance = {model, tint};
        singles_.push_back(s);
        return;
    }
    Key key{&mesh, &material, submesh, decal};
    // The hint remembers the group from an earlier call and saves the hash lookup. Group numbers
    // are handed out anew after each Begin, so a hint may be stale; the range and key checks send
    // such a call on to the map, which refreshes it.
    if (hint && *hint < groupCount_ && groups_[*hint].key == key) {
        groups_[*hint].instances.push_back({model, tint});
        return;
    }
    auto [it, added] = groupIndex_.try_emplace(key, groupCount_);
    if (added) {
        // Takes over a group emptied by Begin before growing the list.
        if (groupCount_ == groups_.size()) groups_.emplace_back();
        groups_[groupCount_].key = key;
        ++groupCount_;
    }
    groups_[it->second].instances.push_back({model, tint});
    if (hint) *hint = static_cast<uint32_t>(it->second);
}

RenderCollector::DynamicSpan RenderCollector::AddDynamic(const Material& material, size_t vertexCount,
                                                         size_t indexCount, float distance) {
    RenderView& v = *view_;
    size_t firstVertex = v.dynamicVertices.size(), firstIndex = v.dynamicIndices.size();
    // Growing may move both buffers, so the pointers returned by an earlier call are no longer
    // valid after this.
    v.dynamicVertices.resize(firstVertex + vertexCount);
    v.dynamicIndices.resize(firstIndex + indexCount);
    DrawBatch b;
    b.material = &material;
    b.first = static_cast<uint32_t>(firstIndex);
    b.count = static_cast<uint32_t>(indexCount);
    b.distance = distance;
    (material.transparent() ? dynamicTransparent_ : dynamicOpaque_).push_back(b);
    // Notes which indices to shift and by how much: a block added after 8 vertices and 12 indices
    // starts at 12 and gets 8 added.
    fixups_.push_back({static_cast<uint32_t>(firstIndex), static_cast<uint32_t>(indexCount),
                       static_cast<uint32_t>(firstVertex)});
    return {v.dynamicVertices.data() + firstVertex, v.dynamicIndices.data() + firstIndex};
}

// Call it once per Begin, since a second call would add the index offsets again. The statistics
// are added to, not reset, so one FrameStats can total several views.
void RenderCollector::Finish(FrameStats& stats) {
    RenderView& v = *view_;
    // Renderers count indices from their own first vertex; the backend wants them absolute (GLES 3.0
    // has no base-vertex draws).
    for (const Fixup& f : fixups_)
        for (uint32_t i = f.first; i < f.first + f.count; ++i)
            v.dynamicIndices[i] += f.base;
    // Fewer state changes: same material, then same mesh, next to each other.
    std::vector<size_t> order(groupCount_);
    for (size_t i = 0; i < groupCount_; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        const Key &ka = groups_[a].key, &kb = groups_[b].key;
        // std::less gives a consistent order for unrelated pointers, which a plain < does not
        // promise. The order follows addresses and can differ between runs.
        if (ka.material != kb.material) return std::less<const void*>()(ka.material, kb.material);
        if (ka.mesh != kb.mesh) return std::less<const void*>()(ka.mesh, kb.mesh);
        return ka.submesh < kb.submesh;
    });
    for (size_t i : order) {
        const Group& g = groups_[i];
        DrawBatch b;
        b.mesh = g.key.mesh;
        b.submesh = g.key.submesh;
        b.material = g.key.material;
        // Has to be read before the insert below, as it marks where this group's run of instances
        // starts.
        b.first = static_cast<uint32_t>(v.instances.size());
        b.count = static_cast<uint32_t>(g.instances.size());
        v.instances.insert(v.instances.end(), g.instances.begin(), g.instances.end());
        (g.key.decal ? v.decals : v.opaque).push_back(b);
        stats.instances += static_cast<int>(b.count);
        // Ten instances of a 36-index box count as 120 triangles.
        stats.triangles += static_cast<int>(b.count * g.key.mesh->GetSubMesh(b.submesh).indexCount / 3);
    }
    for (Single& s : singles_) {
        // The batch carries its instance's position with it, so sorting the batches later does not
        // disturb the instances.
        s.batch.first = static_cast<uint32_t>(v.instances.size());
        v.instances.push_back(s.instance);
        v.transparent.push_back(s.batch);
        stats.instances += 1;
        stats.triangles += static_cast<int>(s.batch.mesh->GetSubMesh(s.batch.submesh).indexCount / 3);
    }
    v.opaque.insert(v.opaque.end(), dynamicOpaque_.begin(), dynamicOpaque_.end());
    v.transparent.insert(v.transparent.end(), dynamicTransparent_.begin(), dynamicTransparent_.end());
    for (const DrawBatch& b : dynamicOpaque_)
        stats.triangles += static_cast<int>(b.count / 3);
    for (const DrawBatch& b : dynamicTransparent_)
        stats.triangles += static_cast<int>(b.count / 3);
    // Runs after single meshes and dynamic geometry are merged, so that both are ordered together.
    // The furthest come first so nearer ones blend over them, and equal distances keep their order
    // in the list.
    std::stable_sort(v.transparent.begin(), v.transparent.end(),
                     [](const DrawBatch& a, const DrawBatch& b) { return a.distance > b.distance; });
    stats.drawCalls += static_cast<int>(v.opaque.size() + v.decals.size() + v.transparent.size());
    stats.particles += particles_;
}

} // namespace engine
