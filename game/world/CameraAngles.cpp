/*
 * Registers a vehicle's six viewpoint references under their field names and looks up the view
 * configuration on one of them; a null result covers both an empty reference and an object without
 * that component.
 */
#include "game/world/CameraAngles.h"

#include "engine/serialize/Fields.h"
#include "game/world/MyVehicleViewConfig.h"

namespace game {

void CameraAngles::Reflect(engine::RecordBuilder<CameraAngles>& r) {
    r.Field("LeftCamera", &CameraAngles::LeftCamera);
    r.Field("RightCamera", &CameraAngles::RightCamera);
    r.Field("FrontCameraReverse", &CameraAngles::FrontCameraReverse);
    r.Field("TopCamera", &CameraAngles::TopCamera);
    r.Field("FrontCameraForward", &CameraAngles::FrontCameraForward);
    r.Field("BackCamera", &CameraAngles::BackCamera);
}

MyVehicleViewConfig* CameraAngles::ConfigOf(const engine::Ref<engine::GameObject>& viewpoint) {
    engine::GameObject* o = viewpoint.get();
    return o ? o->GetComponent<MyVehicleViewConfig>() : nullptr;
}

} // namespace game
