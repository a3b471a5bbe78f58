#pragma once

#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Material;
class Mesh;
class RenderCollector;
class Renderer;

// Which of the still draws that share a material in a cell are merged into one mesh: none; only
// where that leaves fewer draws than drawing the materials' meshes instanced across cells; or
// every group of two draws or more (for comparing pictures).
enum class StaticMerging { Off, WherePays, Everywhere };

// One draw of a renderer that stands still: a submesh with its material at a fixed pose.
struct StillDraw {
    const Mesh* mesh = nullptr;
    int submesh = 0;
    const Material* material = nullptr;
    Matrix4x4 model;
    Bounds bounds;
    uint64_t meshVersion = 0; // the mesh's vertices as they were when filed
};

// Renderers that stand still, filed by where they stand in square cells on the ground: a view
// tests the cells it could see and draws from the cells' own copies of their draws, so the cost
// follows what is in view rather than how much the scene holds. Cells a view sees whole skip the
// test of each draw.
//
// Once a cell has gone a while without a change, the draws in it that share a material and a layer
// may be merged into one mesh in world space, drawn once (see Merge for which). A change to the
// cell drops the merged meshes of the materials it touches; their draws go one by one until the
// cell has settled again.
class RenderGrid {
public:
    static constexpr float kCellSize = 32.0f;
    // Frames a cell stays unchanged before its draws are merged.
    static constexpr int kSettleFrames = 30;

    void Insert(Renderer& r, int layer, const std::vector<StillDraw>& draws);
    void Remove(Renderer& r);
    // Whether the draws filed for `r` are still `draws` on `layer`.
    bool Matches(const Renderer& r, int layer, const std::vector<StillDraw>& draws) const;
    // Adds the draws that `out`'s view sees on layers of `mask`; returns how many were tested.
    int Collect(RenderCollector& out, LayerMask mask);
    // Drops everything (the renderers' links go too).
    void Clear();
    size_t cellCount() const { return cells_.size(); }

    // Once a frame: merges the cells that have settled.
    void Settle();
    // Drops every merged mesh and merges the settled cells again at once the new way.
    void SetMerging(StaticMerging mode);
    StaticMerging merging() const { return merging_; }
    // Drops every merged mesh and merges the settled cells again now (a new backend has none of them).
    void Remerge();
    // Lets go of the CPU copy of merged meshes drawn since the last call that `uploaded` says the
    // backend holds.
    void ReleaseUploaded(const std::function<bool(const Mesh&)>& uploaded);
    // Ids of merged meshes dropped since the last call, for the backend to free.
    std::vector<uint64_t> TakeDropped() { return std::move(dropped_); }
    size_t mergedMeshCount() const;

private:
    struct Entry {
        StillDraw draw;
        Renderer* renderer;
        uint32_t hint;
        int layer;
        bool merged = false;
    };
    // Its triangles go quarter by quarter (split at the middle of its box in x and z); submesh
    // Run(a, b) draws quarters a to b, so a view that sees part of it draws only those parts.
    struct Merged {
        std::shared_ptr<Mesh> mesh;
        const Material* material;
        int layer;
        Bounds bounds;
        std::array<Bounds, 4> quarters;
        unsigned filled = 0; // quarters that hold triangles
        uint32_t hint = UINT32_MAX;
        static int Run(int a, int b) { return a * 4 - a * (a - 1) / 2 + (b - a); }
    };
    struct Cell {
        Bounds bounds;
        uint32_t layers = 0; // of every entry, so a camera that sees none skips the cell
        std::vector<Entry> entries;
        std::vector<Merged> merged;
        std::vector<uint32_t> single; // entries drawn one by one
        uint64_t changedAt = 0;
        bool unsettled = false;
    };
    void Changed(int cellIndex);
    void Unmerge(Cell& cell, const Material* material);
    struct Plan;
    Plan Survey() const;
    void Merge(Cell& cell, const Plan& plan);
    static void ListSingles(Cell& cell);

    std::unordered_map<int64_t, int> cellIndex_;
    std::vector<Cell> cells_;
    std::vector<int> unsettled_; // cells changed since they were last merged
    std::vector<const Mesh*> drawnMerged_;
    std::vector<uint64_t> dropped_;
    uint64_t frame_ = 0;
    StaticMerging merging_ = StaticMerging::WherePays;
};

} // namespace engine
