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
}

void WeaponCamera::OnEnable() {
    auto* own = GetComponent<engine::Camera>();
    if (!own) {
        engine::Log::Warning("WeaponCamera on '", gameObject().Path(), "': no camera to draw the weapon with");
        return;
    }
    own->cullingMask = weaponLayers;
    own->clearFlags = engine::CameraClearFlags::Depth;
    if (engine::Camera* main = mainCamera) {
        main->cullingMask = engine::LayerMask(main->cullingMask.value & ~weaponLayers.value);
        own->depth = main->depth + 1.0f;
        own->nearClipPlane = main->nearClipPlane;
    }
}

} // namespace kits::fps
