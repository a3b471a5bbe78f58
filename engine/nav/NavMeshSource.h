#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

struct NavGeometry;

// Marks a static object's geometry as input to the scene's nav mesh: floor where `walkable` (and
// flat enough), a blocker otherwise. The geometry is the box and the triangles given here (in the
// object's own space), plus the object's box and mesh colliders when `useColliders` is on.
class NavMeshSource : public Component {
    CONVOY_COMPONENT(NavMeshSource, Component)
public:
    bool walkable = true;
    int area = 0; // 0..15; an agent's area mask picks which areas it may cross
    // A box of `size` around `center`; no box while any side of `size` is 0.
    Vector3 center;
    Vector3 size;
    std::vector<Vector3> vertices;
    std::vector<int> triangles; // three indices into `vertices` per triangle
    bool useColliders = true;

    // Adds this object's geometry in world space. Bad content (an index out of range, an area out of
    // 0..15) is reported with the object's path and skipped.
    void AppendGeometry(NavGeometry& out) const;

    static void Reflect(TypeBuilder<NavMeshSource>& t);
    void OnEnable() override;
    void OnDisable() override;
};

// Adds the object's enabled BoxCollider and MeshCollider shapes (not triggers) in world space;
// returns how many colliders it used.
int AppendColliderGeometry(const GameObject& object, uint8_t area, NavGeometry& out);

} // namespace engine
