/*
 * Moves the camera once per LateUpdate in three steps: Goal works out the wanted pose for the
 * mode, the camera eases part of the way there, and KeepClear pulls the eased position in front of
 * obstacles. Goal advances the follow and orbit angles as it runs, so calling it twice in a frame
 * would turn the view twice. Without the target its mode needs, the camera stays where it is.
 */
#include "kits/vehicle/VehicleCameraController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/serialize/Fields.h"
#include "kits/vehicle/VehicleViewConfig.h"

#include <algorithm>
#include <cmath>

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
    t.Field("collisionRadius", &VehicleCameraController::collisionRadius);
    t.Field("collisionMinDistance", &VehicleCameraController::collisionMinDistance);
    t.Operation("Configure", &VehicleCameraController::Configure);
}

void VehicleCameraController::Configure(VehicleViewConfig* config) {
    // Without a configuration the previous targets, mode and distances stay in force.
    if (!config) {
        Log::Warning("VehicleCameraController on '", gameObject().Path(), "': no view configuration to take");
        return;
    }
    Transform* point = &config->LookAt();
    target = point;
    fixedTarget = point;
    // The mode is copied once and may be changed afterwards, while the distances are read from the
    // configuration on every frame.
    mode = config->mode;
    viewConfig_ = config;
}

bool VehicleCameraController::Goal(Vector3& position, Quaternion& rotation) {
    VehicleViewConfig* cfg = viewConfig_.get();
    float distance = cfg ? cfg->viewDistance : viewDistance;
    float height = cfg ? cfg->viewHeight : viewHeight;
    float damping = cfg ? cfg->viewDamping : viewDamping;
    // The minimum wins over a smaller setting: a distance of 2 with a minimum of 3.8 gives 3.8.
    distance = std::max(distance, cfg ? cfg->viewMinDistance : viewMinDistance);
    height = std::max(height, cfg ? cfg->viewMinHeight : viewMinHeight);
    const float dt = Time::DeltaTime();
    int m = mode;
    // The mode is a plain int that data can set, so an unknown number is treated as SmoothFollow.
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
    // On the first following frame, or on a switch between the two following modes, the heading
    // starts at the target's own, so the view does not swing in from an old angle.
    if (m != lastMode_ || !hasYaw_) {
        followYaw_ = targetYaw;
        if (m == Orbit && lastMode_ != Orbit) orbitYaw = targetYaw;
        hasYaw_ = true;
    }
    lastMode_ = m;
    if (m == SmoothFollow) {
        // Exponential decay keeps the turning rate independent of the frame rate: damping 3 at
        // 1/60 s closes about 4.9 % of the angle. Negative damping counts as 0 and holds the
        // heading.
        followYaw_ = Mathf::LerpAngle(followYaw_, targetYaw, 1.0f - std::exp(-std::max(damping, 0.0f) * dt));
        position =
            focus + Quaternion::Euler(0, followYaw_, 0) * Vector3::Back() * distance + Vector3::Up() * height;
    } else {
        orbitYaw += Input::GetAxis(orbitXAxis) * orbitSpeed * dt;
        // The limits stop short of straight up or down, where the look direction would be parallel
        // to the up axis.
        orbitPitch = Mathf::Clamp(orbitPitch - Input::GetAxis(orbitYAxis) * orbitSpeed * dt, -10.0f, 80.0f);
        position = focus + Quaternion::Euler(orbitPitch, orbitYaw, 0) * Vector3::Back() * distance;
    }
    Vector3 look = focus - position;
    // A camera right on the focus has no look direction, so it takes the target's rotation.
    rotation = look.SqrMagnitude() > 1e-8f ? Quaternion::LookRotation(look) : t->rotation();
    return true;
}

float VehicleCameraController::ApproachFraction(float perFrame, float dt) {
    float f = Mathf::Clamp01(perFrame);
    // Tested before dt, so a full share arrives even in a frame of zero length.
    if (f >= 1.0f) return 1.0f;
    if (f <= 0.0f || dt <= 0.0f) return 0.0f;
    // The same share of the way per sixtieth of a second, whatever the frame rate.
    return 1.0f - std::pow(1.0f - f, dt * ReferenceFrameRate);
}

Vector3 VehicleCameraController::KeepClear(Vector3 focus, Vector3 position) const {
    if (collisionRadius <= 0) return position;
    const Vector3 away = position - focus;
    const float length = away.Magnitude();
    if (length < 1e-4f) return position;
    const Vector3 dir = away / length;
    // The root stands for the whole vehicle: a hit on any object below it is passed over. Without
    // a target every hit blocks.
    Transform* own = target.get() ? &target.get()->root() : nullptr;
    float from = 0;
    // The followed vehicle's own body never blocks the view of it: cast again past its parts.
    for (int tries = 0; tries < 4 && from < length; ++tries) {
        RaycastHit hit;
        if (!Physics::SphereCast(focus + dir * from, collisionRadius, dir, hit, length - from,
                                 LayerMask::DefaultRaycastLayers(), QueryTriggerInteraction::Ignore))
            return position;
        // The cast starts at `from`, so this turns the hit back into a distance from the focus.
        const float at = from + hit.distance;
        GameObject* hitObject = hit.gameObject();
        if (!own || !hitObject || &hitObject->transform().root() != own)
            return focus + dir * std::min(length, std::max(at, collisionMinDistance));
        // With a radius of 0.35 the next cast starts 0.75 beyond the contact, past the part just
        // hit.
        from = at + collisionRadius * 2 + 0.05f;
    }
    return position;
}

void VehicleCameraController::LateUpdate() {
    Vector3 p;
    Quaternion r;
    if (!Goal(p, r)) return;
    float k = ApproachFraction(lerpTime, Time::DeltaTime());
    Transform& cam = transform();
    Vector3 at = Vector3::Lerp(cam.position(), p, k);
    Quaternion turn = Quaternion::Slerp(cam.rotation(), r, k);
    // Walls and trunks between the vehicle and the camera pull it in at once, never through.
    if (mode != Fixed)
        if (Transform* t = target.get()) {
            const Vector3 focus = t->position();
            // The eased position is checked, not the goal, because that is where the camera will
            // really stand this frame.
            const Vector3 clear = KeepClear(focus, at);
            // The eased rotation is kept unless the camera was moved; from the new place it would
            // no longer point at the target.
            if ((clear - at).SqrMagnitude() > 1e-8f) {
                at = clear;
                const Vector3 look = focus - at;
                if (look.SqrMagnitude() > 1e-6f) turn = Quaternion::LookRotation(look);
            }
        }
    cam.SetPositionAndRotation(at, turn);
}

} // namespace kits
