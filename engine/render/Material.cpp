/*
 * Keeps a surface's look in plain fields, reaches them by shader-style property names, and
 * converts them to and from JSON. The named accessors route a few known names to the fields; other
 * numbers and colours go into two side maps. Load parses a material file, hands it to FromJson and
 * stamps the path on the result. The field codec at the end chooses Load for a string and FromJson
 * for an object, and writes back the path when there is one, otherwise the settings from ToJson,
 * which cover the fields but not the side maps.
 */
#include "engine/render/Material.h"
#include "engine/serialize/ContentFile.h"

#include "engine/render/AssetFiles.h"
#include "engine/serialize/Fields.h"

#include <fstream>

namespace engine {
namespace {

bool IsColorName(std::string_view n) { return n == "_Color" || n == "_TintColor" || n == "_BaseColor"; }
bool IsMainTex(std::string_view n) { return n == "_MainTex" || n == "_BaseMap"; }

// These spellings are part of the file format: FromJson matches against them and ToJson writes
// them, so renaming one breaks existing material files.
const char* BlendName(BlendMode b) {
    switch (b) {
    case BlendMode::Opaque:
        return "opaque";
    case BlendMode::Cutout:
        return "cutout";
    case BlendMode::Transparent:
        return "transparent";
    case BlendMode::Additive:
        return "additive";
    }
    return "opaque";
}

// Builds a white square whose alpha alone carries the shape, so a material or vertex colour can
// tint it freely.
std::shared_ptr<Texture> SoftDot() {
    const int n = 64;
    std::vector<uint8_t> px(static_cast<size_t>(n * n * 4));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Samples at pixel centres mapped to -1..1: x = 0 gives 0.5 / 64 * 2 - 1 = -0.984 and
            // x = 63 gives +0.984, which keeps the dot symmetric.
            float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            // Falls off linearly with distance from the middle; the clamp holds the corners, which
            // lie beyond radius 1, at zero instead of going negative.
            float a = Mathf::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
            uint8_t* p = &px[static_cast<size_t>((y * n + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            // Smoothstep flattens both ends of the falloff so neither the centre nor the rim shows
            // a crease: a = 0.5 gives 0.25 * 2 * 255 = 127.5, stored as 127, and a = 0.25 gives
            // 39.
            p[3] = static_cast<uint8_t>(a * a * (3 - 2 * a) * 255.0f);
        }
    auto t = Texture::FromPixels(n, n, px.data(), "builtin:particle");
    t->repeat = false;
    return t;
}

} // namespace

// Names backed by a field exist on every material, even with no texture set; other names exist
// once SetFloat or SetColor has stored them.
bool Material::HasProperty(std::string_view n) const {
    return IsColorName(n) || IsMainTex(n) || n == "_EmissionColor" || n == "_Cutoff" || floats_.count(n) ||
           colors_.count(n);
}

// The colour names are aliases of one field, so setting "_TintColor" also changes what "_Color"
// returns.
void Material::SetColor(std::string_view n, Color value) {
    if (IsColorName(n))
        color = value;
    else if (n == "_EmissionColor")
        emissionColor = value;
    else
        colors_[std::string(n)] = value;
}

Color Material::GetColor(std::string_view n) const {
    if (IsColorName(n)) return color;
    if (n == "_EmissionColor") return emissionColor;
    // The maps compare with std::less<>, so a string_view can be looked up without building a
    // std::string. A name that was never set reads as black.
    auto it = colors_.find(n);
    return it != colors_.end() ? it->second : Color::Black();
}

void Material::SetFloat(std::string_view n, float value) {
    if (n == "_Cutoff")
        alphaCutoff = value;
    else
        floats_[std::string(n)] = value;
}

float Material::GetFloat(std::string_view n) const {
    if (n == "_Cutoff") return alphaCutoff;
    auto it = floats_.find(n);
    return it != floats_.end() ? it->second : 0.0f;
}

// Only the main texture has a slot. Other names are ignored by the setters and read back as no
// texture, zero offset and a scale of one.
void Material::SetTexture(std::string_view n, std::shared_ptr<Texture> texture) {
    if (IsMainTex(n)) mainTexture = std::move(texture);
}
std::shared_ptr<Texture> Material::GetTexture(std::string_view n) const {
    return IsMainTex(n) ? mainTexture : nullptr;
}
void Material::SetTextureOffset(std::string_view n, Vector2 offset) {
    if (IsMainTex(n)) mainTextureOffset = offset;
}
Vector2 Material::GetTextureOffset(std::string_view n) const {
    return IsMainTex(n) ? mainTextureOffset : Vector2{};
}
void Material::SetTextureScale(std::string_view n, Vector2 scale) {
    if (IsMainTex(n)) mainTextureScale = scale;
}
Vector2 Material::GetTextureScale(std::string_view n) const {
    return IsMainTex(n) ? mainTextureScale : Vector2{1, 1};
}

// Copies the fields and both side maps, but the texture pointer still refers to the same texture
// as the original.
std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>(*this);
    // With the path kept, the field codec would write the copy as a reference to the original file
    // and lose its edits; without it the copy is written inline.
    m->path.clear();
    if (!name.empty()) m->name = name + " (Instance)";
    return m;
}

std::shared_ptr<Material> Material::Make(Color c, BlendMode b) {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->blend = b;
    return m;
}

// Built on the first call and shared by all callers, so an edit through the returned pointer shows
// wherever it is used. Clone it before changing it.
std::shared_ptr<Material> Material::Default() {
    static const std::shared_ptr<Material> m = [] {
        auto d = Make(Color::White());
        d->name = "Default";
        return d;
    }();
    return m;
}

std::shared_ptr<Material> Material::DefaultParticle() {
    static const std::shared_ptr<Material> m = [] {
        auto d = Make(Color::White(), BlendMode::Transparent);
        d->name = "Default-Particle";
        d->unlit = true;
        d->doubleSided = true;
        d->mainTexture = SoftDot();
        return d;
    }();
    return m;
}

// Starts from the default settings and overrides the keys that are present. Only a non-object
// gives null; an unknown key or blend is reported to ctx and the remaining keys are still read, so
// a non-null result does not mean there were no errors.
std::shared_ptr<Material> Material::FromJson(const Json& j, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("a material is an object of its settings, got " + Describe(j));
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    for (const auto& [key, value] : j.items()) {
        FieldScope scope(ctx, key);
        if (key == "color")
            FieldCodec<Color>::Read(value, m->color, ctx);
        else if (key == "texture")
            FieldCodec<std::shared_ptr<Texture>>::Read(value, m->mainTexture, ctx);
        else if (key == "textureOffset")
            FieldCodec<Vector2>::Read(value, m->mainTextureOffset, ctx);
        else if (key == "textureScale")
            FieldCodec<Vector2>::Read(value, m->mainTextureScale, ctx);
        else if (key == "emission")
            FieldCodec<Color>::Read(value, m->emissionColor, ctx);
        else if (key == "unlit")
            FieldCodec<bool>::Read(value, m->unlit, ctx);
        else if (key == "doubleSided")
            FieldCodec<bool>::Read(value, m->doubleSided, ctx);
        else if (key == "alphaCutoff")
            FieldCodec<float>::Read(value, m->alphaCutoff, ctx);
        else if (key == "name")
            FieldCodec<std::string>::Read(value, m->name, ctx);
        else if (key == "blend") {
            std::string b;
            if (!FieldCodec<std::string>::Read(value, b, ctx)) continue;
            bool found = false;
            // The match is exact, including case: "Additive" is reported as unknown and the blend
            // stays opaque.
            for (BlendMode mode :
                 {BlendMode::Opaque, BlendMode::Cutout, BlendMode::Transparent, BlendMode::Additive})
                if (b == BlendName(mode)) {
                    m->blend = mode;
                    found = true;
                }
            if (!found) ctx.Error("unknown blend \"" + b + "\" (opaque, cutout, transparent or additive)");
        } else {
            ctx.Error("unknown material setting");
        }
    }
    return m;
}

// Settings still at their defaults are left out, which loses nothing because FromJson starts from
// the same defaults. The colour is written even when white.
Json Material::ToJson() const {
    Json j = Json::object();
    if (!name.empty()) j["name"] = name;
    j["color"] = FieldCodec<Color>::Write(color);
    if (mainTexture) j["texture"] = mainTexture->path;
    if (mainTextureOffset != Vector2{}) j["textureOffset"] = FieldCodec<Vector2>::Write(mainTextureOffset);
    if (mainTextureScale != Vector2{1, 1}) j["textureScale"] = FieldCodec<Vector2>::Write(mainTextureScale);
    if (emissionColor != Color::Black()) j["emission"] = FieldCodec<Color>::Write(emissionColor);
    if (blend != BlendMode::Opaque) j["blend"] = BlendName(blend);
    if (unlit) j["unlit"] = true;
    if (doubleSided) j["doubleSided"] = true;
    // The cutoff has meaning only for cutout, so it is written for that blend alone, even at its
    // default of 0.5.
    if (blend == BlendMode::Cutout) j["alphaCutoff"] = alphaCutoff;
    return j;
}

std::shared_ptr<Material> Material::Load(const std::string& path, ReadContext& ctx) {
    return LoadAssetOnce<Material>("material", path, ctx, [&]() -> std::shared_ptr<Material> {
        auto file = ResolveAssetFile(path, ctx);
        if (file.empty()) return nullptr;
        Json j;
        std::string reason;
        if (!ReadJsonFile(file, j, reason)) {
            ctx.Error("material \"" + path + "\": " + reason);
            return nullptr;
        }
        // Errors inside the file name the file, not the field that pointed at it.
        ReadContext fileCtx(path, ctx.errors(), ctx.library());
        auto m = FromJson(j, fileCtx);
        // The path is what later makes the codec write this material as a file reference rather
        // than inline.
        if (m) m->path = path;
        return m;
    });
}

// Null clears the field and counts as success. On failure the result is false and out is
// untouched, so the field keeps the material it had.
bool FieldCodec<std::shared_ptr<Material>, void>::Read(const Json& j, std::shared_ptr<Material>& out,
                                                       ReadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    std::shared_ptr<Material> m;
    if (j.is_string())
        m = Material::Load(j.get<std::string>(), ctx);
    else if (j.is_object())
        m = Material::FromJson(j, ctx);
    else {
        ctx.Error("expected a material file path or a material object, got " + Describe(j));
        return false;
    }
    if (!m) return false;
    out = std::move(m);
    return true;
}

// A material with a path is written as that path alone, so changes made to it in memory do not
// reach the output.
Json FieldCodec<std::shared_ptr<Material>, void>::Write(const std::shared_ptr<Material>& m) {
    if (!m) return nullptr;
    if (!m->path.empty()) return m->path;
    return m->ToJson();
}

} // namespace engine
