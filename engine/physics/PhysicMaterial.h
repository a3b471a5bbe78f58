#pragma once

#include <memory>
#include <string>

namespace engine {

class ReadContext;
template <class A>
struct AssetLoader;

// How two touching surfaces' values are combined.
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

// Surface properties of a collider. Shared between colliders; assign it again after changing values
// so that colliders already in the world pick them up.
class PhysicMaterial {
public:
    std::string path;
    std::string name;
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    // The rule that wins when two surfaces disagree: the larger one.
    static float Combine(float a, PhysicMaterialCombine ca, float b, PhysicMaterialCombine cb);

    // A JSON file: {"dynamicFriction": 0.2, "staticFriction": 0.2, "bounciness": 0,
    // "frictionCombine": 0..3, "bounceCombine": 0..3}. Null (with an error in ctx) when unreadable.
    static std::shared_ptr<PhysicMaterial> Load(const std::string& path, ReadContext& ctx);
};

template <>
struct AssetLoader<PhysicMaterial> {
    static std::shared_ptr<PhysicMaterial> Load(const std::string& path, ReadContext& ctx) {
        return PhysicMaterial::Load(path, ctx);
    }
};

} // namespace engine
