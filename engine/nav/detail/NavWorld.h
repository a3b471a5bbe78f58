#pragma once

// Detour's runtime objects behind the navigation area. Only the nav library's own sources include
// this header (Detour's include folder is private to that library).

#include "engine/core/Math.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct rcHeightfieldLayer;

namespace engine {

struct NavMeshData;

namespace detail {

// Our areas 0..15 are Recast areas 1..16 (0 is Recast's "nothing"); a polygon's flags hold the bit
// of its area so that an area mask is a query filter.
inline int RecastAreaOf(int area) { return area + 1; }
inline unsigned short FlagsOfRecastArea(unsigned char recastArea) {
    return recastArea >= 1 && recastArea <= 16 ? static_cast<unsigned short>(1u << (recastArea - 1)) : 0;
}
inline unsigned short IncludeFlags(int areaMask) { return static_cast<unsigned short>(areaMask & 0xffff); }

// Packs one Recast height layer as tile-cache data.
bool CompressLayer(const rcHeightfieldLayer& layer, int tx, int tz, int index, std::vector<uint8_t>& out);

inline const float* V(const Vector3& v) { return &v.x; }
inline Vector3 ToVector(const float* p) { return {p[0], p[1], p[2]}; }

// The nav mesh, the tile cache that carves obstacles into it, a query object and the crowd.
class NavWorld {
public:
    // Why `data` cannot be loaded (too many tiles for the poly ids), or empty when it can.
    static std::string CheckCapacity(const NavMeshData& data);
    static std::unique_ptr<NavWorld> Create(const NavMeshData& data, std::string& error);
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    dtNavMesh& mesh() { return *mesh_; }
    const dtNavMesh& mesh() const { return *mesh_; }
    dtNavMeshQuery& query() const { return *query_; }
    float agentRadius() const { return agentRadius_; }
    float agentHeight() const { return agentHeight_; }
    int tileCount() const;
    int polygonCount() const;

    // Nearest polygon to `pos` within `halfExtents`; 0 when none.
    dtPolyRef Nearest(Vector3 pos, Vector3 halfExtents, const dtQueryFilter& filter, Vector3& nearest) const;
    static dtQueryFilter Filter(int areaMask);

    // Carved obstacles. Add returns 0 when the request queue is full for now (try again later).
    dtObstacleRef AddCylinder(Vector3 bottomCenter, float radius, float height);
    dtObstacleRef AddBox(Vector3 center, Vector3 halfExtents, float yRadians);
    void Remove(dtObstacleRef ref);
    // Rebuilds the tiles that obstacle changes touched.
    void UpdateCarving();

    // The crowd, made on first use. `Fits` says whether one more agent of that radius fits the
    // current crowd; Recreate drops every crowd agent (the caller re-adds them).
    dtCrowd* crowd() { return crowd_; }
    bool Fits(int agents, float radius) const;
    void RecreateCrowd(int agents, float radius);
    int crowdCapacity() const { return crowdCapacity_; }
    // The crowd's filter slot for an area mask.
    int FilterSlot(int areaMask);

private:
    NavWorld();
    struct Parts;
    std::unique_ptr<Parts> parts_;
    dtNavMesh* mesh_ = nullptr;
    dtTileCache* tileCache_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    float agentRadius_ = 0, agentHeight_ = 0;
    int crowdCapacity_ = 0;
    float crowdRadius_ = 0;
    std::vector<int> filterMasks_;
};

} // namespace detail
} // namespace engine
