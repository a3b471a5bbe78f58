/*
 * Reads surface materials from JSON and works out the value for two touching surfaces. Load looks
 * in the current ContentLibrary first, then parses and checks the file, and stores the material
 * there only when every field passed. Colliders that name the same path therefore share one object
 * while a library is current.
 */
#include "engine/physics/PhysicMaterial.h"
#include "engine/serialize/ContentFile.h"

#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/ReadContext.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

// The enum's numeric order is the priority, so renumbering it changes results. With a = 0.6 under
// Average (0) and b = 0.5 under Multiply (2), Multiply wins and gives 0.3; swapping the surfaces
// changes nothing.
float PhysicMaterial::Combine(float a, PhysicMaterialCombine ca, float b, PhysicMaterialCombine cb) {
    switch (std::max(ca, cb)) {
    case PhysicMaterialCombine::Average:
        return (a + b) * 0.5f;
    case PhysicMaterialCombine::Minimum:
        return std::min(a, b);
    case PhysicMaterialCombine::Multiply:
        return a * b;
    case PhysicMaterialCombine::Maximum:
        return std::max(a, b);
    }
    // Reached only when the winning value is none of the four enumerators.
    return (a + b) * 0.5f;
}

std::shared_ptr<PhysicMaterial> PhysicMaterial::Load(const std::string& path, ReadContext& ctx) {
    ContentLibrary* lib = ContentLibrary::Current();
    const std::string key = "physic-material:" + path;
    if (lib)
        if (auto cached = lib->FindAsset(key)) return std::static_pointer_cast<PhysicMaterial>(cached);
    // Without a current library the path is used as it stands and nothing is cached.
    std::filesystem::path file = lib ? lib->Resolve(path, &ctx) : std::filesystem::path(path);
    if (file.empty()) return nullptr;
    nlohmann::json j;
    std::string reason;
    if (!ReadJsonFile(file, j, reason)) {
        ctx.Error("physic material \"" + path + "\": " + reason);
        return nullptr;
    }
    if (!j.is_object()) {
        ctx.Error("physic material \"" + path + "\": not a JSON object");
        return nullptr;
    }
    auto m = std::make_shared<PhysicMaterial>();
    m->path = path;
    m->name = std::filesystem::path(path).stem().string();
    // Cleared by any bad field but checked only at the end, so one load reports all the mistakes
    // in a file.
    bool ok = true;
    // A missing field keeps the class default. Both bounds are allowed, and the type test comes
    // first because get<float> throws on a string.
    auto number = [&](const char* name, float& out, float lo, float hi) {
        if (!j.contains(name)) return;
        const auto& v = j[name];
        if (!v.is_number() || v.get<float>() < lo || v.get<float>() > hi) {
            ctx.Error("physic material \"" + path + "\": " + name + " must be a number from " +
                      std::to_string(lo) + " to " + std::to_string(hi));
            ok = false;
            return;
        }
        out = v.get<float>();
    };
    auto combine = [&](const char* name, PhysicMaterialCombine& out) {
        if (!j.contains(name)) return;
        const auto& v = j[name];
        // Only JSON integers pass: 2 selects Multiply, while 2.0 is rejected.
        if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 3) {
            ctx.Error("physic material \"" + path + "\": " + name + " must be 0 (average) to 3 (maximum)");
            ok = false;
            return;
        }
        out = static_cast<PhysicMaterialCombine>(v.get<int>());
    };
    number("dynamicFriction", m->dynamicFriction, 0, 1e6f);
    number("staticFriction", m->staticFriction, 0, 1e6f);
    number("bounciness", m->bounciness, 0, 1);
    combine("frictionCombine", m->frictionCombine);
    combine("bounceCombine", m->bounceCombine);
    for (const auto& [k, v] : j.items())
        if (k != "dynamicFriction" && k != "staticFriction" && k != "bounciness" && k != "frictionCombine" &&
            k != "bounceCombine") {
            ctx.Error("physic material \"" + path + "\": unknown field '" + k + "'");
            ok = false;
        }
    if (!ok) return nullptr;
    // Failed loads return before this, so a corrected file is read afresh next time.
    if (lib) lib->StoreAsset(key, m);
    return m;
}

} // namespace engine
