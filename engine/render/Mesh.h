#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Material;
class ReadContext;
template <class A>
struct AssetLoader;

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    Color color = Color::White();
};

// A range of the index list drawn with one material.
struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// Triangles with normals, texture coordinates and vertex colours, split into submeshes (one per
// material). The front of a triangle is the side its vertices turn clockwise on, as seen by the
// camera: cross(b - a, c - a) points out of the surface.
class Mesh {
public:
    Mesh() = default;
    // A copy is another mesh to the backends: its own id, so it never shares the original's buffers
    // (and never resident: whoever copies it may edit it).
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    std::string path;
    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<SubMesh> submeshes; // empty: one submesh of every index
    // Materials a model file brought with it, one per submesh; renderers without materials use them.
    std::vector<std::shared_ptr<Material>> defaultMaterials;

    int subMeshCount() const { return submeshes.empty() ? 1 : static_cast<int>(submeshes.size()); }
    SubMesh GetSubMesh(int index) const;
    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }

    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    // Call after changing vertices or indices: refreshes the bounds and the GPU copy.
    void MarkChanged() {
        RecalculateBounds();
        ++version_;
    }
    uint64_t version() const { return version_; }
    uint64_t id() const { return id_; }

    // Meshes the engine makes for itself and never edits (merged scenery): a backend keeps their
    // GPU copy until told to forget it, so the CPU copy can go once uploaded.
    bool resident = false;
    // Drops the vertices and indices, keeping the submeshes and the bounds.
    void ReleaseCpuCopy();
    bool released() const { return released_; }

    // Content paths: "primitive:box" (sphere, capsule, cylinder, plane, quad) or a glTF model file,
    // "models/van.glb", optionally "#Name" for one of its meshes or nodes.
    static std::shared_ptr<Mesh> Load(const std::string& path, ReadContext& ctx);

private:
    Bounds bounds_;
    bool released_ = false;
    uint64_t version_ = 1;
    uint64_t id_ = NextId();
    static uint64_t NextId();
};

template <>
struct AssetLoader<Mesh> {
    static std::shared_ptr<Mesh> Load(const std::string& path, ReadContext& ctx) {
        return Mesh::Load(path, ctx);
    }
};

} // namespace engine
