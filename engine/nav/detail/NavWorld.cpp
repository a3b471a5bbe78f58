/*
 * Wraps Detour's tile cache, nav mesh, query and crowd as one runtime world. The build side
 * compresses each height layer with CompressLayer; Create later hands those layers to the tile
 * cache, which unpacks them and turns them into nav mesh polygons. The layers are kept so that
 * tiles touched by an obstacle can be rebuilt while running: adding and removing obstacles queues
 * requests, and UpdateCarving carries them out. The crowd is made separately on demand and may be
 * replaced by a larger one.
 */
#include "engine/nav/detail/NavWorld.h"

#include "engine/core/Log.h"
#include "engine/nav/NavMeshBuilder.h"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <algorithm>
#include <cstring>

namespace engine::detail {

namespace {

// Once this many obstacles are held, the tile cache refuses more and the Add functions return 0.
constexpr int kMaxObstacles = 1024;
// The node pool of one search; a search that runs out of nodes ends with a partial result.
constexpr int kQueryNodes = 8192;
// Poly ids are 32 bits: tile bits + poly bits leave at least 10 bits of salt.
constexpr int kIdBits = 22;
// At least 512 polygons per tile, which leaves 13 bits for tiles and so caps a mesh at 8192
// layers.
constexpr int kMinPolyBits = 9;

// The smallest number of bits that can number `v` things: 5 gives 3, 8 gives 3, and 1 gives 0.
int Log2Ceil(int v) {
    int bits = 0;
    while ((1 << bits) < v)
        ++bits;
    return bits;
}

// Tile layers are long runs of equal bytes (flat floors, one area), so run-length coding shrinks
// them several times over, in memory and in the cache file. A control byte c below 128 starts c + 1
// literal bytes; from 128 up it repeats the next byte c - 126 times.
struct RunLengthCompressor final : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize + bufferSize / 128 + 2; }
    dtStatus compress(const unsigned char* in, const int size, unsigned char* out, const int maxSize,
                      int* outSize) override {
        int o = 0, i = 0;
        while (i < size) {
            int run = 1;
            // Stops at 129 because the control byte is run + 126, and 129 gives 255, the largest
            // byte. The shortest run, 2, gives 128.
            while (i + run < size && run < 129 && in[i + run] == in[i])
                ++run;
            if (run >= 2) {
                if (o + 2 > maxSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
                out[o++] = static_cast<unsigned char>(run + 126);
                out[o++] = in[i];
                i += run;
                continue;
            }
            int lit = 1;
            // Literals end just before the next pair of equal bytes, so that pair can start a run.
            // The input 7 7 7 7 3 5 becomes 130 7, then 1 3 5.
            while (i + lit < size && lit < 128 && !(i + lit + 1 < size && in[i + lit] == in[i + lit + 1]))
                ++lit;
            if (o + 1 + lit > maxSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
            out[o++] = static_cast<unsigned char>(lit - 1);
            std::memcpy(out + o, in + i, static_cast<size_t>(lit));
            o += lit;
            i += lit;
        }
        *outSize = o;
        return DT_SUCCESS;
    }
    // Also reads data that came from disk, so each length is checked against both the input left
    // and the room in the output before anything is copied.
    dtStatus decompress(const unsigned char* in, const int size, unsigned char* out, const int maxSize,
                        int* outSize) override {
        int o = 0, i = 0;
        while (i < size) {
            int c = in[i++];
            if (c < 128) {
                int lit = c + 1;
                if (i + lit > size || o + lit > maxSize) return DT_FAILURE | DT_INVALID_PARAM;
                std::memcpy(out + o, in + i, static_cast<size_t>(lit));
                i += lit;
                o += lit;
            } else {
                // A control byte of 130 writes the next byte 4 times, the reverse of the
                // compressor's run + 126.
                int run = c - 126;
                if (i >= size || o + run > maxSize) return DT_FAILURE | DT_INVALID_PARAM;
                std::memset(out + o, in[i++], static_cast<size_t>(run));
                o += run;
            }
        }
        *outSize = o;
        return DT_SUCCESS;
    }
};

// Detour calls this for each tile it builds, including rebuilds after carving, so polygons get
// their filter flags back every time.
struct AreaFlags final : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i)
            polyFlags[i] = FlagsOfRecastArea(polyAreas[i]);
    }
};

} // namespace

// The tile cache keeps plain pointers to these helpers, so they must stay at a fixed address and
// outlive it. Holding them on the heap and freeing the cache in the destructor body ensures both.
struct NavWorld::Parts {
    dtTileCacheAlloc alloc;
    RunLengthCompressor compressor;
    AreaFlags areaFlags;
};

// Returns false and leaves `out` untouched when Detour cannot build the layer. The header stores
// the grid sizes in single bytes, so a layer may be at most 255 cells wide or deep.
bool CompressLayer(const rcHeightfieldLayer& layer, int tx, int tz, int index, std::vector<uint8_t>& out) {
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.tx = tx;
    // Detour's tile y runs along world z.
    header.ty = tz;
    header.tlayer = index;
    dtVcopy(header.bmin, layer.bmin);
    dtVcopy(header.bmax, layer.bmax);
    // Rasterising rounds a surface's top up to the next cell; half a cell down centres the error.
    header.bmin[1] -= layer.ch * 0.5f;
    // Both bounds move together, so the layer keeps its height; with a cell height of 0.2 it sinks
    // by 0.1.
    header.bmax[1] -= layer.ch * 0.5f;
    header.width = static_cast<unsigned char>(layer.width);
    header.height = static_cast<unsigned char>(layer.height);
    header.minx = static_cast<unsigned char>(layer.minx);
    header.maxx = static_cast<unsigned char>(layer.maxx);
    header.miny = static_cast<unsigned char>(layer.miny);
    header.maxy = static_cast<unsigned char>(layer.maxy);
    header.hmin = static_cast<unsigned short>(layer.hmin);
    header.hmax = static_cast<unsigned short>(layer.hmax);
    RunLengthCompressor comp;
    unsigned char* data = nullptr;
    int size = 0;
    if (dtStatusFailed(
            dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas, layer.cons, &data, &size)))
        return false;
    out.assign(data, data + size);
    // Detour allocated the buffer with its own allocator, so it must also be freed by it, once the
    // bytes are copied.
    dtFree(data);
    return true;
}

NavWorld::NavWorld() : parts_(std::make_unique<Parts>()) {}

// Runs for worlds that Create abandoned half-way too; Detour's free functions ignore null. The nav
// mesh goes last because the crowd and the query refer to it.
NavWorld::~NavWorld() {
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
    dtFreeTileCache(tileCache_);
    dtFreeNavMesh(mesh_);
}

// Returns an empty string when the layers fit. Each extra bit for tiles takes one from the
// polygons: 8193 layers need 14 bits, which leaves 8 and is refused.
std::string NavWorld::CheckCapacity(const NavMeshData& data) {
    int tileBits = Log2Ceil(std::max<int>(1, static_cast<int>(data.layers.size())));
    if (kIdBits - tileBits < kMinPolyBits)
        return Log::Join("the walkable area needs ", data.layers.size(), " tile layers, more than the ",
                         1 << (kIdBits - kMinPolyBits), " a nav mesh can hold; raise cellSize or tileSize");
    return {};
}

// Returns null with `error` set on any failure; the unique_ptr then frees whatever was set up. No
// crowd is made here.
std::unique_ptr<NavWorld> NavWorld::Create(const NavMeshData& data, std::string& error) {
    if (std::string why = CheckCapacity(data); !why.empty()) {
        error = why;
        return nullptr;
    }
    std::unique_ptr<NavWorld> w(new NavWorld());
    w->agentRadius_ = data.agentRadius;
    w->agentHeight_ = data.agentHeight;
    int tileBits = Log2Ceil(std::max<int>(1, static_cast<int>(data.layers.size())));
    // 40 layers need 6 tile bits, so polygons get the capped 16; at 8192 layers only 9 are left.
    int polyBits = std::min(kIdBits - tileBits, 16);
    int maxTiles = 1 << tileBits;

    dtTileCacheParams tcp{};
    dtVcopy(tcp.orig, V(data.origin));
    tcp.cs = data.cellSize;
    tcp.ch = data.cellHeight;
    tcp.width = data.tileSize;
    tcp.height = data.tileSize;
    tcp.walkableHeight = data.agentHeight;
    tcp.walkableRadius = data.agentRadius;
    tcp.walkableClimb = data.maxClimb;
    tcp.maxSimplificationError = 1.3f;
    tcp.maxTiles = maxTiles;
    tcp.maxObstacles = kMaxObstacles;
    w->tileCache_ = dtAllocTileCache();
    if (!w->tileCache_ || dtStatusFailed(w->tileCache_->init(&tcp, &w->parts_->alloc, &w->parts_->compressor,
                                                             &w->parts_->areaFlags))) {
        error = "could not set up the tile cache";
        return nullptr;
    }

    dtNavMeshParams np{};
    dtVcopy(np.orig, V(data.origin));
    // Tile size in world units: 64 cells of 0.25 make 16. This size and the origin must match the
    // tile cache, or rebuilt tiles would land in the wrong place.
    np.tileWidth = static_cast<float>(data.tileSize) * data.cellSize;
    np.tileHeight = np.tileWidth;
    np.maxTiles = maxTiles;
    np.maxPolys = 1 << polyBits;
    w->mesh_ = dtAllocNavMesh();
    if (!w->mesh_ || dtStatusFailed(w->mesh_->init(&np))) {
        error = "could not set up the nav mesh";
        return nullptr;
    }

    for (size_t i = 0; i < data.layers.size(); ++i) {
        const auto& layer = data.layers[i];
        // Detour reads a header from the front of the layer, so shorter data must not reach it.
        if (layer.size() < sizeof(dtTileCacheLayerHeader)) {
            error = "tile layer " + std::to_string(i) + " is too short";
            return nullptr;
        }
        // The tile cache takes over this copy and releases it with dtFree, so it has to come from
        // dtAlloc and not from the vector.
        auto* copy = static_cast<unsigned char*>(dtAlloc(layer.size(), DT_ALLOC_PERM));
        std::memcpy(copy, layer.data(), layer.size());
        dtCompressedTileRef ref = 0;
        dtStatus st =
            w->tileCache_->addTile(copy, static_cast<int>(layer.size()), DT_COMPRESSEDTILE_FREE_DATA, &ref);
        if (dtStatusFailed(st)) {
            // A refused tile was not taken over, so the copy is still ours to free.
            dtFree(copy);
            error = "tile layer " + std::to_string(i) + " was refused (damaged or duplicated)";
            return nullptr;
        }
        if (dtStatusFailed(w->tileCache_->buildNavMeshTile(ref, w->mesh_))) {
            error = "tile layer " + std::to_string(i) + " could not be turned into polygons";
            return nullptr;
        }
    }

    w->query_ = dtAllocNavMeshQuery();
    if (!w->query_ || dtStatusFailed(w->query_->init(w->mesh_, kQueryNodes))) {
        error = "could not set up nav mesh queries";
        return nullptr;
    }
    return w;
}

// The mesh has a fixed number of slots, rounded up to a power of two; slots without a header hold
// no tile.
int NavWorld::tileCount() const {
    int n = 0;
    const dtNavMesh& m = *mesh_;
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header) ++n;
    return n;
}

int NavWorld::polygonCount() const {
    int n = 0;
    const dtNavMesh& m = *mesh_;
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header) n += t->header->polyCount;
    return n;
}

// Detour reports success with a zero reference when no polygon lies in the search box, so both
// cases are tested. `nearest` is written only when the result is non-zero.
dtPolyRef NavWorld::Nearest(Vector3 pos, Vector3 halfExtents, const dtQueryFilter& filter,
                            Vector3& nearest) const {
    dtPolyRef ref = 0;
    float p[3];
    if (dtStatusFailed(query_->findNearestPoly(V(pos), V(halfExtents), &filter, &ref, p)) || !ref) return 0;
    nearest = ToVector(p);
    return ref;
}

dtQueryFilter NavWorld::Filter(int areaMask) {
    dtQueryFilter f;
    f.setIncludeFlags(IncludeFlags(areaMask));
    f.setExcludeFlags(0);
    return f;
}

// Queues the hole; the mesh changes only in UpdateCarving. A result of 0 means it was refused, and
// the caller may try again later.
dtObstacleRef NavWorld::AddCylinder(Vector3 bottomCenter, float radius, float height) {
    dtObstacleRef ref = 0;
    if (dtStatusFailed(tileCache_->addObstacle(V(bottomCenter), radius, height, &ref))) return 0;
    return ref;
}

dtObstacleRef NavWorld::AddBox(Vector3 center, Vector3 halfExtents, float yRadians) {
    dtObstacleRef ref = 0;
    if (dtStatusFailed(tileCache_->addBoxObstacle(V(center), V(halfExtents), yRadians, &ref))) return 0;
    return ref;
}

void NavWorld::Remove(dtObstacleRef ref) {
    // 0 is the result of a refused add, so it can be passed here without effect.
    if (ref) tileCache_->removeObstacle(ref);
}

void NavWorld::UpdateCarving() {
    // One call rebuilds a bounded number of tiles; a few calls settle what a frame asked for.
    for (int i = 0; i < 16; ++i) {
        // Stops early once nothing is pending or an update fails. Work left after 16 rounds stays
        // queued for the next frame.
        bool upToDate = false;
        if (dtStatusFailed(tileCache_->update(0.0f, mesh_, &upToDate)) || upToDate) break;
    }
}

bool NavWorld::Fits(int agents, float radius) const {
    // False without a crowd, which is how the first member causes one to be made.
    return crowd_ && agents <= crowdCapacity_ && radius <= crowdRadius_;
}

// Invalidates every index into the old crowd, so the caller has to reset them, as
// NavSystem::ReserveCrowd does.
void NavWorld::RecreateCrowd(int agents, float radius) {
    dtFreeCrowd(crowd_);
    // Doubling keeps replacements rare: a crowd of 64 asked to hold 65 grows to 128. The radius
    // limit below never shrinks.
    crowdCapacity_ = std::max({64, agents, crowdCapacity_ * 2});
    crowdRadius_ = std::max({2.0f, radius, crowdRadius_});
    crowd_ = dtAllocCrowd();
    crowd_->init(crowdCapacity_, crowdRadius_, mesh_);

    // Avoidance qualities, from coarse to fine sampling of candidate velocities.
    static constexpr unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
    dtObstacleAvoidanceParams p;
    // Starts from Detour's own defaults, so that only the fields set below differ between the four
    // quality slots.
    std::memcpy(&p, crowd_->getObstacleAvoidanceParams(0), sizeof p);
    for (int i = 0; i < 4; ++i) {
        p.velBias = 0.5f;
        p.adaptiveDivs = divs[i];
        p.adaptiveRings = rings[i];
        p.adaptiveDepth = depth[i];
        crowd_->setObstacleAvoidanceParams(i, &p);
    }
    // A new crowd starts with default filters. Writing the masks back to the same slots keeps slot
    // numbers handed out earlier valid.
    for (size_t i = 0; i < filterMasks_.size(); ++i)
        *crowd_->getEditableFilter(static_cast<int>(i)) = Filter(filterMasks_[i]);
}

// Equal masks share a slot, and slots are never given back, so the number of different masks over
// the world's life is what counts.
int NavWorld::FilterSlot(int areaMask) {
    for (size_t i = 0; i < filterMasks_.size(); ++i)
        if (filterMasks_[i] == areaMask) return static_cast<int>(i);
    if (filterMasks_.size() >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        Log::Warning("nav: more than ", DT_CROWD_MAX_QUERY_FILTER_TYPE,
                     " different agent area masks; extra ones use the first mask");
        return 0;
    }
    filterMasks_.push_back(areaMask);
    int slot = static_cast<int>(filterMasks_.size()) - 1;
    // Without a crowd the mask is only remembered, and RecreateCrowd applies it.
    if (crowd_) *crowd_->getEditableFilter(slot) = Filter(areaMask);
    return slot;
}

} // namespace engine::detail
