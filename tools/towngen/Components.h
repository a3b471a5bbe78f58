#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace towngen {

using Json = nlohmann::ordered_json;
using engine::Vector3;

// The engine areas the output uses. Each can be left out (bare geometry for a tool, or an area whose
// components are being reworked) and the town still validates.
struct Features {
    bool render = true;  // MeshFilter + MeshRenderer
    bool physics = true; // BoxCollider
    bool nav = true;     // NavMeshSource
};

// Every engine component and field name the town writes, in one place, so a rename in an engine
// area is a one-line change here.
struct ComponentNames {
    std::string_view meshFilter = "MeshFilter";
    std::string_view meshFilterMesh = "mesh";
    std::string_view meshRenderer = "MeshRenderer";
    std::string_view meshRendererMaterial = "material";
    std::string_view boxCollider = "BoxCollider";
    std::string_view boxColliderCenter = "center";
    std::string_view boxColliderSize = "size";
    std::string_view boxColliderIsTrigger = "isTrigger";
    std::string_view navMeshSource = "NavMeshSource";
    std::string_view navMeshSourceWalkable = "walkable";
    // Mesh assets the renderer builds in code.
    std::string_view box = "primitive:box";
    std::string_view cylinder = "primitive:cylinder";
    std::string_view sphere = "primitive:sphere";
};
inline constexpr ComponentNames kNames{};

// A number for the files: rounded to `decimals` places, and written as a whole number when it is
// one, so the text stays short and stable.
Json Num(float value, int decimals = 2);
Json Vec(Vector3 v, int decimals = 2);

// Builds component entries ({"type", "fields"}) for the areas that are switched on.
class Components {
public:
    explicit Components(Features features) : features_(features) {}
    const Features& features() const { return features_; }

    // A primitive mesh drawn with a material file.
    void Mesh(Json& list, std::string_view mesh, const std::string& material) const;
    // A box collider in the object's own (unscaled) space.
    void Box(Json& list, Vector3 center, Vector3 size, bool trigger = false, int decimals = 3) const;
    // Feeds the object's colliders to the navigation mesh: as floor, or as something to go round.
    void NavSource(Json& list, bool walkable) const;
    // Overrides that swap the material of the renderer at `path` ("Body" or "" for the root).
    void MaterialOverride(Json& overrides, const std::string& path, const std::string& material) const;

private:
    Features features_;
};

} // namespace towngen
