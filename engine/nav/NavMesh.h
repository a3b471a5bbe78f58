#pragma once

#include "engine/core/Math.h"
#include "engine/nav/NavDebugLines.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// The nearest point on the walkable mesh found by a query.
struct NavMeshHit {
    Vector3 position;
    Vector3 normal = Vector3::Up();
    float distance = INFINITY;
    int mask = 0; // the area bit of the polygon hit
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

// A path as the corners an agent walks through, from the start to the end.
class NavMeshPath {
public:
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
    float Length() const;
};

// What the last build of the scene's nav mesh did.
struct NavMeshBuildInfo {
    bool built = false;     // a mesh is there
    bool fromCache = false; // read from the cache instead of voxelised
    bool shipped = false;   // the cache read was the one shipped with the content
    uint64_t inputHash = 0;
    int triangleCount = 0; // input triangles
    int tileCount = 0;
    int polygonCount = 0;
    double seconds = 0;
    std::filesystem::path cacheFile;
    std::string error; // why no mesh, when built is false
};

// The current scene's walkable mesh: queries for game code and the build controls. The mesh is
// built from the scene's NavMeshSource objects with its NavMeshSettings the first time anything
// needs it after they changed; a cache beside the scene's name skips the build when nothing did.
class NavMesh {
public:
    static constexpr int AllAreas = -1;

    // The nearest point on the mesh within `maxDistance` of `sourcePosition`.
    static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance,
                               int areaMask = AllAreas);
    // A path over the mesh. True when a complete or partial path was found; `path.status` tells which.
    static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask,
                              NavMeshPath& path);

    // Builds now when the sources or settings changed since the last build; true when a mesh exists.
    static bool Bake();
    // Forces the next use to look at the sources again (after moving a static object, say).
    static void MarkDirty();
    static NavMeshBuildInfo LastBuild();

    // Where built meshes are cached; an empty path turns the cache off. By default the build folder's
    // navcache (CONVOY_NAV_CACHE overrides it); a shipped game points it into its data folder.
    static void SetCacheDirectory(const std::filesystem::path& directory);
    static std::filesystem::path CacheDirectory();
    static std::filesystem::path DefaultCacheDirectory();
    // Meshes built with the content (read only; see `convoy bake-navmesh`): a scene whose input
    // still matches takes its mesh from there and keeps no copy in the cache directory.
    static void SetShippedDirectory(const std::filesystem::path& directory);

    // The mesh's triangles and the agents' current paths as lines, for a debug overlay.
    static NavDebugLines DebugLines(bool mesh = true, bool paths = true);
};

} // namespace engine
