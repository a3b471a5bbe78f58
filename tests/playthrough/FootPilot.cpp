/*
 * Steers the on-foot player toward the current task's parking spot through scripted input alone.
 * Each call to Walk measures the bearing from the camera to the spot, queues it with its time,
 * then acts on an older sample to set the look axis and the Forward and Jump buttons. Release puts
 * those inputs back to rest, and Walk calls it too when the player, camera or spot goes away.
 */
#include "FootPilot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/fps/ArmouredRigidbody.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/ParkingController.h"
#include "game/world/PlayerController.h"
#include "kits/fps/FirstPersonCamera.h"

#include <cmath>

namespace playthrough {

// The offset is turned into the camera's own frame, so a target at local (1, 0, 1) gives 45
// degrees and one at (-1, 0, 0) gives -90. A target straight above or below has no bearing: the
// result is false and `degrees` stays untouched.
bool FootPilot::Bearing(engine::GameObject& camera, engine::Vector3 target, float& degrees) {
    const engine::Transform& view = camera.transform();
    const engine::Vector3 local = engine::Quaternion::Inverse(view.rotation()) * (target - view.position());
    if (local.x == 0.0f && local.z == 0.0f) return false;
    degrees = std::atan2(local.x, local.z) * engine::Mathf::Rad2Deg;
    return true;
}

void FootPilot::Release() {
    engine::Input::SetButton("Forward", false);
    engine::Input::SetButton("Jump", false);
    engine::Input::SetAxis("Mouse X", 0.0f);
    walking_ = false;
}

void FootPilot::Walk() {
    game::GameController* gc = game::GameController::instance;
    game::PlayerController* players = gc ? gc->m_playerController.get() : nullptr;
    engine::GameObject* entry = players ? players->m_player() : nullptr;
    engine::GameObject* body = entry ? game::PlayerController::FirstPersonPlayerObject(
                                           *players->current())
                                     : nullptr;
    auto* walker = body ? body->GetComponent<game::ArmouredRigidbody>() : nullptr;
    engine::GameObject* camera = gc ? gc->fpsCamera.get() : nullptr;
    game::LevelsController* levels = gc ? gc->m_levelController.get() : nullptr;
    engine::GameObject* task = levels ? levels->getCurrentTask() : nullptr;
    auto* spot = task ? task->GetComponentInChildren<game::ParkingController>() : nullptr;
    if (!walker || !body->activeInHierarchy() || !camera || !spot) {
        // Released only if this pilot was walking, so an idle one does not overwrite inputs that
        // something else is scripting.
        if (walking_) Release();
        seen_.clear();
        return;
    }
    walking_ = true;
    const float now = engine::Time::UnscaledTime();
    float bearing = 0.0f;
    if (Bearing(*camera, spot->transform().position(), bearing)) seen_.push_back({now, bearing});
    // Leaves the newest sample that is old enough at the front. With a delay of 0.25, samples at
    // 1.00, 1.02 and 1.04 and now at 1.28, the first is dropped and 1.02 is used.
    while (seen_.size() > 1 && seen_[1].at <= now - reactionSeconds)
        seen_.pop_front();
    if (seen_.empty() || seen_.front().at > now - reactionSeconds) return;
    const float acted = seen_.front().bearing;

    // Mouse motion in the units of the look axis: the camera turns sensitivity degrees per unit.
    auto* look = camera->GetComponent<kits::fps::FirstPersonCamera>();
    const float perUnit = look && look->sensitivity > 0.0f ? look->sensitivity : 1.0f;
    // At a share of 0.25 and a sensitivity of 1, 8 degrees gives a drag of 2, while 40 degrees
    // would give 10 and is held to 4.
    const float drag = engine::Mathf::Clamp(acted * turnShare / perUnit, -maxDrag, maxDrag);
    engine::Input::SetAxis("Mouse X", drag);
    const bool ahead = std::fabs(acted) < 30.0f;
    engine::Input::SetButton("Forward", ahead);

    const engine::Vector3 p = body->transform().position();
    // Height is left out, so rising on the spot still counts as stuck and Jump stays held until
    // the body gains ground.
    const float moved = (engine::Vector3{p.x, 0, p.z} - engine::Vector3{lastPosition_.x, 0, lastPosition_.z}).Magnitude();
    lastPosition_ = p;
    stuckFor_ = ahead && moved < 0.01f ? stuckFor_ + engine::Time::UnscaledDeltaTime() : 0.0f;
    // Walked into a kerb or a step it does not climb: hop up it.
    engine::Input::SetButton("Jump", stuckFor_ > 0.6f);
}

} // namespace playthrough
