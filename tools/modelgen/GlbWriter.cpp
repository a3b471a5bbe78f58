/*
 * Turns a built model into the bytes of a binary glTF file, and writes bytes or text to disk.
 * EncodeGlb appends the vertex and index data of each non-empty surface to one buffer, while the
 * JSON that describes it grows alongside, then frames both as two chunks behind a header. Offsets
 * are read from the buffer's size as it grows, so the order of the writes fixes the layout.
 * Colours and z are converted on the way out; the model itself is left unchanged.
 */
#include "GlbWriter.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace modelgen {
namespace {

// A straight line near black and a power curve above it: 0.5 becomes about 0.214, while 0 and 1
// stay put. Alpha is not passed through here, since it isn't a display-encoded value.
float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

void Put(std::vector<unsigned char>& out, const void* data, size_t size) {
    auto p = static_cast<const unsigned char*>(data);
    out.insert(out.end(), p, p + size);
}

// Copies the number in the machine's own byte order; GLB wants little-endian, so this relies on a
// little-endian host.
void PutU32(std::vector<unsigned char>& out, uint32_t v) { Put(out, &v, 4); }

void Pad(std::vector<unsigned char>& out, unsigned char with) {
    while (out.size() % 4)
        out.push_back(with);
}

} // namespace

std::vector<unsigned char> EncodeGlb(const ModelBuilder& model, float glowStrength) {
    using nlohmann::json;
    std::vector<unsigned char> bin;
    json views = json::array(), accessors = json::array(), primitives = json::array();
    auto view = [&](size_t offset, size_t length, int target) {
        views.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}, {"target", target}});
        return static_cast<int>(views.size()) - 1;
    };
    json materials = json::array({
        {{"name", "paint"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 1}}, {"metallicFactor", 0}}}},
        {{"name", "glow"},
         {"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 1}}, {"metallicFactor", 0}}},
         {"emissiveFactor", {glowStrength, glowStrength, glowStrength}}},
    });
    for (Surface s : {Surface::Paint, Surface::Glow}) {
        const auto& verts = model.vertices(s);
        const auto& idx = model.indices(s);
        if (idx.empty()) continue;
        // glTF is right-handed: mirror z, and swap two corners so the faces keep facing out.
        Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        size_t posAt = bin.size();
        for (const auto& v : verts) {
            float p[3] = {v.position.x, v.position.y, -v.position.z};
            Put(bin, p, sizeof p);
            for (int k = 0; k < 3; ++k) {
                // Bounds come from the mirrored values, because they must describe the stored
                // data: z of 1 and 3 is written as -1 and -3, giving a minimum of -3.
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        size_t normalAt = bin.size();
        for (const auto& v : verts) {
            float n[3] = {v.normal.x, v.normal.y, -v.normal.z};
            Put(bin, n, sizeof n);
        }
        size_t colorAt = bin.size();
        for (const auto& v : verts) {
            float c[4] = {ToLinear(v.color.r), ToLinear(v.color.g), ToLinear(v.color.b), v.color.a};
            Put(bin, c, sizeof c);
        }
        size_t indexAt = bin.size();
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            // Corners 0, 2, 3 become 0, 3, 2. Face adds indices in threes, so none are left over
            // and idx.size() is the right count for the accessor below.
            uint32_t t[3] = {idx[i], idx[i + 2], idx[i + 1]};
            Put(bin, t, sizeof t);
        }
        size_t end = bin.size();
        auto n = verts.size();
        auto add = [&](int v, const char* type, size_t count, int componentType, json extra = json::object()) {
            json a = {{"bufferView", v}, {"componentType", componentType}, {"count", count}, {"type", type}};
            a.update(extra);
            accessors.push_back(a);
            return static_cast<int>(accessors.size()) - 1;
        };
        // Each block ends where the next begins, so the offsets give the lengths: a single quad
        // has 4 vertices and 6 indices, hence 48 + 48 + 64 + 24 bytes. glTF requires the bounds on
        // positions.
        int pos = add(view(posAt, normalAt - posAt, 34962), "VEC3", n, 5126,
                      {{"min", {lo.x, lo.y, lo.z}}, {"max", {hi.x, hi.y, hi.z}}});
        int nor = add(view(normalAt, colorAt - normalAt, 34962), "VEC3", n, 5126);
        int col = add(view(colorAt, indexAt - colorAt, 34962), "VEC4", n, 5126);
        int ind = add(view(indexAt, end - indexAt, 34963), "SCALAR", idx.size(), 5125);
        primitives.push_back({{"attributes", {{"POSITION", pos}, {"NORMAL", nor}, {"COLOR_0", col}}},
                              {"indices", ind},
                              {"material", s == Surface::Paint ? 0 : 1}});
    }
    json gltf = {
        {"asset", {{"version", "2.0"}, {"generator", "modelgen"}}},
        {"scene", 0},
        {"scenes", json::array({{{"nodes", {0}}}})},
        {"nodes", json::array({{{"name", model.name}, {"mesh", 0}}})},
        {"meshes", json::array({{{"name", model.name}, {"primitives", primitives}}})},
        {"materials", materials},
        {"buffers", json::array({{{"byteLength", bin.size()}}})},
        {"bufferViews", views},
        {"accessors", accessors},
    };
    std::string text = gltf.dump();
    std::vector<unsigned char> jsonChunk(text.begin(), text.end());
    Pad(jsonChunk, ' ');
    Pad(bin, 0);
    std::vector<unsigned char> out;
    PutU32(out, 0x46546C67); // "glTF"
    PutU32(out, 2);
    // Counted after padding: 12 for the header and 8 before each chunk. JSON padded from 1001 to
    // 1004 with 1200 bytes of data gives 2232.
    PutU32(out, static_cast<uint32_t>(12 + 8 + jsonChunk.size() + 8 + bin.size()));
    PutU32(out, static_cast<uint32_t>(jsonChunk.size()));
    PutU32(out, 0x4E4F534A); // "JSON"
    Put(out, jsonChunk.data(), jsonChunk.size());
    PutU32(out, static_cast<uint32_t>(bin.size()));
    PutU32(out, 0x004E4942); // "BIN"
    Put(out, bin.data(), bin.size());
    return out;
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
    std::error_code ec;
    // A failure here is left to the open below, which then fails too and sets the error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool WriteFile(const std::string& path, const std::string& text, std::string& error) {
    return WriteFile(path, std::vector<unsigned char>(text.begin(), text.end()), error);
}

} // namespace modelgen
