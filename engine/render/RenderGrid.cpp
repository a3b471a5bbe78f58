#include "engine/render/RenderGrid.h"

#include "engine/render/RenderCollector.h"
#include "engine/render/Renderer.h"

#include <cmath>
#include <cstring>

namespace engine {

namespace {

int64_t CellKey(Vector3 p) {
    auto coord = [](float v) { return static_cast<int64_t>(std::floor(v / RenderGrid::kCellSize)); };
    return (coord(p.x) << 32) ^ (coord(p.z) & 0xffffffff);
}

Bounds Union(const Bounds& a, const Bounds& b) {
    Vector3 lo = Vector3::Min(a.Min(), b.Min()), hi = Vector3::Max(a.Max(), b.Max());
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

bool Same(const StillDraw& a, const StillDraw& b) {
    return a.mesh == b.mesh && a.submesh == b.submesh && a.material == b.material &&
           std::memcmp(a.model.m, b.model.m, sizeof a.model.m) == 0;
}

} // namespace

void RenderGrid::Insert(Renderer& r, int layer, const std::vector<StillDraw>& draws) {
    if (draws.empty()) return;
    Bounds all = draws.front().bounds;
    for (const StillDraw& d : draws)
        all = Union(all, d.bounds);
    auto [it, added] = cellIndex_.try_emplace(CellKey(all.center), static_cast<int>(cells_.size()));
    if (added) {
        cells_.emplace_back();
        cells_.back().bounds = all;
    }
    Cell& cell = cells_[static_cast<size_t>(it->second)];
    cell.bounds = cell.entries.empty() ? all : Union(cell.bounds, all);
    cell.layers |= 1u << (layer & 31);
    r.gridCell_ = it->second;
    r.gridEntry_ = cell.entries.size();
    r.gridEntries_ = draws.size();
    for (const StillDraw& d : draws)
        cell.entries.push_back({d, &r, UINT32_MAX, layer});
}

void RenderGrid::Remove(Renderer& r) {
    if (r.gridCell_ < 0) return;
    Cell& cell = cells_[static_cast<size_t>(r.gridCell_)];
    auto first = cell.entries.begin() + static_cast<std::ptrdiff_t>(r.gridEntry_);
    cell.entries.erase(first, first + static_cast<std::ptrdiff_t>(r.gridEntries_));
    // Each renderer's draws stay together; those after the gap moved down.
    for (size_t i = r.gridEntry_; i < cell.entries.size(); ++i)
        if (i == 0 || cell.entries[i - 1].renderer != cell.entries[i].renderer) cell.entries[i].renderer->gridEntry_ = i;
    // The cell's box stays as large as it was: it still holds everything left.
    r.gridCell_ = -1;
    r.gridEntries_ = 0;
}

bool RenderGrid::Matches(const Renderer& r, int layer, const std::vector<StillDraw>& draws) const {
    if (r.gridCell_ < 0 || r.gridEntries_ != draws.size()) return false;
    const Cell& cell = cells_[static_cast<size_t>(r.gridCell_)];
    for (size_t i = 0; i < draws.size(); ++i) {
        const Entry& e = cell.entries[r.gridEntry_ + i];
        if (e.layer != layer || !Same(e.draw, draws[i])) return false;
    }
    return true;
}

int RenderGrid::Collect(RenderCollector& out, LayerMask mask) {
    int tested = 0;
    for (Cell& cell : cells_) {
        if (cell.entries.empty() || !(cell.layers & mask.value)) continue;
        // The cell holds its entries, so they need testing only against the planes it crosses.
        unsigned crossed = 0;
        RenderCollector::Sight sight = out.Classify(cell.bounds, &crossed);
        if (sight == RenderCollector::Sight::Outside) continue;
        const bool whole = sight == RenderCollector::Sight::Inside;
        for (Entry& e : cell.entries) {
            ++tested;
            if (!mask.Contains(e.layer) || (!whole && !out.IsVisible(e.draw.bounds, crossed))) continue;
            out.AddMesh(*e.draw.mesh, e.draw.submesh, *e.draw.material, e.draw.model, Color::White(), false,
                        &e.hint);
        }
    }
    return tested;
}

void RenderGrid::Clear() {
    for (Cell& cell : cells_)
        for (Entry& e : cell.entries)
            e.renderer->gridCell_ = -1;
    cells_.clear();
    cellIndex_.clear();
}

} // namespace engine
