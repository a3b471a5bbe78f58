#include "kits/vehicle/VehicleCameraController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/serialize/Fields.h"
#include "kits/vehicle/VehicleViewConfig.h"

#include <algorithm>

namespace kits {

using namespace engine;

CONVOY_REGISTER(VehicleCameraController)

void VehicleCameraController::Reflect(TypeBuilder<VehicleCameraController>& t) {
    t.Field("mode", &VehicleCameraController::mode);
    t.Field("lerpTime", &VehicleCameraController::lerpTime);
    t.Field("target", &VehicleCameraController::target);
    t.Field("fixedTarget", &VehicleCameraController::fixedTarget);
    t.Field("viewDistance", &VehicleCameraController::viewDistance);
    t.Field("viewHeight", &VehicleCameraController::viewHeight);
    t.Field("viewDamping", &VehicleCameraController::viewDamping);
    t.Field("viewMinDistance", &VehicleCameraController::viewMinDistance);
    t.Field("viewMinHeight", &VehicleCameraController::viewMinHeight);
    t.Field("orbitYaw", &VehicleCameraController::orbitYaw);
    t.Field("orbitPitch", &VehicleCameraController::orbitPitch);
    t.Field("orbitSpeed", &VehicleCameraController::orbitSpeed);
    t.Field("orbitXAxis", &VehicleCameraController::orbitXAxis);
    t.Field("orbitYAxis", &VehicleCameraController::orbitYAxis);
    t.Operation("Configure", &VehicleCameraController::Configure);
}

void VehicleCameraController::Configure(VehicleViewConfig* config) {
    if (!config) {
        Log::Warning("VehicleCameraController on '", gameObject().Path(), "': no view configuration to take");
        return;
    }
    Transform* point = &config->LookAt();
    target = point;
    fixedTarget = point;
    mode = config->mode;
    viewConfig_ = config;
}

bool VehicleCameraController::Goal(Vector3& position, Quaternion& rotation) {
    VehicleViewConfig* cfg = viewConfig_.get();
    float distance = cfg ? cfg->viewDistance : viewDistance;
    float height = cfg ? cfg->viewHeight : viewHeight;
    float damping = cfg ? cfg->viewDamping : viewDamping;
    distance = std::max(distance, cfg ? cfg->viewMinDistance : viewMinDistance);
    height = std::max(height, cfg ? cfg->viewMinHeight : viewMinHeight);
    const float dt = Time::DeltaTime();
    int m = mode;
    if (m != Fixed && m != SmoothFollow && m != Orbit) m = SmoothFollow;
    if (m == Fixed) {
        Transform* f = fixedTarget.get();
        if (!f) return false;
        position = f->position();
        rotation = f->rotation();
        return true;
    }
    Transform* t = target.get();
    if (!t) return false;
    Vector3 focus = t->position();
    float targetYaw = t->eulerAngles().y;
    if (m != lastMode_ || !hasYaw_) {
        followYaw_ = targetYaw;
        if (m == Orbit && lastMode_ != Orbit) orbitYaw = targetYaw;
        hasYaw_ = true;
    }
    lastMode_ = m;
    if (m == SmoothFollow) {
        followYaw_ = Mathf::LerpAngle(followYaw_, targetYaw, Mathf::Clamp01(damping * dt));
        position =
            focus + Quaternion::Euler(0, followYaw_, 0) * Vector3::Back() * distance + Vector3::Up() * height;
    } else {
        orbitYaw += Input::GetAxis(orbitXAxis) * orbitSpeed * dt;
        orbitPitch = Mathf::Clamp(orbitPitch - Input::GetAxis(orbitYAxis) * orbitSpeed * dt, -10.0f, 80.0f);
        position = focus + Quaternion::Euler(orbitPitch, orbitYaw, 0) * Vector3::Back() * distance;
    }
    Vector3 look = focus - position;
    rotation = look.SqrMagnitude() > 1e-8f ? Quaternion::LookRotation(look) : t->rotation();
    return true;
}

void VehicleCameraController::LateUpdate() {
    Vector3 p;
    Quaternion r;
    if (!Goal(p, r)) return;
    float k = Mathf::Clamp01(lerpTime);
    Transform& cam = transform();
    cam.SetPositionAndRotation(Vector3::Lerp(cam.position(), p, k), Quaternion::Slerp(cam.rotation(), r, k));
}

} // namespace kits
