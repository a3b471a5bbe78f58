#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {
class Camera;
}

namespace kits::fps {

// The camera that draws the held weapon and the arms over the world, so that they never sink into a
// wall the player stands against. It draws only `weaponLayers`, after the first-person camera and
// over its depth; the first-person camera stops drawing those layers. Put it on a child of the
// first-person camera; the sights set its field of view. `viewModels` (the arms, each held weapon)
// are moved onto the first of those layers with everything below them.
class WeaponCamera : public engine::Behaviour {
    CONVOY_COMPONENT(WeaponCamera, engine::Behaviour)
public:
    engine::Ref<engine::Camera> mainCamera;
    engine::LayerMask weaponLayers = engine::LayerMask(1u << 24);
    std::vector<engine::Ref<engine::GameObject>> viewModels;

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<WeaponCamera>& t);
};

} // namespace kits::fps
