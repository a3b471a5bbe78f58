#include "engine/render/RenderGrid.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderCollector.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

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
           a.meshVersion == b.meshVersion && std::memcmp(a.model.m, b.model.m, sizeof a.model.m) == 0;
}

// Appends `d`'s submesh to `out` in world space, with the normals the vertex shader would make:
// the cofactor of the model matrix times the normal, turned round when the matrix mirrors.
void AppendWorld(const StillDraw& d, Mesh& out, std::vector<uint32_t>& remap) {
    const Mesh& src = *d.mesh;
    const SubMesh sm = src.GetSubMesh(d.submesh);
    const float* m = d.model.m;
    const Vector3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
    const Vector3 k0 = Vector3::Cross(c1, c2), k1 = Vector3::Cross(c2, c0), k2 = Vector3::Cross(c0, c1);
    const float flip = Vector3::Dot(c0, k0) < 0 ? -1.0f : 1.0f;
    remap.assign(src.vertices.size(), UINT32_MAX);
    const size_t end = std::min<size_t>(src.indices.size(), size_t{sm.firstIndex} + sm.indexCount);
    for (size_t i = sm.firstIndex; i + 2 < end; i += 3) {
        uint32_t tri[3] = {src.indices[i], src.indices[i + 1], src.indices[i + 2]};
        // Triangles that point past the vertices are dropped, as the backend drops them.
        if (tri[0] >= src.vertices.size() || tri[1] >= src.vertices.size() || tri[2] >= src.vertices.size())
            continue;
        for (uint32_t v : tri) {
            if (remap[v] == UINT32_MAX) {
                MeshVertex w = src.vertices[v];
                const Vector3 p = w.position, n = w.normal;
                w.position = {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                              m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                              m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
                w.normal = (k0 * n.x + k1 * n.y + k2 * n.z) * flip;
                remap[v] = static_cast<uint32_t>(out.vertices.size());
                out.vertices.push_back(w);
            }
            out.indices.push_back(remap[v]);
        }
    }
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
    // The newcomer joins the draws of its materials one by one until the cell is merged again.
    for (const StillDraw& d : draws)
        Unmerge(cell, d.material);
    r.gridCell_ = it->second;
    r.gridEntry_ = cell.entries.size();
    r.gridEntries_ = draws.size();
    for (const StillDraw& d : draws)
        cell.entries.push_back({d, &r, UINT32_MAX, layer});
    ListSingles(cell);
    Changed(it->second);
}

void RenderGrid::Remove(Renderer& r) {
    if (r.gridCell_ < 0) return;
    const int index = r.gridCell_;
    Cell& cell = cells_[static_cast<size_t>(index)];
    auto first = cell.entries.begin() + static_cast<std::ptrdiff_t>(r.gridEntry_);
    auto last = first + static_cast<std::ptrdiff_t>(r.gridEntries_);
    for (auto e = first; e != last; ++e)
        if (e->merged) Unmerge(cell, e->draw.material);
    first = cell.entries.begin() + static_cast<std::ptrdiff_t>(r.gridEntry_);
    cell.entries.erase(first, first + static_cast<std::ptrdiff_t>(r.gridEntries_));
    // Each renderer's draws stay together; those after the gap moved down.
    for (size_t i = r.gridEntry_; i < cell.entries.size(); ++i)
        if (i == 0 || cell.entries[i - 1].renderer != cell.entries[i].renderer)
            cell.entries[i].renderer->gridEntry_ = i;
    // The cell's box stays as large as it was: it still holds everything left.
    r.gridCell_ = -1;
    r.gridEntries_ = 0;
    ListSingles(cell);
    Changed(index);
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
        for (Merged& m : cell.merged) {
            ++tested;
            if (!mask.Contains(m.layer) || (!whole && !out.IsVisible(m.bounds, crossed))) continue;
            if (!m.mesh->released()) drawnMerged_.push_back(m.mesh.get());
            if (whole || out.Classify(m.bounds) == RenderCollector::Sight::Inside) {
                out.AddMesh(*m.mesh, Merged::Run(0, 3), *m.material, Matrix4x4::Identity(), Color::White(),
                            false, &m.hint);
                continue;
            }
            // Runs of quarters in view, stepping over empty ones.
            int start = -1, end = -1;
            for (int q = 0; q <= 4; ++q) {
                const bool filled = q < 4 && (m.filled >> q & 1u);
                const bool seen = filled && out.IsVisible(m.quarters[static_cast<size_t>(q)], crossed);
                if (seen) {
                    if (start < 0) start = q;
                    end = q;
                } else if ((filled || q == 4) && start >= 0) {
                    out.AddMesh(*m.mesh, Merged::Run(start, end), *m.material, Matrix4x4::Identity());
                    start = -1;
                }
            }
        }
        auto add = [&](Entry& e) {
            ++tested;
            if (!mask.Contains(e.layer) || (!whole && !out.IsVisible(e.draw.bounds, crossed))) return;
            out.AddMesh(*e.draw.mesh, e.draw.submesh, *e.draw.material, e.draw.model, Color::White(), false,
                        &e.hint);
        };
        // Most cells merge nothing: their entries are walked straight through.
        if (cell.merged.empty())
            for (Entry& e : cell.entries)
                add(e);
        else
            for (uint32_t i : cell.single)
                add(cell.entries[i]);
    }
    return tested;
}

void RenderGrid::Clear() {
    for (Cell& cell : cells_) {
        for (Entry& e : cell.entries)
            e.renderer->gridCell_ = -1;
        for (Merged& m : cell.merged)
            dropped_.push_back(m.mesh->id());
    }
    cells_.clear();
    cellIndex_.clear();
    unsettled_.clear();
    drawnMerged_.clear();
}

void RenderGrid::Changed(int index) {
    Cell& cell = cells_[static_cast<size_t>(index)];
    cell.changedAt = frame_;
    if (!cell.unsettled) {
        cell.unsettled = true;
        unsettled_.push_back(index);
    }
}

void RenderGrid::Unmerge(Cell& cell, const Material* material) {
    bool any = false;
    std::erase_if(cell.merged, [&](const Merged& m) {
        if (m.material != material) return false;
        dropped_.push_back(m.mesh->id());
        any = true;
        return true;
    });
    if (!any) return;
    for (Entry& e : cell.entries)
        if (e.draw.material == material) e.merged = false;
    drawnMerged_.clear();
    ListSingles(cell);
}

void RenderGrid::ListSingles(Cell& cell) {
    cell.single.clear();
    for (size_t i = 0; i < cell.entries.size(); ++i)
        if (!cell.entries[i].merged) cell.single.push_back(static_cast<uint32_t>(i));
}

namespace {

using GroupKey = std::pair<const Material*, int>; // and layer
using MeshKey = std::pair<const Mesh*, int>;      // and submesh

// Which draws may be merged:
// - a mesh drawn more than kMaxRepeats times in a cell's group is cheap as instances already, and
//   copies of it would only multiply its vertices in memory;
// - a mesh of more than kMaxVertices costs its vertices either way, and a copy costs memory;
// - a draw whose box reaches beyond half a cell would stretch the merged box, and with it what a
//   view draws that it cannot see.
constexpr int kMaxRepeats = 16;
constexpr int kMaxVertices = 4096;
constexpr float kMaxReach = RenderGrid::kCellSize * 0.5f;

template <class EntryT>
std::map<GroupKey, std::vector<uint32_t>> Candidates(const std::vector<EntryT>& entries) {
    std::map<GroupKey, std::vector<uint32_t>> groups;
    for (size_t i = 0; i < entries.size(); ++i) {
        const EntryT& e = entries[i];
        if (e.draw.material->transparent()) continue;
        const Vector3 ext = e.draw.bounds.extents;
        if (e.draw.mesh->vertexCount() > kMaxVertices || std::max(ext.x, ext.z) > kMaxReach) continue;
        groups[{e.draw.material, e.layer}].push_back(static_cast<uint32_t>(i));
    }
    for (auto& [key, members] : groups) {
        std::map<MeshKey, int> uses;
        for (uint32_t i : members)
            ++uses[{entries[i].draw.mesh, entries[i].draw.submesh}];
        std::erase_if(members, [&](uint32_t i) {
            return uses[{entries[i].draw.mesh, entries[i].draw.submesh}] > kMaxRepeats;
        });
    }
    std::erase_if(groups, [](const auto& g) { return g.second.size() < 2; });
    return groups;
}

} // namespace

// Instanced, a material's meshes take one draw each however many cells hold them; merged, it takes
// one draw for each cell in view. So a material is merged where it has more meshes than cells. (The
// town's materials each draw one mesh in many cells: merging them all took 5.6 times the draws and
// 60 MB more memory, each copy holding vertices that instances share.)
struct RenderGrid::Plan {
    std::set<GroupKey> pays;
};

RenderGrid::Plan RenderGrid::Survey() const {
    Plan plan;
    if (merging_ != StaticMerging::WherePays) return plan;
    std::map<GroupKey, std::pair<int, std::set<MeshKey>>> seen; // cells, meshes
    for (const Cell& cell : cells_)
        for (const auto& [key, members] : Candidates(cell.entries)) {
            auto& [cellsWith, meshes] = seen[key];
            ++cellsWith;
            for (uint32_t i : members)
                meshes.insert({cell.entries[i].draw.mesh, cell.entries[i].draw.submesh});
        }
    for (const auto& [key, s] : seen)
        if (static_cast<size_t>(s.first) < s.second.size()) plan.pays.insert(key);
    return plan;
}

void RenderGrid::Settle() {
    ++frame_;
    if (merging_ == StaticMerging::Off || unsettled_.empty()) return;
    bool due = false;
    for (int index : unsettled_)
        due = due || frame_ - cells_[static_cast<size_t>(index)].changedAt >= kSettleFrames;
    if (!due) return;
    const Plan plan = Survey();
    std::erase_if(unsettled_, [&](int index) {
        Cell& cell = cells_[static_cast<size_t>(index)];
        if (frame_ - cell.changedAt < kSettleFrames) return false;
        cell.unsettled = false;
        Merge(cell, plan);
        return true;
    });
}

void RenderGrid::SetMerging(StaticMerging mode) {
    if (mode == merging_) return;
    merging_ = mode;
    Remerge();
}

void RenderGrid::Remerge() {
    for (Cell& cell : cells_) {
        for (Merged& m : cell.merged)
            dropped_.push_back(m.mesh->id());
        cell.merged.clear();
        for (Entry& e : cell.entries)
            e.merged = false;
        ListSingles(cell);
    }
    drawnMerged_.clear();
    if (merging_ == StaticMerging::Off) return;
    const Plan plan = Survey();
    for (Cell& cell : cells_)
        if (!cell.unsettled) Merge(cell, plan);
}

void RenderGrid::ReleaseUploaded(const std::function<bool(const Mesh&)>& uploaded) {
    for (const Mesh* m : drawnMerged_)
        if (!m->released() && uploaded(*m)) const_cast<Mesh*>(m)->ReleaseCpuCopy();
    drawnMerged_.clear();
}

size_t RenderGrid::mergedMeshCount() const {
    size_t n = 0;
    for (const Cell& cell : cells_)
        n += cell.merged.size();
    return n;
}

void RenderGrid::Merge(Cell& cell, const Plan& plan) {
    std::vector<uint32_t> remap;
    for (auto& [key, members] : Candidates(cell.entries)) {
        if (merging_ == StaticMerging::WherePays && !plan.pays.count(key)) continue;
        // Still merged: nothing of this material changed.
        if (std::any_of(members.begin(), members.end(), [&](uint32_t i) { return cell.entries[i].merged; }))
            continue;
        auto mesh = std::make_shared<Mesh>();
        mesh->name = "merged";
        mesh->resident = true;
        // Sized up front: a vector grown by doubling would hold up to twice the vertices.
        size_t indices = 0, vertices = 0;
        for (uint32_t i : members) {
            const StillDraw& d = cell.entries[i].draw;
            indices += d.mesh->GetSubMesh(d.submesh).indexCount;
            vertices += std::min<size_t>(d.mesh->vertices.size(), d.mesh->GetSubMesh(d.submesh).indexCount);
        }
        mesh->indices.reserve(indices);
        mesh->vertices.reserve(vertices);
        Merged merged{mesh, key.first, key.second, cell.entries[members.front()].draw.bounds, {}};
        for (uint32_t i : members)
            merged.bounds = Union(merged.bounds, cell.entries[i].draw.bounds);
        const Vector3 mid = merged.bounds.center;
        std::array<uint32_t, 5> first{};
        for (size_t q = 0; q < 4; ++q) {
            first[q] = static_cast<uint32_t>(mesh->indices.size());
            for (uint32_t i : members) {
                const Entry& e = cell.entries[i];
                const size_t quarter =
                    (e.draw.bounds.center.x >= mid.x ? 1u : 0u) + (e.draw.bounds.center.z >= mid.z ? 2u : 0u);
                if (quarter != q) continue;
                AppendWorld(e.draw, *mesh, remap);
                Bounds& qb = merged.quarters[q];
                qb = merged.filled >> q & 1u ? Union(qb, e.draw.bounds) : e.draw.bounds;
                merged.filled |= 1u << q;
            }
        }
        first[4] = static_cast<uint32_t>(mesh->indices.size());
        mesh->submeshes.resize(10);
        for (int a = 0; a < 4; ++a)
            for (int b = a; b < 4; ++b)
                mesh->submeshes[static_cast<size_t>(Merged::Run(a, b))] = {first[static_cast<size_t>(a)],
                                                                           first[static_cast<size_t>(b) + 1] -
                                                                               first[static_cast<size_t>(a)]};
        mesh->MarkChanged();
        for (uint32_t i : members)
            cell.entries[i].merged = true;
        cell.merged.push_back(std::move(merged));
    }
    ListSingles(cell);
}

} // namespace engine
