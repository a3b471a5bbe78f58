#pragma once

#include "engine/physics/Collider.h"

#include <vector>

namespace engine {

// Triangles in the object's own space. A concave mesh is for static geometry; on a moving body the
// mesh's convex hull is used instead (with a warning unless `convex` is set).
class MeshCollider : public Collider {
    CONVOY_COMPONENT(MeshCollider, Collider)
public:
    const std::vector<Vector3>& vertices() const { return vertices_; }
    // Three vertex indices per triangle.
    const std::vector<int>& triangles() const { return triangles_; }
    // Indices out of range and a count that is not a multiple of three are reported and the bad
    // triangles dropped.
    void SetTriangles(std::vector<Vector3> vertices, std::vector<int> triangles);
    bool convex() const { return convex_; }
    void SetConvex(bool value);
    ColliderShape Shape() const override;

    static void Reflect(TypeBuilder<MeshCollider>& t);
    void Awake() override;

private:
    void Validate();

    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    bool convex_ = false;
};

} // namespace engine
