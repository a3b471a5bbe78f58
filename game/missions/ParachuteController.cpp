/*
 * Moves the object towards its destination by a fixed step per frame, then plays a landing clip
 * while moving the camera by hand. Enabling starts Glide, which waits for GameController, gives
 * the vehicle camera its viewpoint, glides, and then takes the camera over from its controller.
 * OnDisable hands it back, with cameraTaken_ as the link between the two.
 */
#include "game/missions/ParachuteController.h"

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/serialize/Fields.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsUIManager.h"
#include "kits/vehicle/VehicleCameraController.h"
#include "kits/vehicle/VehicleViewConfig.h"

namespace game {

CONVOY_REGISTER(ParachuteController)

void ParachuteController::Reflect(engine::TypeBuilder<ParachuteController>& t) {
    t.Field("speed", &ParachuteController::speed);
    t.Field("destinationPoint", &ParachuteController::destinationPoint);
    t.Field("fpView", &ParachuteController::fpView);
    t.Field("up", &ParachuteController::up);
    t.Field("forward", &ParachuteController::forward);
    t.Field("doLanding", &ParachuteController::doLanding);
    t.Operation("startLanding", &ParachuteController::startLanding);
}

void ParachuteController::Start() {
    if (!anim) anim = GetComponentInChildren<engine::Animation>();
}

void ParachuteController::OnEnable() { StartSequence("Glide", Glide()); }

// cameraTaken_ limits this to a camera that Glide has switched off, so disabling during the glide
// leaves the controller as it is.
void ParachuteController::OnDisable() {
    // The follow camera is needed again by whatever task comes next.
    if (cameraTaken_ && m_vehicleCamera) m_vehicleCamera->SetEnabled(true);
    cameraTaken_ = false;
}

// Each call changes up and forward, so the goal depends on how often this is called: from 10 and
// -6 the first call gives 10.01 and -6.01. The offset runs along the world axes, not the figure's
// facing.
engine::Vector3 ParachuteController::TargetPosition() {
    up += OffsetDrift;
    forward -= OffsetDrift;
    const engine::Transform& figure = anim ? anim->transform() : transform();
    return figure.position() + engine::Vector3{0, up, forward};
}

engine::Sequence ParachuteController::Glide() {
    while (!GameController::instance)
        co_await engine::NextFrame();
    m_vehicleCamera = GameController::instance->vehicleCamera;
    if (kits::VehicleCameraController* cam = m_vehicleCamera) {
        m_camera = &cam->transform();
        // A viewpoint with its own view settings is followed with them (a smooth chase behind the
        // canopy); a bare one only becomes what the camera looks at.
        auto* view = fpView ? fpView->GetComponent<kits::VehicleViewConfig>() : nullptr;
        if (view) cam->Configure(view);
        else cam->target = fpView;
    }
    if (!destinationPoint)
        engine::Log::Warning("ParachuteController on '", gameObject().Path(), "': no destination; it lands where it is");

    // The exact comparison relies on MoveTowards landing on the target itself once it is within a
    // step. startLanding() ends the glide early, wherever the object is by then, and a missing
    // destination skips it.
    while (!doLanding && destinationPoint && transform().position() != destinationPoint->position()) {
        transform().SetPosition(
            engine::Vector3::MoveTowards(transform().position(), destinationPoint->position(), GlideStep));
        co_await engine::NextFrame();
    }

    kits::VehicleCameraController* cam = m_vehicleCamera;
    // m_camera is the controller's own transform, so the controller is switched off before the
    // landing moves that transform directly.
    if (cam) {
        cam->SetEnabled(false);
        cameraTaken_ = true;
    }
    engine::Transform* camera = m_camera;
    if (camera) camera->SetPosition(TargetPosition() + engine::Vector3{0, 1.2f, -0.8f});
    float limit = 0;
    // limit stays 0 when there is no animation or Play() fails, so the loop is skipped and the
    // blink panel comes up at once. A clip of 3 seconds gives a limit of 4.
    if (anim && anim->Play()) limit = (anim->clip ? anim->clip->length : 0) + LandingGrace;
    for (float played = 0; anim && anim->IsPlaying() && played < limit; played += engine::Time::DeltaTime()) {
        if (camera) {
            // The camera looks at this object's own transform, while TargetPosition() follows the
            // animated figure when there is one.
            camera->SetRotation(engine::Quaternion::LookRotation(transform().position() - camera->position()));
            camera->SetPosition(engine::Vector3::MoveTowards(camera->position(), TargetPosition(), speed));
        }
        co_await engine::NextFrame();
    }
    if (LevelsUIManager* ui = LevelsUIManager::instance) ui->EnableBlinkPanel();
}

} // namespace game
