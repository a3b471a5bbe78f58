#include "ShooterPilot.h"

#include "FootPilot.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/ShootingTaskController.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "kits/fps/FirstPersonCamera.h"

#include <cmath>

namespace playthrough {

void ShooterPilot::Release() {
    engine::Input::SetButton("Fire", false);
    engine::Input::SetAxis("Mouse X", 0.0f);
    engine::Input::SetAxis("Mouse Y", 0.0f);
    active_ = false;
}

void ShooterPilot::Fight() {
    game::GameController* gc = game::GameController::instance;
    engine::GameObject* camera = gc ? gc->fpsCamera.get() : nullptr;
    game::LevelsController* levels = gc ? gc->m_levelController.get() : nullptr;
    engine::GameObject* task = levels ? levels->getCurrentTask() : nullptr;
    auto* fight = task ? task->GetComponent<game::ShootingTaskController>() : nullptr;
    if (!camera || !camera->activeInHierarchy() || !fight) {
        if (active_) Release();
        seen_.clear();
        return;
    }
    active_ = true;
    // What the player sees: the robbers standing in front of the view, and where on the screen.
    Seen now{engine::Time::UnscaledTime(), 0, 0, false};
    float best = 1e9f;
    const engine::Transform& view = camera->transform();
    for (const auto& group : fight->enemies) {
        if (!group) continue;
        for (auto* robber : group->GetComponentsInChildren<game::EnemyVehicleCharacterDamage>()) {
            if (robber->isDead) continue;
            const engine::Vector3 chest = robber->transform().position() + engine::Vector3{0, 1.25f, 0};
            const engine::Vector3 local = engine::Quaternion::Inverse(view.rotation()) * (chest - view.position());
            if (local.z <= 0.5f) continue; // behind: not on the screen
            float yaw = 0;
            FootPilot::Bearing(*camera, chest, yaw);
            const float pitch = std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z)) * engine::Mathf::Rad2Deg;
            const float off = std::fabs(yaw) + std::fabs(pitch);
            if (off < best) {
                best = off;
                now = {now.at, yaw, pitch, true};
            }
        }
    }
    seen_.push_back(now);
    while (seen_.size() > 1 && seen_[1].at <= now.at - reactionSeconds)
        seen_.pop_front();
    if (seen_.front().at > now.at - reactionSeconds) return;
    const Seen acted = seen_.front();

    auto* look = camera->GetComponent<kits::fps::FirstPersonCamera>();
    const float perUnit = look && look->sensitivity > 0.0f ? look->sensitivity : 1.0f;
    if (!acted.any) {
        // Nobody in view: look round for them.
        engine::Input::SetAxis("Mouse X", maxDrag * 0.5f);
        engine::Input::SetAxis("Mouse Y", 0.0f);
        turns_.push_back({now.at, maxDrag * 0.5f * perUnit, 0.0f});
        engine::Input::SetButton("Fire", false);
        return;
    }
    float yaw = acted.yaw, pitch = acted.pitch;
    while (!turns_.empty() && turns_.front().at <= acted.at)
        turns_.pop_front();
    for (const Turn& t : turns_) {
        yaw -= t.yaw;
        pitch -= t.pitch;
    }
    const float dragX = engine::Mathf::Clamp(yaw * turnShare / perUnit, -maxDrag, maxDrag);
    const float dragY = engine::Mathf::Clamp(pitch * turnShare / perUnit, -maxDrag, maxDrag);
    engine::Input::SetAxis("Mouse X", dragX);
    engine::Input::SetAxis("Mouse Y", dragY);
    turns_.push_back({now.at, dragX * perUnit, dragY * perUnit});
    // Taps, as a player does with a gun that fires once a press.
    const bool aimed = std::fabs(yaw) < onTarget && std::fabs(pitch) < onTarget * 2;
    tap_ = aimed && !tap_;
    engine::Input::SetButton("Fire", tap_);
}

} // namespace playthrough
