/*
 * Makes a second camera draw the held weapon over the main view. On enabling, it moves the view
 * models to a weapon layer, limits its own camera to the weapon layers and takes those away from
 * the main one; without a camera of its own it changes nothing.
 */
#include "kits/fps/WeaponCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/serialize/Fields.h"

namespace kits::fps {

CONVOY_REGISTER(WeaponCamera)

void WeaponCamera::Reflect(engine::TypeBuilder<WeaponCamera>& t) {
    t.Field("mainCamera", &WeaponCamera::mainCamera);
    t.Field("weaponLayers", &WeaponCamera::weaponLayers);
    t.Field("viewModels", &WeaponCamera::viewModels);
}

void WeaponCamera::OnEnable() {
    auto* own = GetComponent<engine::Camera>();
    if (!own) {
        engine::Log::Warning("WeaponCamera on '", gameObject().Path(), "': no camera to draw the weapon with");
        return;
    }
    int layer = 0;
    while (layer < 32 && !weaponLayers.Contains(layer))
        ++layer;
    if (layer < 32)
        for (const auto& root : viewModels) {
            engine::GameObject* model = root;
            if (!model) continue;
            std::vector<engine::Transform*> pending{&model->transform()};
            // Walks the whole hierarchy by index, since push_back may move the vector's storage.
            for (size_t i = 0; i < pending.size(); ++i) {
                pending[i]->gameObject().SetLayer(layer);
                for (engine::Transform* c : pending[i]->children())
                    pending.push_back(c);
            }
        }
    own->cullingMask = weaponLayers;
    // Clearing only depth keeps the main picture and stops walls from hiding the weapon; the
    // higher depth below makes this camera draw later.
    own->clearFlags = engine::CameraClearFlags::Depth;
    if (engine::Camera* main = mainCamera) {
        main->cullingMask = engine::LayerMask(main->cullingMask.value & ~weaponLayers.value);
        own->depth = main->depth + 1.0f;
        own->nearClipPlane = main->nearClipPlane;
    }
}

} // namespace kits::fps
