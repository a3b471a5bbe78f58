/*
 * Slides a vehicle's front camera viewpoint from one point to another as a sequence, one small
 * step per frame, until it arrives or its end point is gone.
 */
#include "game/world/VehicleCameraAngles.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"

namespace game {

CONVOY_REGISTER(VehicleCameraAngles)

void VehicleCameraAngles::Reflect(engine::TypeBuilder<VehicleCameraAngles>& t) {
    t.Field("startTransform", &VehicleCameraAngles::startTransform);
    t.Field("endTransform", &VehicleCameraAngles::endTransform);
    t.Field("m_cameraAngles", &VehicleCameraAngles::m_cameraAngles);
    t.Operation("MoveTransform", &VehicleCameraAngles::MoveTransform);
}

engine::Sequence VehicleCameraAngles::MoveTransform() {
    engine::GameObject* front = m_cameraAngles.FrontCameraForward.get();
    if (!endTransform || !front) co_return;
    engine::Transform& view = front->transform();
    if (startTransform) view.SetPosition(startTransform->position());
    // The end point is read anew each frame, so the slide follows it while the vehicle moves.
    while (endTransform) {
        engine::Vector3 to = endTransform->position();
        engine::Vector3 at = view.position();
        // Through a parent's pose the position may miss the end by a rounding error.
        if (engine::Vector3::Distance(at, to) <= 1e-5f) break;
        // MoveTowards does not overshoot: 0.05 m is covered in steps of 0.02, 0.02 and 0.01. The
        // step is per frame, so the time taken depends on the frame rate.
        view.SetPosition(engine::Vector3::MoveTowards(at, to, SlideStep));
        co_await engine::NextFrame();
    }
}

} // namespace game
