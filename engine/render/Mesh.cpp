/*
 * Gives meshes their identity, copies them, derives bounds and normals from the vertices, and
 * loads them from built-in primitives or glTF files. A mesh keeps its id for life while its
 * version rises with changes, and the two together tell a backend whether its GPU copy is current.
 * Code that edits vertices or indices directly must call MarkChanged afterwards, or the bounds and
 * version stay old.
 */
#include "engine/render/Mesh.h"

#include "engine/render/AssetFiles.h"
#include "engine/render/GltfImport.h"
#include "engine/render/Primitives.h"
#include "engine/serialize/ReadContext.h"

#include <atomic>

namespace engine {

// The id, version and resident flag are not listed, so they take their initialisers: a new id,
// version 1, not resident.
Mesh::Mesh(const Mesh& other)
    : path(other.path), name(other.name), vertices(other.vertices), indices(other.indices),
      submeshes(other.submeshes), defaultMaterials(other.defaultMaterials), bounds_(other.bounds_),
      released_(other.released_) {}

Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    path = other.path;
    name = other.name;
    vertices = other.vertices;
    indices = other.indices;
    submeshes = other.submeshes;
    defaultMaterials = other.defaultMaterials;
    bounds_ = other.bounds_;
    released_ = other.released_;
    ++version_; // the backend's copy under this id is stale now
    return *this;
}

uint64_t Mesh::NextId() {
    // Atomic, so meshes created on different threads still get distinct ids.
    static std::atomic<uint64_t> next{1};
    return next++;
}

// With no submeshes listed, index 0 means the whole index list. An index out of range gives an
// empty range, not an error.
SubMesh Mesh::GetSubMesh(int index) const {
    if (submeshes.empty()) return index == 0 ? SubMesh{0, static_cast<uint32_t>(indices.size())} : SubMesh{};
    if (index < 0 || index >= static_cast<int>(submeshes.size())) return {};
    return submeshes[static_cast<size_t>(index)];
}

void Mesh::ReleaseCpuCopy() {
    // Must come before the indices go: the implicit submesh takes its count from indices.size(),
    // which would then be 0.
    if (submeshes.empty()) submeshes.push_back(GetSubMesh(0));
    // Swapping with an empty temporary frees the memory, where clear() would keep the capacity.
    std::vector<MeshVertex>().swap(vertices);
    std::vector<uint32_t>().swap(indices);
    released_ = true;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    Vector3 lo = vertices[0].position, hi = lo;
    for (const MeshVertex& v : vertices) {
        lo = Vector3::Min(lo, v.position);
        hi = Vector3::Max(hi, v.position);
    }
    // Extents are half sizes: x from -1 to 3 gives centre 1 and extent 2.
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
}

void Mesh::RecalculateNormals() {
    for (MeshVertex& v : vertices)
        v.normal = Vector3::Zero();
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Left unnormalised on purpose: the length is twice the triangle's area, which gives
        // larger triangles more weight in the sum.
        Vector3 n = Vector3::Cross(vertices[b].position - vertices[a].position,
                                   vertices[c].position - vertices[a].position);
        vertices[a].normal += n;
        vertices[b].normal += n;
        vertices[c].normal += n;
    }
    for (MeshVertex& v : vertices) {
        v.normal = v.normal.Normalized();
        // Covers vertices that no triangle uses and sums that cancel out.
        if (v.normal == Vector3::Zero()) v.normal = Vector3::Up();
    }
    MarkChanged();
}

std::shared_ptr<Mesh> Mesh::Load(const std::string& path, ReadContext& ctx) {
    constexpr std::string_view prefix = "primitive:";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (path.rfind(prefix, 0) == 0) {
        auto type = Primitives::Parse(std::string_view(path).substr(prefix.size()));
        if (!type) {
            ctx.Error("unknown primitive \"" + path + "\" (box, sphere, capsule, cylinder, plane or quad)");
            return nullptr;
        }
        return Primitives::Get(*type);
    }
    return LoadAssetOnce<Mesh>("mesh", path, ctx, [&]() -> std::shared_ptr<Mesh> {
        std::string file = path, part;
        // "models/van.glb#Door" splits into the file "models/van.glb" and the part "Door"; without
        // a '#' the part stays empty.
        if (auto hash = path.find('#'); hash != std::string::npos) {
            file = path.substr(0, hash);
            part = path.substr(hash + 1);
        }
        auto resolved = ResolveAssetFile(file, ctx);
        if (resolved.empty()) return nullptr;
        std::string error;
        auto mesh = ImportGltf(resolved.string(), part, error);
        if (!mesh) {
            ctx.Error("mesh \"" + path + "\": " + error);
            return nullptr;
        }
        mesh->path = path;
        return mesh;
    });
}

} // namespace engine
