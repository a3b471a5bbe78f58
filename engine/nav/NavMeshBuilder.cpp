/*
 * Turns world-space triangles into compressed voxel layers, one tile at a time, with Recast.
 * BuildNavMeshData checks the settings and the geometry, measures the bounds, sorts the triangles
 * into per-tile jobs and lets several threads run BuildTile on them. The geometry and settings are
 * only read while the threads run, and a job writes to its own result slot, so no lock is needed.
 * The layers are then joined in tile order and checked against what the runtime can hold.
 * HashNavInput condenses the same input into one number by which a stored result can be matched to
 * it.
 */
#include "engine/nav/NavMeshBuilder.h"

#include "engine/core/Log.h"
#include "engine/nav/detail/NavWorld.h"

#include <Recast.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

namespace engine {

namespace {

// Bump when the layout of the built data or the build itself changes, so old caches are rebuilt.
constexpr uint64_t kFormatVersion = 5;
// Beyond this many tiles the input is almost certainly a stray vertex far away, not a town.
constexpr long long kMaxTiles = 1 << 18;

bool Finite(float v) { return std::isfinite(v); }

// Keeps Recast's complaints for the error message instead of dropping them.
class BuildContext : public rcContext {
public:
    // With logging switched off, rcContext drops messages before they reach doLog.
    BuildContext() : rcContext(true) {}
    std::string errors;

protected:
    // Recast calls this with the formatted text. Warnings and progress notes are dropped, and
    // several errors are joined with "; ".
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<size_t>(len));
    }
};

// FNV-1a, one byte at a time, so the order of the calls matters. Value hashes the raw bytes of an
// object: a type with padding would bring in stray bytes, and 0.0 and -0.0 give different results.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, size_t n) {
        auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
};

// The work for one tile. The triangles are indices into NavGeometry::areas, and a triangle near a
// seam is listed in the jobs on both sides of it.
struct TileJob {
    int x = 0, z = 0;
    std::vector<int> triangles; // walkable first, so a blocker's top is not taken for floor
};

struct RecastConfig {
    rcConfig cfg{};
};

// Converts metres to whole cells, rounding against the agent: height and radius go up so it never
// gets too little room, climb goes down so it never gets too high a step. The defaults give a
// height of 2.0 / 0.2 = 10 cells, a climb of 0.4 / 0.2 = 2 and a radius of 0.5 / 0.25 = 2.
RecastConfig MakeConfig(const NavBuildSettings& s) {
    RecastConfig r;
    r.cfg.cs = s.cellSize;
    r.cfg.ch = s.cellHeight;
    r.cfg.walkableSlopeAngle = s.maxSlope;
    r.cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    r.cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    r.cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    r.cfg.tileSize = s.tileSize;
    // The border lets erosion and the filters see the geometry beyond the tile's edge; without it,
    // an edge would look like a wall or a drop and neighbouring tiles would not join. With a
    // radius of 2 cells the border is 5, so a 64 cell tile is rasterised as 74 cells.
    r.cfg.borderSize = r.cfg.walkableRadius + 3;
    r.cfg.width = r.cfg.tileSize + r.cfg.borderSize * 2;
    r.cfg.height = r.cfg.width;
    return r;
}

// Rasterises one tile (with its border) and splits it into height layers.
bool BuildTile(const NavGeometry& g, const RecastConfig& rc, const float* bmin, const float* bmax,
               TileJob& job, std::vector<std::vector<uint8_t>>& out, std::string& error) {
    // One context per tile, so that errors from tiles on other threads do not mix.
    BuildContext ctx;
    const rcConfig& cfg = rc.cfg;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    // The tile's own square first, widened by the border below. With 16 m tiles and a 1.25 m
    // border, tile 1 covers 14.75 to 33.25 m from the origin, which is the 74 cells of 0.25 m in
    // cfg.width. In height a tile covers the whole scene.
    float tmin[3] = {bmin[0] + static_cast<float>(job.x) * tileWorld, bmin[1],
                     bmin[2] + static_cast<float>(job.z) * tileWorld};
    float tmax[3] = {tmin[0] + tileWorld, bmax[1], tmin[2] + tileWorld};
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    tmin[0] -= border;
    tmin[2] -= border;
    tmax[0] += border;
    tmax[2] += border;

    std::unique_ptr<rcHeightfield, decltype(&rcFreeHeightField)> solid(rcAllocHeightfield(),
                                                                       rcFreeHeightField);
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, tmin, tmax, cfg.cs, cfg.ch)) {
        error = "could not allocate a tile's height field";
        return false;
    }

    // The y of a unit normal is the cosine of the slope. For a limit of 45 degrees this is about
    // 0.707: a 30 degree ramp (0.866) passes, a 60 degree one (0.5) does not.
    const float minUp = std::cos(cfg.walkableSlopeAngle * Mathf::Deg2Rad);
    for (int t : job.triangles) {
        const Vector3& a = g.vertices[static_cast<size_t>(g.indices[static_cast<size_t>(t) * 3])];
        const Vector3& b = g.vertices[static_cast<size_t>(g.indices[static_cast<size_t>(t) * 3 + 1])];
        const Vector3& c = g.vertices[static_cast<size_t>(g.indices[static_cast<size_t>(t) * 3 + 2])];
        uint8_t area = RC_NULL_AREA;
        if (g.areas[static_cast<size_t>(t)] != NavGeometry::NotWalkable) {
            // The winding decides which way the normal points. An underside has a negative y and
            // keeps RC_NULL_AREA, even when its triangle is marked walkable.
            Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
            if (n.y > minUp)
                area = static_cast<uint8_t>(detail::RecastAreaOf(g.areas[static_cast<size_t>(t)]));
        }
        // Triangles with RC_NULL_AREA are rasterised too, since they must still fill space and
        // block. The climb is the height difference within which a walkable surface wins when two
        // spans merge.
        if (!rcRasterizeTriangle(&ctx, &a.x, &b.x, &c.x, area, *solid, cfg.walkableClimb)) {
            error = "could not rasterise the geometry: " + ctx.errors;
            return false;
        }
    }

    // The order matters. The first filter makes low obstacles such as kerbs walkable again; the
    // next two take away ledges and places without headroom, and must have the last word.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, decltype(&rcFreeCompactHeightfield)> chf(
        rcAllocCompactHeightfield(), rcFreeCompactHeightfield);
    // From here on the field describes the open space above the floors instead of the solid
    // matter.
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        error = "could not build a compact height field: " + ctx.errors;
        return false;
    }
    // The solid field is no longer needed; freeing it now lowers the peak memory while several
    // tiles are built at once.
    solid.reset();
    // After this the agent can be treated as a point, because its centre may stand wherever the
    // area is still walkable. It has to come before the split, since the layers copy the areas.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        error = "could not shrink the walkable area by the agent radius: " + ctx.errors;
        return false;
    }

    std::unique_ptr<rcHeightfieldLayerSet, decltype(&rcFreeHeightfieldLayerSet)> lset(
        rcAllocHeightfieldLayerSet(), rcFreeHeightfieldLayerSet);
    // A layer holds one height per cell, so floors above each other, such as a bridge and the road
    // below, go into separate layers. The border is cut off here. A tile with nothing walkable
    // gives no layers and still succeeds.
    if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset)) {
        error = "could not split a tile into layers: " + ctx.errors;
        return false;
    }

    for (int i = 0; i < lset->nlayers; ++i) {
        std::vector<uint8_t> data;
        if (!detail::CompressLayer(lset->layers[i], job.x, job.z, i, data)) {
            error = "could not store a tile layer";
            return false;
        }
        out.push_back(std::move(data));
    }
    return true;
}

} // namespace

// Reports the first problem found. Single fields come first, because the checks on combinations
// below divide by cellSize and cellHeight and rely on both being at least 0.01.
std::string NavBuildSettings::Problem() const {
    struct Check {
        const char* field;
        float value;
        bool ok;
        const char* rule;
    };
    // Finite is needed besides the lower bounds, which infinity would pass.
    const Check checks[] = {
        {"agentRadius", agentRadius, Finite(agentRadius) && agentRadius >= 0, "must be 0 or more"},
        {"agentHeight", agentHeight, Finite(agentHeight) && agentHeight > 0, "must be above 0"},
        {"maxClimb", maxClimb, Finite(maxClimb) && maxClimb >= 0, "must be 0 or more"},
        {"maxSlope", maxSlope, Finite(maxSlope) && maxSlope >= 0 && maxSlope < 90,
         "must be from 0 up to 90 degrees"},
        {"cellSize", cellSize, Finite(cellSize) && cellSize >= 0.01f, "must be at least 0.01"},
        {"cellHeight", cellHeight, Finite(cellHeight) && cellHeight >= 0.01f, "must be at least 0.01"},
        {"tileSize", static_cast<float>(tileSize), tileSize >= 16 && tileSize <= 128,
         "must be from 16 to 128"},
    };
    for (const Check& c : checks)
        if (!c.ok) return Log::Join(c.field, " ", c.rule, " (got ", c.value, ")");
    // Recast needs a walkable height of at least 3 cells.
    if (agentHeight / cellHeight < 3.0f)
        return Log::Join("agentHeight (", agentHeight, ") must be at least 3 times cellHeight (", cellHeight,
                         ")");
    // The same sum as cfg.width in MakeConfig; keep the two in step. The defaults give 64 + 2 * (2
    // + 3) = 74, and a tileSize of 128 leaves room for a radius of at most 60 cells.
    int radiusCells = static_cast<int>(std::ceil(agentRadius / cellSize));
    if (tileSize + 2 * (radiusCells + 3) > 255)
        return Log::Join("agentRadius (", agentRadius, ") is too many cells of cellSize (", cellSize,
                         ") for tileSize ", tileSize, "; raise cellSize or lower tileSize");
    // Recast's compact spans keep their clearance in a single byte.
    if (agentHeight / cellHeight > 255.0f || maxClimb / cellHeight > 255.0f)
        return Log::Join("agentHeight and maxClimb must be under 255 times cellHeight (", cellHeight, ")");
    return {};
}

// Vertices are not shared: the third triangle added to empty geometry gets indices 6, 7 and 8. The
// three arrays must grow together, as BuildNavMeshData refuses geometry without exactly three
// indices per area.
void NavGeometry::AddTriangle(Vector3 a, Vector3 b, Vector3 c, uint8_t area) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
    areas.push_back(area);
}

// Adds twelve triangles, two for each face, all with the same area. The corners are transformed
// one by one, so rotation and uneven scale are kept.
void NavGeometry::AddBox(const Matrix4x4& toWorld, Vector3 center, Vector3 size, uint8_t area) {
    Vector3 h = size * 0.5f;
    Vector3 corner[8];
    // The bits of i choose the side: 1 for x, 2 for y, 4 for z. Corner 5 is therefore +x, -y, +z,
    // and the face table below relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        Vector3 local{center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y),
                      center.z + ((i & 4) ? h.z : -h.z)};
        corner[i] = toWorld.MultiplyPoint(local);
    }
    Vector3 mid = toWorld.MultiplyPoint(center);
    // Faces as corner quads; each triangle is turned to face outwards whatever the transform does
    // (a mirroring scale flips winding), since only upward faces can become floor.
    static constexpr int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                        {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) {
        Vector3 fc = (corner[f[0]] + corner[f[1]] + corner[f[2]] + corner[f[3]]) * 0.25f;
        Vector3 outward = fc - mid;
        // Splits the quad into a fan from its first corner: corners 0, 1, 2 and then 0, 2, 3.
        for (int t = 0; t < 2; ++t) {
            Vector3 a = corner[f[0]], b = corner[f[1 + t]], c = corner[f[2 + t]];
            // A normal pointing back towards the box's centre means the winding is inside out;
            // swapping two corners turns it round.
            if (Vector3::Dot(Vector3::Cross(b - a, c - a), outward) < 0) std::swap(b, c);
            AddTriangle(a, b, c, area);
        }
    }
}

// The same triangles in another order give another value. Lengths go in before the contents, so
// that bytes at the end of one array cannot pass for the start of the next.
uint64_t HashNavInput(const NavGeometry& g, const NavBuildSettings& s) {
    Fnv f;
    f.Value(kFormatVersion);
    for (float v : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight})
        f.Value(v);
    f.Value(s.tileSize);
    f.Value(g.vertices.size());
    f.Bytes(g.vertices.data(), g.vertices.size() * sizeof(Vector3));
    f.Value(g.indices.size());
    f.Bytes(g.indices.data(), g.indices.size() * sizeof(int));
    f.Bytes(g.areas.data(), g.areas.size());
    return f.h;
}

// The result is only valid when this returns true: the last two checks run after `out` has been
// filled, so a failure there leaves it overwritten.
bool BuildNavMeshData(const NavGeometry& g, const NavBuildSettings& s, NavMeshData& out, std::string& error) {
    if (std::string problem = s.Problem(); !problem.empty()) {
        error = problem;
        return false;
    }
    // The loops below read indices[t * 3 + k] for every area, which this makes valid.
    if (g.indices.size() != g.areas.size() * 3) {
        error = "geometry has " + std::to_string(g.indices.size()) + " indices for " +
                std::to_string(g.areas.size()) + " triangles";
        return false;
    }
    bool anyWalkable = false;
    // Only vertices that a triangle uses are checked and counted, so an unused one cannot stretch
    // the bounds.
    float bmin[3] = {INFINITY, INFINITY, INFINITY}, bmax[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (size_t t = 0; t < g.areas.size(); ++t) {
        for (int k = 0; k < 3; ++k) {
            int i = g.indices[t * 3 + static_cast<size_t>(k)];
            if (i < 0 || static_cast<size_t>(i) >= g.vertices.size()) {
                error = "triangle " + std::to_string(t) + " points at vertex " + std::to_string(i) + " of " +
                        std::to_string(g.vertices.size());
                return false;
            }
            const Vector3& v = g.vertices[static_cast<size_t>(i)];
            if (!Finite(v.x) || !Finite(v.y) || !Finite(v.z)) {
                error = "triangle " + std::to_string(t) + " has a vertex that is not a finite number";
                return false;
            }
            for (int a = 0; a < 3; ++a) {
                bmin[a] = std::min(bmin[a], v[a]);
                bmax[a] = std::max(bmax[a], v[a]);
            }
        }
        anyWalkable |= g.areas[t] != NavGeometry::NotWalkable;
    }
    if (!anyWalkable) {
        error = "nothing in the scene is marked walkable";
        return false;
    }

    RecastConfig rc = MakeConfig(s);
    // A little headroom above the highest surface so agents standing on it have a span.
    bmax[1] += s.agentHeight;
    const float tileWorld = static_cast<float>(s.tileSize) * s.cellSize;
    // Counted in doubles before any conversion: far-flung or infinite coordinates make counts no
    // integer holds.
    double spanX = std::ceil((static_cast<double>(bmax[0]) - bmin[0]) / tileWorld);
    double spanZ = std::ceil((static_cast<double>(bmax[2]) - bmin[2]) / tileWorld);
    // Geometry without any width along an axis, such as a straight wall, still needs one tile
    // there.
    spanX = std::max(spanX, 1.0);
    spanZ = std::max(spanZ, 1.0);
    // Written as a negated <= so that a NaN is refused too. The limit of 262144 tiles is a square
    // of 512 by 512, about 8 km a side with 16 m tiles.
    if (!(spanX * spanZ <= static_cast<double>(kMaxTiles))) {
        error = Log::Join("the geometry spans ", bmax[0] - bmin[0], " by ", bmax[2] - bmin[2],
                          " m, which is ", spanX * spanZ, " tiles; at most ", kMaxTiles,
                          " are allowed (raise cellSize or tileSize)");
        return false;
    }
    long long tilesX = static_cast<long long>(spanX);
    long long tilesZ = static_cast<long long>(spanZ);

    // Bin triangles into the tiles their bounds (plus the tile border) touch.
    std::vector<TileJob> jobs(static_cast<size_t>(tilesX * tilesZ));
    for (long long z = 0; z < tilesZ; ++z)
        for (long long x = 0; x < tilesX; ++x) {
            jobs[static_cast<size_t>(z * tilesX + x)].x = static_cast<int>(x);
            jobs[static_cast<size_t>(z * tilesX + x)].z = static_cast<int>(z);
        }
    const float border = static_cast<float>(rc.cfg.borderSize) * s.cellSize;
    // Two passes over the same triangles, walkable ones first, give each job the order that
    // TileJob asks for.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t t = 0; t < g.areas.size(); ++t) {
            bool walkable = g.areas[t] != NavGeometry::NotWalkable;
            if (walkable != (pass == 0)) continue;
            float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
            for (int k = 0; k < 3; ++k) {
                const Vector3& v = g.vertices[static_cast<size_t>(g.indices[t * 3 + static_cast<size_t>(k)])];
                lo[0] = std::min(lo[0], v.x);
                hi[0] = std::max(hi[0], v.x);
                lo[1] = std::min(lo[1], v.z);
                hi[1] = std::max(hi[1], v.z);
            }
            // Clamped because the border reaches past the bounds, and because a point on the far
            // edge lands one tile too far: 48 m in a world of three 16 m tiles gives 3, which
            // becomes 2.
            auto cell = [&](float v, float origin, long long count) {
                return std::clamp(static_cast<long long>(std::floor((v - origin) / tileWorld)), 0ll,
                                  count - 1);
            };
            // With a 1.25 m border, a triangle from 14.8 to 15.5 m lies inside tile 0 but reaches
            // 16.75 m, so tile 1 gets it as well.
            long long x0 = cell(lo[0] - border, bmin[0], tilesX), x1 = cell(hi[0] + border, bmin[0], tilesX);
            long long z0 = cell(lo[1] - border, bmin[2], tilesZ), z1 = cell(hi[1] + border, bmin[2], tilesZ);
            for (long long z = z0; z <= z1; ++z)
                for (long long x = x0; x <= x1; ++x)
                    jobs[static_cast<size_t>(z * tilesX + x)].triangles.push_back(static_cast<int>(t));
        }

    // Tiles are independent: build them on a few threads, then gather in tile order so the output
    // does not depend on scheduling.
    std::vector<std::vector<std::vector<uint8_t>>> results(jobs.size());
    // Sized before the threads start, so the slots do not move while they are being written.
    std::vector<std::string> errors(jobs.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        // The atomic counter hands each index to one thread only. After a failure no new tile is
        // started, but those already running are finished.
        for (size_t i = next++; i < jobs.size() && !failed; i = next++) {
            if (jobs[i].triangles.empty()) continue;
            if (!BuildTile(g, rc, bmin, bmax, jobs[i], results[i], errors[i])) failed = true;
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, hence the lower limit of 1.
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    threads = static_cast<unsigned>(std::min<size_t>(threads, jobs.size()));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does its share in the work() call below.
    for (unsigned i = 1; i < threads; ++i)
        pool.emplace_back(work);
    work();
    // The results may be read only after this, and the threads use local variables by reference,
    // so they must end before any return.
    for (auto& t : pool)
        t.join();
    for (const std::string& e : errors)
        if (!e.empty()) {
            error = e;
            return false;
        }

    // The origin is the lowest corner of the geometry without the border, the point from which
    // tile coordinates are counted.
    out = {};
    out.origin = {bmin[0], bmin[1], bmin[2]};
    out.cellSize = s.cellSize;
    out.cellHeight = s.cellHeight;
    out.tileSize = s.tileSize;
    out.tilesX = static_cast<int>(tilesX);
    out.tilesZ = static_cast<int>(tilesZ);
    out.agentRadius = s.agentRadius;
    out.agentHeight = s.agentHeight;
    out.maxClimb = s.maxClimb;
    for (auto& tile : results)
        for (auto& layer : tile)
            out.layers.push_back(std::move(layer));
    // Erosion can remove everything: a floor 0.8 m wide vanishes with a radius of 0.5 m.
    if (out.layers.empty()) {
        error = "no walkable surface is left once the agent's size is taken into account";
        return false;
    }
    if (std::string why = detail::NavWorld::CheckCapacity(out); !why.empty()) {
        error = why;
        return false;
    }
    return true;
}

} // namespace engine
