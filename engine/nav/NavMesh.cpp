/*
 * Answers position and path queries against the current scene's nav mesh and passes build and
 * cache controls on to NavSystem. Queries first ask NavSystem for a ready world, fail when there
 * is none, then snap the given points to polygons and let Detour do the search. Results go into
 * the caller's hit or path object, which is reset first so that a failed call leaves no old answer
 * behind. Debug lines are read from whatever world already exists.
 */
#include "engine/nav/NavMesh.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/detail/NavWorld.h"

#include <DetourCommon.h>
#include <cstdlib>

namespace engine {

namespace {

// A route through more polygons than this is cut off at the far end, and CalculatePath then
// reports it as partial.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 1024;

} // namespace

// Starting at 1 makes a path with no corner or a single one measure 0.
float NavMeshPath::Length() const {
    float sum = 0;
    for (size_t i = 1; i < corners.size(); ++i)
        sum += Vector3::Distance(corners[i - 1], corners[i]);
    return sum;
}

// On failure the hit holds the source position with `hit` false and an infinite distance.
bool NavMesh::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = {};
    hit.position = sourcePosition;
    // Written as a negated comparison so that NaN is rejected along with negative distances.
    if (!(maxDistance >= 0)) return false;
    detail::NavWorld* w = NavSystem::Get().ReadyWorld();
    if (!w) return false;
    Vector3 nearest;
    dtPolyRef ref = w->Nearest(sourcePosition, {maxDistance, maxDistance, maxDistance},
                               detail::NavWorld::Filter(areaMask), nearest);
    if (!ref) return false;
    float distance = Vector3::Distance(sourcePosition, nearest);
    // The search volume is a box, so its corners reach past the radius: with maxDistance 1, a
    // point offset by 0.9 on both x and z is about 1.27 away and is refused here.
    if (distance > maxDistance) return false;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusSucceed(w->mesh().getTileAndPolyByRef(ref, &tile, &poly))) hit.mask = poly->flags;
    hit.position = nearest;
    hit.distance = distance;
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path) {
    path.ClearCorners();
    detail::NavWorld* w = NavSystem::Get().ReadyWorld();
    if (!w) return false;
    dtQueryFilter filter = detail::NavWorld::Filter(areaMask);
    const Vector3 extents{2.0f, 4.0f, 2.0f};
    Vector3 start, end;
    dtPolyRef startRef = w->Nearest(sourcePosition, extents, filter, start);
    dtPolyRef endRef = w->Nearest(targetPosition, extents, filter, end);
    if (!startRef || !endRef) return false;
    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    if (dtStatusFailed(w->query().findPath(startRef, endRef, detail::V(start), detail::V(end), &filter, polys,
                                           &count, kMaxPathPolys)) ||
        count == 0)
        return false;
    // Detour still succeeds when the target can't be reached and returns the route to the polygon
    // nearest it, so the last polygon has to be compared with the wanted one.
    bool partial = polys[count - 1] != endRef;
    float goal[3];
    dtVcopy(goal, detail::V(end));
    // The straight path must end on the last polygon of the route, so a partial path aims for the
    // point there that is closest to the target.
    if (partial) w->query().closestPointOnPoly(polys[count - 1], detail::V(end), goal, nullptr);
    float points[kMaxCorners * 3];
    int corners = 0;
    w->query().findStraightPath(detail::V(start), goal, polys, count, points, nullptr, nullptr, &corners,
                                kMaxCorners);
    for (int i = 0; i < corners; ++i)
        path.corners.push_back(detail::ToVector(points + i * 3));
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

bool NavMesh::Bake() { return NavSystem::Get().Bake(); }

void NavMesh::MarkDirty() { NavSystem::Get().MarkDirty(); }

NavMeshBuildInfo NavMesh::LastBuild() {
    NavSystem* s = NavSystem::Find();
    return s ? s->buildInfo() : NavMeshBuildInfo{};
}

void NavMesh::SetCacheDirectory(const std::filesystem::path& directory) {
    NavSystem::Get().SetCacheDirectory(directory);
}

std::filesystem::path NavMesh::CacheDirectory() { return NavSystem::Get().cacheDirectory(); }

void NavMesh::SetShippedDirectory(const std::filesystem::path& directory) {
    NavSystem::Get().SetShippedDirectory(directory);
}

std::filesystem::path NavMesh::DefaultCacheDirectory() {
    // The environment variable counts only when it is set and not empty; otherwise the directory
    // compiled into the build is used.
    if (const char* dir = std::getenv("CONVOY_NAV_CACHE"); dir && *dir) return dir;
    return CONVOY_NAV_CACHE_DIR;
}

NavDebugLines NavMesh::DebugLines(bool mesh, bool paths) {
    NavDebugLines out;
    NavSystem* system = NavSystem::Find();
    if (!system || !system->world()) return out;
    if (mesh) {
        const dtNavMesh& nav = system->world()->mesh();
        for (int i = 0; i < nav.getMaxTiles(); ++i) {
            const dtMeshTile* tile = nav.getTile(i);
            // Detour keeps a fixed array of tile slots, and a slot without a header holds no tile.
            if (!tile || !tile->header) continue;
            for (int p = 0; p < tile->header->polyCount; ++p) {
                const dtPoly& poly = tile->polys[p];
                if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
                const dtPolyDetail& pd = tile->detailMeshes[p];
                for (int t = 0; t < pd.triCount; ++t) {
                    // Each detail triangle takes four bytes: three vertex indices, then edge
                    // flags.
                    const unsigned char* tri = &tile->detailTris[(pd.triBase + static_cast<unsigned>(t)) * 4];
                    Vector3 v[3];
                    for (int k = 0; k < 3; ++k) {
                        // Low indices name the polygon's own corners and higher ones the extra
                        // detail vertices. With vertCount 4, index 5 is the detail vertex at
                        // vertBase + 1.
                        const float* f =
                            tri[k] < poly.vertCount
                                ? &tile->verts[poly.verts[tri[k]] * 3]
                                : &tile->detailVerts[(pd.vertBase + tri[k] - poly.vertCount) * 3];
                        v[k] = detail::ToVector(f);
                    }
                    for (int k = 0; k < 3; ++k)
                        out.mesh.push_back({v[k], v[(k + 1) % 3], NavDebugLines::MeshColor});
                }
            }
        }
    }
    if (paths) {
        std::vector<Vector3> corners;
        for (const NavMeshAgent* a : system->agents()) {
            a->GetPathCorners(corners);
            for (size_t i = 1; i < corners.size(); ++i)
                out.paths.push_back({corners[i - 1], corners[i], NavDebugLines::PathColor});
        }
    }
    return out;
}

} // namespace engine
