/*
 * Turns a glTF file into a single Mesh. tinygltf loads the file through callbacks that check each
 * path against the model's folder, then the node tree is walked with accumulated matrices and the
 * matching primitives are appended as world-space vertices, their triangles gathered by material
 * index. After the walk those lists are joined into one index buffer, with a submesh and a default
 * material for each. Missing normals and the bounds come last because they need the finished
 * geometry.
 */
#include "engine/render/GltfImport.h"
#include "engine/serialize/ContentFile.h"

#include "engine/render/Material.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <tiny_gltf.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Follows the two-part sRGB curve: a straight line near black, a power above it, so 0.5 comes out
// as about 0.735. Clamping first keeps negative values away from pow and cuts colours brighter
// than 1 down to 1.
float LinearToSrgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// Reads element `index` of an accessor as up to 4 floats, normalising integer types when asked.
struct AccessorReader {
    // The reader keeps a reference and raw pointers into the model, so the model must outlive it
    // and stay unchanged meanwhile.
    const tinygltf::Model& model;
    // Set only once the constructor's checks have passed; while it is null no element may be read.
    const tinygltf::Accessor* acc = nullptr;
    const uint8_t* data = nullptr;
    // The stride is in bytes from the start of one element to the next; the count is in elements.
    size_t stride = 0, count = 0;
    int components = 0;

    // An index of -1 stands for an absent attribute and simply leaves the reader not ok, so
    // callers need no separate test before building one.
    AccessorReader(const tinygltf::Model& m, int accessor) : model(m) {
        if (accessor < 0 || accessor >= static_cast<int>(m.accessors.size())) return;
        const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(accessor)];
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return;
        const tinygltf::BufferView& view = m.bufferViews[static_cast<size_t>(a.bufferView)];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) return;
        const tinygltf::Buffer& buffer = m.buffers[static_cast<size_t>(view.buffer)];
        int compSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        // tinygltf answers -1 for types it does not know, which would become a huge size in the
        // casts below.
        if (compSize <= 0 || comps <= 0) return;
        size_t elem = static_cast<size_t>(compSize * comps);
        // A stride of 0 means tightly packed elements: three floats give 3 * 4 = 12 bytes.
        size_t s = view.byteStride ? view.byteStride : elem;
        // The view's offset counts from the buffer and the accessor's from the view, so the check
        // below adds both for the buffer but only the accessor's for the view. The last element
        // needs no padding after it: 10 elements of 12 bytes at stride 16 take 16 * 9 + 12 = 156
        // bytes, not 160.
        size_t start = view.byteOffset + a.byteOffset;
        // Every element must lie inside the view and the buffer: content may be truncated.
        if (a.count > 0 && (start + s * (a.count - 1) + elem > buffer.data.size() ||
                            a.byteOffset + s * (a.count - 1) + elem > view.byteLength))
            return;
        // An accessor with a count of zero also gets here, so ok() can be true with nothing to
        // read.
        acc = &a;
        data = buffer.data.data() + start;
        stride = s;
        count = a.count;
        components = comps;
    }
    bool ok() const { return acc != nullptr; }

    // Needs ok(), `i` below count and `c` below components; none of these is checked here.
    float Component(size_t i, int c) const {
        const uint8_t* p = data + stride * i;
        bool norm = acc->normalized;
        switch (acc->componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float v;
            // Copied byte by byte because the data need not be aligned for a float; the wider
            // integers below are read the same way.
            std::memcpy(&v, p + 4 * c, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return norm ? p[c] / 255.0f : p[c];
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            float v = static_cast<int8_t>(p[c]);
            // Signed bytes reach -128, and -128 / 127 falls just under -1, hence the lower limit.
            // Signed shorts need the same for -32768.
            return norm ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p + 2 * c, 2);
            return norm ? v / 65535.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t v;
            std::memcpy(&v, p + 2 * c, 2);
            return norm ? std::max(v / 32767.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, p + 4 * c, 4);
            return static_cast<float>(v);
        }
        default:
            return 0.0f;
        }
    }
    // Indices are read as integers rather than through Component, since a float cannot hold every
    // whole number above 2^24: 16777217 would turn into 16777216 and pick another vertex.
    uint32_t Index(size_t i) const {
        const uint8_t* p = data + stride * i;
        switch (acc->componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return p[0];
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default:
            return 0;
        }
    }
};

// A full matrix takes precedence over separate translation, rotation and scale. glTF lists its 16
// values column by column and they are copied straight across, so this relies on Matrix4x4::m
// using the same order.
Matrix4x4 NodeMatrix(const tinygltf::Node& n) {
    Matrix4x4 m;
    if (n.matrix.size() == 16) {
        for (int i = 0; i < 16; ++i)
            m.m[i] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
        return m;
    }
    // Scale has to start at one: a node that gives none would otherwise collapse to a point.
    Vector3 t, s{1, 1, 1};
    Quaternion r;
    if (n.translation.size() == 3)
        t = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
    if (n.scale.size() == 3) s = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
    if (n.rotation.size() == 4)
        r = Quaternion(float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]), float(n.rotation[3]))
                .Normalized();
    // The quaternion formula does not depend on handedness, so TRS builds glTF's own matrix.
    return Matrix4x4::TRS(t, r, s);
}

// The cache is keyed by image rather than texture index, so glTF textures that share an image also
// share one Texture. Null means there is no usable image.
std::shared_ptr<Texture> ImageTexture(const tinygltf::Model& model, int textureIndex,
                                      std::map<int, std::shared_ptr<Texture>>& cache,
                                      const std::string& file) {
    if (textureIndex < 0 || textureIndex >= static_cast<int>(model.textures.size())) return nullptr;
    int source = model.textures[static_cast<size_t>(textureIndex)].source;
    if (source < 0 || source >= static_cast<int>(model.images.size())) return nullptr;
    if (auto it = cache.find(source); it != cache.end()) return it->second;
    const tinygltf::Image& img = model.images[static_cast<size_t>(source)];
    std::shared_ptr<Texture> tex;
    // A negative size would become enormous once cast to size_t; taken as 0 it gives no pixels and
    // the image is skipped.
    size_t pixels =
        static_cast<size_t>(std::max(img.width, 0)) * static_cast<size_t>(std::max(img.height, 0));
    // Only 8-bit images are converted, and the pixel data must really be as long as the stated
    // size, or the loop would read past its end.
    if (img.bits == 8 && img.component >= 1 && img.component <= 4 && pixels > 0 &&
        img.image.size() >= pixels * static_cast<size_t>(img.component)) {
        std::vector<uint8_t> rgba(pixels * 4);
        for (size_t i = 0; i < pixels; ++i) {
            const uint8_t* s = &img.image[i * static_cast<size_t>(img.component)];
            uint8_t* d = &rgba[i * 4];
            // Everything is widened to RGBA: one channel is grey, two are grey and alpha, and
            // images without alpha become opaque.
            switch (img.component) {
            case 1:
                d[0] = d[1] = d[2] = s[0];
                d[3] = 255;
                break;
            case 2:
                d[0] = d[1] = d[2] = s[0];
                d[3] = s[1];
                break;
            case 3:
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 255;
                break;
            default:
                std::memcpy(d, s, 4);
            }
        }
        tex =
            Texture::FromPixels(img.width, img.height, rgba.data(), file + "#image" + std::to_string(source));
    }
    // A null result is stored too, so an image that cannot be converted is not tried again for the
    // next material.
    cache[source] = tex;
    return tex;
}

// Carries over the base colour and its texture, emission, alpha mode, sidedness and the unlit
// flag; metallic and roughness values are not used. A glTF opaque material keeps the blend mode
// Material starts with.
std::shared_ptr<Material> ConvertMaterial(const tinygltf::Model& model, const tinygltf::Material& src,
                                          std::map<int, std::shared_ptr<Texture>>& textures,
                                          const std::string& file) {
    auto m = std::make_shared<Material>();
    m->name = src.name;
    const auto& pbr = src.pbrMetallicRoughness;
    if (pbr.baseColorFactor.size() == 4)
        m->color = Color(float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                         float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3]));
    m->mainTexture = ImageTexture(model, pbr.baseColorTexture.index, textures, file);
    if (src.emissiveFactor.size() == 3)
        m->emissionColor =
            Color(float(src.emissiveFactor[0]), float(src.emissiveFactor[1]), float(src.emissiveFactor[2]));
    if (src.alphaMode == "BLEND")
        m->blend = BlendMode::Transparent;
    else if (src.alphaMode == "MASK") {
        m->blend = BlendMode::Cutout;
        m->alphaCutoff = static_cast<float>(src.alphaCutoff);
    }
    m->doubleSided = src.doubleSided;
    // The extension has no settings of its own, so its presence is enough.
    m->unlit = src.extensions.count("KHR_materials_unlit") > 0;
    return m;
}

// Only files inside the model's own folder may be read.
struct Sandbox {
    // Must already be resolved, because InsideRoot compares it with resolved paths.
    fs::path root;
    // The last path SandboxExists turned down, kept so that ImportGltf can name it in the error.
    std::string refused;
};

// Resolves links and ".." before comparing, and accepts names that do not exist yet. The
// comparison goes by path component, not by text: from /models/car, /models/car2/a.bin is
// "../car2/a.bin" and is refused, though the strings share a prefix.
bool InsideRoot(const std::string& path, const Sandbox& box) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec) return false;
    auto rel = p.lexically_relative(box.root);
    // An empty result means no relative path exists between the two, as with different drives, and
    // counts as outside.
    return !rel.empty() && *rel.begin() != "..";
}

// Answering false makes the loader treat a refused file as missing, so the real reason is left in
// the Sandbox passed through `user`.
bool SandboxExists(const std::string& path, void* user) {
    auto& box = *static_cast<Sandbox*>(user);
    if (!InsideRoot(path, box)) {
        box.refused = path;
        return false;
    }
    return fs::exists(path);
}

// Returns the path untouched, so "~" or variables in a file name are not expanded.
std::string SandboxExpand(const std::string& path, void*) { return path; }

// Repeats the folder check because a read need not follow a call to SandboxExists. Messages are
// appended, as `err` may already hold earlier ones.
bool SandboxRead(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    if (!InsideRoot(path, *static_cast<Sandbox*>(user))) {
        if (err) *err += "refused to read " + path + ": outside the model's folder\n";
        return false;
    }
    std::string reason;
    if (!ReadWholeFile(path, *out, reason)) {
        if (err) *err += path + ": " + reason + "\n";
        return false;
    }
    return true;
}

bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not allowed\n";
    return false;
}

} // namespace

// On success `error` is left as it was, and the loader's warnings are dropped.
std::shared_ptr<Mesh> ImportGltf(const std::string& file, const std::string& part, std::string& error) {
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::error_code ec;
    Sandbox box{fs::weakly_canonical(fs::path(file).parent_path(), ec), {}};
    // The callbacks must be set before loading starts, and `box` is passed by address, so it has
    // to live as long as the loader uses it.
    loader.SetFsCallbacks({&SandboxExists, &SandboxExpand, &SandboxRead, &RefuseWrite, &box});
    std::string err, warn;
    bool binary = fs::path(file).extension() == ".glb";
    bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, file)
                     : loader.LoadASCIIFromFile(&model, &err, &warn, file);
    if (!ok) {
        error = err.empty() ? "cannot read the glTF file " + file : err;
        // A refusal replaces the loader's own message, which would only speak of a missing file.
        if (!box.refused.empty()) error = "refused to read " + box.refused + ": outside the model's folder";
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        return nullptr;
    }

    auto mesh = std::make_shared<Mesh>();
    mesh->name = part.empty() ? fs::path(file).stem().string() : part;
    // One vertex without a usable normal is enough to set this and start the fill-in at the end.
    bool needNormals = false;
    // Triangles by material, so each material becomes one submesh.
    std::map<int, std::vector<uint32_t>> byMaterial;

    // Appends one primitive's vertices, already in world space, and its triangles. A mesh used by
    // two nodes is therefore stored twice. Primitives that are not triangle lists or lack
    // three-component positions are passed over without an error.
    auto addPrimitive = [&](const tinygltf::Primitive& prim, const Matrix4x4& world) {
        // Normals go through the inverse transpose, so scaled nodes keep them perpendicular.
        Matrix4x4 inv = world.Inverse();
        // Swapping row and column multiplies by the transpose without building it. Under a scale
        // of (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the
        // stretched surface; its length is restored by Normalized below.
        auto normalOf = [&inv](Vector3 v) {
            return Vector3(inv.At(0, 0) * v.x + inv.At(1, 0) * v.y + inv.At(2, 0) * v.z,
                           inv.At(0, 1) * v.x + inv.At(1, 1) * v.y + inv.At(2, 1) * v.z,
                           inv.At(0, 2) * v.x + inv.At(1, 2) * v.y + inv.At(2, 2) * v.z);
        };
        // In tinygltf -1 is a mode that was not set, and glTF's default is triangles.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return;
        auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end()) return;
        AccessorReader p(model, pos->second);
        if (!p.ok() || p.components != 3) return;
        auto find = [&](const char* name) {
            auto it = prim.attributes.find(name);
            return AccessorReader(model, it == prim.attributes.end() ? -1 : it->second);
        };
        AccessorReader n = find("NORMAL"), uv = find("TEXCOORD_0"), col = find("COLOR_0");
        // All primitives share one vertex array, so their own indices must be shifted: with 24
        // vertices already stored, index 5 becomes 29.
        uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
        for (size_t i = 0; i < p.count; ++i) {
            MeshVertex v;
            Vector3 lp{p.Component(i, 0), p.Component(i, 1), p.Component(i, 2)};
            v.position = world.MultiplyPoint(lp);
            // An attribute whose count differs from the positions' is ignored as a whole, since
            // its elements could not be matched to vertices. The same goes for UVs and colours
            // below.
            if (!n.ok() || n.count != p.count || n.components != 3)
                needNormals = true;
            else
                v.normal = normalOf({n.Component(i, 0), n.Component(i, 1), n.Component(i, 2)});
            // glTF puts v = 0 at the top of the image; flipping it turns 0.25 into 0.75.
            if (uv.ok() && uv.count == p.count && uv.components == 2)
                v.uv = {uv.Component(i, 0), 1.0f - uv.Component(i, 1)};
            // glTF stores vertex colours linear; meshes keep them as authored, like material colours.
            if (col.ok() && col.count == p.count && col.components >= 3)
                v.color = Color(LinearToSrgb(col.Component(i, 0)), LinearToSrgb(col.Component(i, 1)),
                                LinearToSrgb(col.Component(i, 2)), col.components == 4 ? col.Component(i, 3) : 1.0f);
            // glTF is right-handed: mirror z into our frame.
            v.position.z = -v.position.z;
            v.normal.z = -v.normal.z;
            v.normal = v.normal.Normalized();
            mesh->vertices.push_back(v);
        }
        std::vector<uint32_t> local;
        if (prim.indices >= 0) {
            AccessorReader idx(model, prim.indices);
            if (!idx.ok()) return;
            for (size_t i = 0; i < idx.count; ++i)
                local.push_back(idx.Index(i));
        } else {
            // Without indices the vertices are used in order, three to a triangle.
            for (uint32_t i = 0; i < p.count; ++i)
                local.push_back(i);
        }
        // A primitive with no material has index -1 and gets a group of its own.
        auto& out = byMaterial[prim.material];
        // Leftover indices that do not fill a triangle are dropped: 8 indices give two triangles.
        for (size_t i = 0; i + 2 < local.size(); i += 3) {
            // Tested before `base` is added, as afterwards a bad index could land on another
            // primitive's vertex unnoticed.
            if (local[i] >= p.count || local[i + 1] >= p.count || local[i + 2] >= p.count) continue;
            // The mirror turns the winding over; swapping two corners turns it back.
            out.insert(out.end(), {base + local[i], base + local[i + 2], base + local[i + 1]});
        }
    };

    // A std::function, because the lambda has to call itself. The depth limit ends the walk when a
    // damaged file makes a node its own descendant.
    std::function<void(int, const Matrix4x4&, bool, int)> visit = [&](int index, const Matrix4x4& parent,
                                                                      bool selected, int depth) {
        if (index < 0 || index >= static_cast<int>(model.nodes.size()) || depth > 64) return;
        const tinygltf::Node& node = model.nodes[static_cast<size_t>(index)];
        Matrix4x4 world = parent * NodeMatrix(node);
        // Selection passes down the tree, so naming a node keeps everything below it. A mesh may
        // also match by its own name under a node that does not.
        bool sel = selected || part.empty() || node.name == part;
        if (node.mesh >= 0 && node.mesh < static_cast<int>(model.meshes.size())) {
            const tinygltf::Mesh& m = model.meshes[static_cast<size_t>(node.mesh)];
            if (sel || m.name == part)
                for (const auto& prim : m.primitives)
                    addPrimitive(prim, world);
        }
        for (int child : node.children)
            visit(child, world, sel && !part.empty(), depth + 1);
    };

    // The default scene is -1 when the file names none; the first scene is then used.
    int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (sceneIndex < static_cast<int>(model.scenes.size())) {
        for (int root : model.scenes[static_cast<size_t>(sceneIndex)].nodes)
            visit(root, Matrix4x4::Identity(), false, 0);
    } else {
        // No scene: take the meshes as they are.
        for (const auto& m : model.meshes)
            if (part.empty() || m.name == part)
                for (const auto& prim : m.primitives)
                    addPrimitive(prim, Matrix4x4::Identity());
    }

    if (byMaterial.empty() || mesh->vertices.empty()) {
        error = part.empty() ? "the model has no triangles"
                             : "the model has no mesh or node named \"" + part + "\"";
        return nullptr;
    }
    std::map<int, std::shared_ptr<Texture>> textures;
    // The map runs in ascending material index, so submesh order does not depend on node order. A
    // submesh and its material are pushed together and must stay at the same position in both
    // lists.
    for (auto& [materialIndex, tris] : byMaterial) {
        if (tris.empty()) continue;
        // The start is taken before the indices are appended: groups of 36 and 12 give {0, 36} and
        // {36, 12}.
        SubMesh sm{static_cast<uint32_t>(mesh->indices.size()), static_cast<uint32_t>(tris.size())};
        mesh->indices.insert(mesh->indices.end(), tris.begin(), tris.end());
        mesh->submeshes.push_back(sm);
        if (materialIndex >= 0 && materialIndex < static_cast<int>(model.materials.size()))
            mesh->defaultMaterials.push_back(
                ConvertMaterial(model, model.materials[static_cast<size_t>(materialIndex)], textures, file));
        else
            mesh->defaultMaterials.push_back(Material::Default());
    }
    if (needNormals) {
        // Keep the normals the file had; fill the missing ones from the faces.
        std::vector<Vector3> given;
        for (const auto& v : mesh->vertices)
            given.push_back(v.normal);
        mesh->RecalculateNormals();
        // RecalculateNormals has replaced all normals, so the file's own are put back; a zero
        // vector counts as missing.
        for (size_t i = 0; i < given.size(); ++i)
            if (given[i] != Vector3::Zero()) mesh->vertices[i].normal = given[i];
    }
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace engine
