/*
 * Holds the triangle mesh and keeps its index list usable: both ways in, loaded fields through
 * Awake and code through SetTriangles, pass Validate before Shape hands the arrays to the physics
 * side. Changes made by code end in ShapeChanged.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"

namespace engine {

CONVOY_REGISTER(MeshCollider)

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
    t.Field("vertices", &MeshCollider::vertices_);
    t.Field("triangles", &MeshCollider::triangles_);
    t.Field("convex", &MeshCollider::convex_);
}

// Reflection writes the fields directly, so loaded data gets its first check here.
void MeshCollider::Awake() { Validate(); }

void MeshCollider::SetTriangles(std::vector<Vector3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    Validate();
    ShapeChanged();
}

void MeshCollider::SetConvex(bool value) {
    convex_ = value;
    ShapeChanged();
}

void MeshCollider::Validate() {
    if (triangles_.size() % 3 != 0) {
        Log::Error("MeshCollider on '", gameObject().Path(), "': ", triangles_.size(),
                   " triangle indices is not a multiple of 3; the last ones are dropped");
        // Integer division rounds down to whole triangles: 7 indices give 7 / 3 * 3 = 6.
        triangles_.resize(triangles_.size() / 3 * 3);
    }
    const int n = static_cast<int>(vertices_.size());
    std::vector<int> kept;
    kept.reserve(triangles_.size());
    int dropped = 0;
    for (size_t i = 0; i < triangles_.size(); i += 3) {
        int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        // One bad index drops its whole triangle, so the later ones stay aligned in threes.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            ++dropped;
            continue;
        }
        kept.insert(kept.end(), {a, b, c});
    }
    if (dropped > 0) {
        Log::Error("MeshCollider on '", gameObject().Path(), "': ", dropped,
                   " triangle(s) name vertices outside 0-", n - 1, "; dropped");
        triangles_ = std::move(kept);
    }
}

// The shape points at this collider's own vectors, so it must not outlive them.
ColliderShape MeshCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    s.convex = convex_;
    s.vertices = &vertices_;
    s.triangles = &triangles_;
    return s;
}

} // namespace engine
