/*
 * Builds JSON component entries and appends them to a list the caller owns, or sets a material
 * override in the caller's object. Each of these methods leaves its target untouched when its
 * engine area is switched off. Box and NavSource write only the fields that differ from fixed
 * starting values.
 */
#include "Components.h"

#include <cmath>

namespace towngen {

// Rounds in units of the last decimal place: at two places 2.004 becomes 200 units, a multiple of
// 100, and is written as 2, while 2.5 becomes 250 and stays 2.5.
Json Num(float value, int decimals) {
    double scale = std::pow(10.0, decimals);
    double units = std::round(static_cast<double>(value) * scale);
    if (std::fmod(units, scale) == 0) return static_cast<int64_t>(units / scale);
    return units / scale;
}

Json Vec(Vector3 v, int decimals) {
    return Json::array({Num(v.x, decimals), Num(v.y, decimals), Num(v.z, decimals)});
}

void Components::Mesh(Json& list, std::string_view mesh, const std::string& material) const {
    if (!features_.render) return;
    list.push_back({{"type", kNames.meshFilter}, {"fields", {{kNames.meshFilterMesh, mesh}}}});
    if (material.empty())
        list.push_back({{"type", kNames.meshRenderer}}); // the model's own materials
    else
        list.push_back({{"type", kNames.meshRenderer}, {"fields", {{kNames.meshRendererMaterial, material}}}});
}

void Components::Box(Json& list, Vector3 center, Vector3 size, bool trigger, int decimals) const {
    if (!features_.physics) return;
    Json fields = Json::object();
    if (trigger) fields[std::string(kNames.boxColliderIsTrigger)] = true;
    if (!(center == Vector3::Zero())) fields[std::string(kNames.boxColliderCenter)] = Vec(center, decimals);
    if (!(size == Vector3::One())) fields[std::string(kNames.boxColliderSize)] = Vec(size, decimals);
    Json entry = {{"type", kNames.boxCollider}};
    if (!fields.empty()) entry["fields"] = fields;
    list.push_back(entry);
}

void Components::NavSource(Json& list, bool walkable) const {
    if (!features_.nav) return;
    Json entry = {{"type", kNames.navMeshSource}};
    // Walkable is the component's default.
    if (!walkable) entry["fields"] = {{kNames.navMeshSourceWalkable, false}};
    list.push_back(entry);
}

void Components::MaterialOverride(Json& overrides, const std::string& path,
                                  const std::string& material) const {
    if (!features_.render) return;
    // An empty path gives "MeshRenderer" and "Body" gives "Body/MeshRenderer"; a second override
    // for the same key replaces the first.
    std::string key =
        path.empty() ? std::string(kNames.meshRenderer) : path + "/" + std::string(kNames.meshRenderer);
    overrides[key] = {{kNames.meshRendererMaterial, material}};
}

} // namespace towngen
