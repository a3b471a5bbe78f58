#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class Material;
class Mesh;
class RenderCollector;
class Renderer;

// One draw of a renderer that stands still: a submesh with its material at a fixed pose.
struct StillDraw {
    const Mesh* mesh = nullptr;
    int submesh = 0;
    const Material* material = nullptr;
    Matrix4x4 model;
    Bounds bounds;
};

// Renderers that stand still, filed by where they stand in square cells on the ground: a view
// tests the cells it could see and draws from the cells' own copies of their draws, so the cost
// follows what is in view rather than how much the scene holds. Cells a view sees whole skip the
// test of each draw.
class RenderGrid {
public:
    static constexpr float kCellSize = 32.0f;

    void Insert(Renderer& r, int layer, const std::vector<StillDraw>& draws);
    void Remove(Renderer& r);
    // Whether the draws filed for `r` are still `draws` on `layer`.
    bool Matches(const Renderer& r, int layer, const std::vector<StillDraw>& draws) const;
    // Adds the draws that `out`'s view sees on layers of `mask`; returns how many were tested.
    int Collect(RenderCollector& out, LayerMask mask);
    // Drops everything (the renderers' links go too).
    void Clear();
    size_t cellCount() const { return cells_.size(); }

private:
    struct Entry {
        StillDraw draw;
        Renderer* renderer;
        uint32_t hint;
        int layer;
    };
    struct Cell {
        Bounds bounds;
        uint32_t layers = 0; // of every entry, so a camera that sees none skips the cell
        std::vector<Entry> entries;
    };
    std::unordered_map<int64_t, int> cellIndex_;
    std::vector<Cell> cells_;
};

} // namespace engine
