#pragma once

#include "engine/render/RenderFrame.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace engine {

// What renderers see while a view is being built: the camera's frustum and where to put their
// draws. Meshes with the same submesh and material become one instanced draw.
class RenderCollector {
public:
    const RenderView& view() const { return *view_; }
    bool IsVisible(const Bounds& worldBounds) const;
    enum class Sight { Outside, Partly, Inside };
    // Where a box is against the frustum; boxes near a corner may be called partly in when they are out.
    // `crossed`, when given, gets a bit for each plane the box crosses: a box inside this one needs
    // testing against those planes only.
    Sight Classify(const Bounds& worldBounds, unsigned* crossed = nullptr) const;
    // IsVisible against the planes whose bits are set in `planes`.
    bool IsVisible(const Bounds& worldBounds, unsigned planes) const;

    // A mesh drawn with `material` at `model`, its colour multiplied by `tint`. Decals go after the
    // opaque geometry, pulled towards the camera so they win against the surface they lie on.
    // `hint` (optional) remembers where the draw went, so an unchanged scene skips the lookup next frame.
    void AddMesh(const Mesh& mesh, int submesh, const Material& material, const Matrix4x4& model,
                 Color tint = Color::White(), bool decal = false, uint32_t* hint = nullptr);

    // Geometry built this frame (particles, lines): fill `vertexCount` vertices and `indexCount`
    // indices; indices count from the first of these vertices.
    struct DynamicSpan {
        DynamicVertex* vertices;
        uint32_t* indices;
    };
    DynamicSpan AddDynamic(const Material& material, size_t vertexCount, size_t indexCount, float distance);
    void CountParticles(int n) { particles_ += n; }

    // Used by the RenderSystem: start a view, then turn what was added into the view's draw lists.
    void Begin(RenderView& view);
    void Finish(FrameStats& stats);

private:
    struct Key {
        const Mesh* mesh;
        const Material* material;
        int submesh;
        bool decal;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Group {
        Key key;
        std::vector<InstanceData> instances;
    };
    struct Single {
        DrawBatch batch;
        InstanceData instance;
    };

    RenderView* view_ = nullptr;
    std::array<Vector4, 6> planes_{};
    std::unordered_map<Key, size_t, KeyHash> groupIndex_;
    std::vector<Group> groups_; // reused between views: only the first groupCount_ are live
    size_t groupCount_ = 0;
    std::vector<Single> singles_; // transparent meshes, each drawn on its own in depth order
    std::vector<DrawBatch> dynamicOpaque_, dynamicTransparent_;
    struct Fixup {
        uint32_t first, count, base;
    };
    std::vector<Fixup> fixups_;
    int particles_ = 0;
};

} // namespace engine
