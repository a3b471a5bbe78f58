#pragma once

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

class ReadContext;
template <class F, class Enable>
struct FieldCodec;

enum class BlendMode {
    Opaque,
    Cutout,      // opaque where alpha >= alphaCutoff, nothing elsewhere (foliage, fences)
    Transparent, // alpha blended, drawn back to front after opaque geometry
    Additive,    // light-like: muzzle flashes, glows, sparks
};

// How a surface looks: colour times texture, lit by the scene's lights unless unlit, plus emission.
// Materials are shared between renderers; a renderer's material() gives it a copy of its own.
class Material {
public:
    std::string path; // the content file it came from; empty when built in code or inline
    std::string name;
    Color color = Color::White();
    std::shared_ptr<Texture> mainTexture;
    Vector2 mainTextureOffset{0, 0};
    Vector2 mainTextureScale{1, 1};
    Color emissionColor = Color::Black();
    BlendMode blend = BlendMode::Opaque;
    bool unlit = false;
    bool doubleSided = false;
    float alphaCutoff = 0.5f;

    // Properties by the names shaders give them: "_Color" and "_TintColor" (the colour),
    // "_EmissionColor", "_MainTex", "_Cutoff"; other names hold plain numbers and colours.
    bool HasProperty(std::string_view name) const;
    void SetColor(std::string_view name, Color value);
    Color GetColor(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    void SetTextureOffset(std::string_view name, Vector2 offset);
    Vector2 GetTextureOffset(std::string_view name) const;
    void SetTextureScale(std::string_view name, Vector2 scale);
    Vector2 GetTextureScale(std::string_view name) const;

    bool transparent() const { return blend == BlendMode::Transparent || blend == BlendMode::Additive; }
    std::shared_ptr<Material> Clone() const;

    // A white lit opaque material: what a renderer without one draws with.
    static std::shared_ptr<Material> Default();
    // A soft round particle, alpha blended and unlit.
    static std::shared_ptr<Material> DefaultParticle();
    static std::shared_ptr<Material> Make(Color color, BlendMode blend = BlendMode::Opaque);

    // A material file (JSON):
    //   { "color": "#c0c0c0", "texture": "textures/road.png", "textureOffset": [0, 0],
    //     "textureScale": [4, 4], "emission": [0, 0, 0], "blend": "opaque", "unlit": false,
    //     "doubleSided": false, "alphaCutoff": 0.5 }
    // blend is "opaque", "cutout", "transparent" or "additive". Every key is optional.
    static std::shared_ptr<Material> Load(const std::string& path, ReadContext& ctx);
    static std::shared_ptr<Material> FromJson(const nlohmann::json& j, ReadContext& ctx);
    nlohmann::json ToJson() const;

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
};

// Material fields are authored as the path of a material file or as the file's object inline.
template <>
struct FieldCodec<std::shared_ptr<Material>, void> {
    static bool Read(const nlohmann::json& j, std::shared_ptr<Material>& out, ReadContext& ctx);
    static nlohmann::json Write(const std::shared_ptr<Material>& m);
};

} // namespace engine
