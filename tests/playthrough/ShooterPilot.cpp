#include "ShooterPilot.h"

#include "FootPilot.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/platform/Prefs.h"
#include "game/core/PrefKeys.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/ShootingTaskController.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "game/weapons/ExplosiveObject.h"
#include "game/world/ArmouredVanController.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "game/world/OpenWorldController.h"
#include "kits/fps/FirstPersonCamera.h"
#include "kits/minimap/MiniMapItem.h"
#include "kits/weapons/AmmoPickup.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace playthrough {

namespace {
// Whether nothing but the robber himself stands between the eye and his chest (the player's own
// body, round the eye, hides nothing).
bool InSight(const engine::Transform& eyeOf, engine::Vector3 chest, const engine::Transform& robber) {
    const engine::Vector3 eye = eyeOf.position();
    const engine::Vector3 to = chest - eye;
    const float distance = to.Magnitude();
    float nearest = distance;
    const engine::Transform* first = nullptr;
    for (const engine::RaycastHit& hit :
         engine::Physics::RaycastAll(eye, to / distance, distance, engine::LayerMask::DefaultRaycastLayers(),
                                     engine::QueryTriggerInteraction::Ignore)) {
        // The eye's own player: everything under the object the camera sits in.
        const engine::Transform* player = eyeOf.parent() ? eyeOf.parent() : &eyeOf;
        bool own = false;
        for (const engine::Transform* t = hit.transform; t && !own; t = t->parent())
            own = t == player;
        if (!own && hit.distance < nearest) {
            nearest = hit.distance;
            first = hit.transform;
        }
    }
    if (!first) return true;
    for (const engine::Transform* t = first; t; t = t->parent())
        if (t == &robber) return true;
    return nearest > distance - 0.4f;
}
// Where a player aims: at the middle of a car, at the chest of a man.
engine::Vector3 AimPoint(const engine::Component& robber) {
    for (const engine::Collider* c : robber.GetComponentsInChildren<engine::Collider>()) {
        if (c->isTrigger()) continue;
        const engine::Bounds b = c->bounds();
        if (b.extents.x > 0.75f && b.extents.z > 0.75f) return b.center;
    }
    return robber.transform().position() + engine::Vector3{0, 1.25f, 0};
}
} // namespace

bool ShooterPilot::NextCorner(engine::Vector3 from, engine::Vector3 to, float now, engine::Vector3& corner) {
    // The way there along the streets, as a player who knows the town walks it: looked at again every
    // second, or when the mark has moved on.
    if (now >= replanAt_ || engine::Vector3::Distance(to, pathTo_) > 3.0f) {
        replanAt_ = now + 1.0f;
        pathTo_ = to;
        if (!engine::NavMesh::CalculatePath(from, to, engine::NavMesh::AllAreas, path_)) path_.ClearCorners();
    }
    const auto flat = [](engine::Vector3 a, engine::Vector3 b) {
        return engine::Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
    };
    // Corners passed or at the feet are done with.
    while (path_.corners.size() > 1 && flat(path_.corners.front(), from) < 1.5f)
        path_.corners.erase(path_.corners.begin());
    corner = path_.corners.empty() ? to : path_.corners.front();
    corner.y = from.y + 1.2f;
    return true;
}

bool ShooterPilot::FetchAmmo(engine::GameObject& camera) {
    // A number key pressed on the last frame is let go again.
    if (switchKey_ > 0) engine::Input::SetButton("Select Weapon " + std::to_string(switchKey_), false);
    switchKey_ = 0;
    // The ammunition counter at nothing: the gun in the hands has neither a round in the clip nor
    // any to load.
    const game::ArmouredWeaponBehaviour* gun = nullptr;
    for (auto* w : camera.GetComponentsInChildren<game::ArmouredWeaponBehaviour>())
        if (w->gameObject().activeInHierarchy()) gun = w;
    if (!gun || gun->ammo > 0 || gun->bulletsLeft > 0) {
        if (gun) triedGuns_.clear();
        fetching_ = false;
        return false;
    }
    if (SwitchGun(camera, *gun)) return true;
    // The nearest glowing box lying about (the HUD has said to go and find it).
    const engine::Vector3 at = camera.transform().position();
    const engine::Transform* box = nullptr;
    for (auto* pickup : engine::FindObjectsOfType<kits::weapons::AmmoPickup>())
        if (!box || engine::Vector3::Distance(pickup->transform().position(), at) <
                        engine::Vector3::Distance(box->position(), at))
            box = &pickup->transform();
    if (!box) return false;
    if (!fetching_) Release();
    fetching_ = true;
    auto* look = camera.GetComponent<kits::fps::FirstPersonCamera>();
    const float perUnit = look && look->sensitivity > 0.0f ? look->sensitivity : 1.0f;
    // The box's own collider keeps the walker about a metre off its middle; from there the use ray
    // still reaches it.
    constexpr float kAtBox = 1.2f;
    const engine::Vector3 boxAt = box->position();
    const float flat = engine::Vector3::Distance({boxAt.x, 0, boxAt.z}, {at.x, 0, at.z});
    engine::Vector3 heading = boxAt;
    if (flat > kAtBox) NextCorner(at, boxAt, engine::Time::UnscaledTime(), heading);
    float yaw = 0;
    FootPilot::Bearing(camera, heading, yaw);
    float pitch = 0;
    if (flat <= kAtBox) {
        // At the box: look down at it and tap Use (press, let go, press again) with it in the middle.
        const engine::Vector3 local =
            engine::Quaternion::Inverse(camera.transform().rotation()) * (boxAt - at);
        pitch =
            std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z)) * engine::Mathf::Rad2Deg;
    }
    engine::Input::SetAxis("Mouse X", engine::Mathf::Clamp(yaw * turnShare / perUnit, -maxDrag, maxDrag));
    engine::Input::SetAxis("Mouse Y", engine::Mathf::Clamp(pitch * turnShare / perUnit, -maxDrag, maxDrag));
    const bool walk = flat > kAtBox && std::fabs(yaw) < 30.0f;
    engine::Input::SetButton("Forward", walk);
    const float moved = engine::Vector3::Distance(at, lastPosition_);
    lastPosition_ = at;
    stuckFor_ = walk && moved < 0.01f ? stuckFor_ + engine::Time::UnscaledDeltaTime() : 0.0f;
    engine::Input::SetButton("Jump", stuckFor_ > 0.6f);
    tapUse_ = flat <= kAtBox && std::fabs(yaw) < 5.0f && std::fabs(pitch) < 5.0f && (++useFrames_ / 4) % 2 == 0;
    engine::Input::SetButton("Use", tapUse_);
    return true;
}

bool ShooterPilot::SwitchGun(engine::GameObject& camera, const game::ArmouredWeaponBehaviour& dry) {
    const float now = engine::Time::UnscaledTime();
    if (now < switchedAt_ + 1.5f) return true; // the gun is still being swapped
    for (auto* w : camera.GetComponentsInChildren<game::ArmouredWeaponBehaviour>(true)) {
        const int n = w->weaponNumber;
        if (w == &dry || n < 1 || n > 6 || (w->ammo <= 0 && w->bulletsLeft <= 0)) continue;
        // A gun whose button says LOCKED is not the player's; one tried already did not come out.
        if (engine::Prefs::GetInt(game::PrefKeys::Gun(n - 1)) != 1 ||
            std::find(triedGuns_.begin(), triedGuns_.end(), n) != triedGuns_.end())
            continue;
        triedGuns_.push_back(n);
        switchKey_ = n;
        switchedAt_ = now;
        engine::Input::SetAxis("Mouse X", 0.0f);
        engine::Input::SetAxis("Mouse Y", 0.0f);
        engine::Input::SetButton("Fire", false);
        engine::Input::SetButton("Forward", false);
        engine::Input::SetButton("Use", false);
        engine::Input::SetButton("Select Weapon " + std::to_string(n), true);
        return true;
    }
    return false;
}

void ShooterPilot::Release() {
    engine::Input::SetButton("Fire", false);
    engine::Input::SetButton("Zoom", false);
    engine::Input::SetButton("Forward", false);
    engine::Input::SetButton("Jump", false);
    engine::Input::SetButton("Use", false);
    if (switchKey_ > 0) engine::Input::SetButton("Select Weapon " + std::to_string(switchKey_), false);
    switchKey_ = 0;
    engine::Input::SetAxis("Mouse X", 0.0f);
    engine::Input::SetAxis("Mouse Y", 0.0f);
    active_ = false;
}

void ShooterPilot::Fight() {
    game::GameController* gc = game::GameController::instance;
    engine::GameObject* camera = gc ? gc->fpsCamera.get() : nullptr;
    // What the fight under way asks the player to hit, where the player would aim, and the marks
    // the minimap shows for them: the current task's robbers, free mode's current wave, or the
    // rocket task's targets while their markers stand over them.
    struct Target {
        engine::Vector3 aim;
        const engine::Transform* body;
    };
    std::vector<Target> targets;
    std::vector<engine::Vector3> marks;
    bool rocket = false;
    std::vector<engine::GameObject*> robbers;
    game::LevelsController* levels = gc ? gc->m_levelController.get() : nullptr;
    engine::GameObject* task =
        levels && levels->gameObject().activeInHierarchy() ? levels->getCurrentTask() : nullptr;
    if (auto* fight = task ? task->GetComponent<game::ShootingTaskController>() : nullptr) {
        for (const auto& group : fight->enemies)
            if (group) robbers.push_back(group.get());
    } else if (task && task->GetComponent<game::RocketTaskController>()) {
        rocket = true;
        for (auto* target : task->GetComponentsInChildren<game::DestroyWithRocketLauncher>()) {
            engine::GameObject* marker = target->indicator;
            if (!marker || !marker->activeInHierarchy()) continue; // its marker is down: it is burning
            auto* shape = target->GetComponent<engine::Collider>();
            const engine::Vector3 at = shape ? shape->bounds().center : target->transform().position();
            targets.push_back({at, &target->transform()});
            marks.push_back(at);
        }
    } else if (auto* world = engine::FindObjectOfType<game::OpenWorldController>();
               world && world->envNo >= 0 &&
               world->envNo < static_cast<int>(world->openWorldEnvironments.size())) {
        for (const auto& r : world->openWorldEnvironments[static_cast<size_t>(world->envNo)].enemies)
            if (r) robbers.push_back(r.get());
    } else if (auto* convoy = engine::FindObjectOfType<game::ArmouredVanController>();
               convoy && convoy->gameObject().activeInHierarchy() && convoy->enemyParent) {
        // On the van's roof: the robbers' cars on its tail.
        robbers.push_back(&convoy->enemyParent->gameObject());
    }
    for (engine::GameObject* group : robbers) {
        for (auto* robber : group->GetComponentsInChildren<game::EnemyVehicleCharacterDamage>())
            if (!robber->isDead)
                targets.push_back({AimPoint(*robber), &robber->transform()});
        for (auto* mark : group->GetComponentsInChildren<kits::minimap::MiniMapItem>())
            marks.push_back(mark->transform().position());
    }
    if (camera && camera->activeInHierarchy() && FetchAmmo(*camera)) return;
    if (!camera || !camera->activeInHierarchy() || (robbers.empty() && targets.empty())) {
        if (active_) Release();
        seen_.clear();
        return;
    }
    active_ = true;
    // What the player sees: the targets standing in front of the view, and where on the screen.
    Seen now{engine::Time::UnscaledTime(), 0, 0, false};
    float best = 1e9f;
    const engine::Transform& view = camera->transform();
    for (const Target& target : targets) {
        const engine::Vector3 local = engine::Quaternion::Inverse(view.rotation()) * (target.aim - view.position());
        if (local.z <= 0.5f) continue; // behind: not on the screen
        if (!InSight(view, target.aim, *target.body)) continue;
        float yaw = 0;
        FootPilot::Bearing(*camera, target.aim, yaw);
        const float pitch = std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z)) * engine::Mathf::Rad2Deg;
        const float off = std::fabs(yaw) + std::fabs(pitch);
        if (off < best) {
            best = off;
            now = {now.at, yaw, pitch, true, local.Magnitude()};
        }
    }
    seen_.push_back(now);
    while (seen_.size() > 1 && seen_[1].at <= now.at - reactionSeconds)
        seen_.pop_front();
    if (seen_.front().at > now.at - reactionSeconds) return;
    const Seen acted = seen_.front();

    auto* look = camera->GetComponent<kits::fps::FirstPersonCamera>();
    const float perUnit = look && look->sensitivity > 0.0f ? look->sensitivity : 1.0f;
    if (acted.any) lastSawAt_ = now.at;
    if (!acted.any) {
        engine::Input::SetButton("Fire", false);
        engine::Input::SetButton("Zoom", false);
        // Nobody in view: look round for them; after a while, head for the nearest robber's mark on
        // the minimap.
        const engine::Vector3 at = view.position();
        const engine::Vector3* nearest = nullptr;
        for (const engine::Vector3& mark : marks)
            if (!nearest || engine::Vector3::Distance(mark, at) < engine::Vector3::Distance(*nearest, at)) nearest = &mark;
        float drag = maxDrag * 0.5f, bearing = 0;
        bool walk = false;
        engine::Vector3 heading;
        if (now.at - lastSawAt_ > 5.0f && nearest && NextCorner(at, *nearest, now.at, heading) &&
            FootPilot::Bearing(*camera, heading, bearing)) {
            drag = engine::Mathf::Clamp(bearing * turnShare / perUnit, -maxDrag, maxDrag);
            walk = std::fabs(bearing) < 30.0f;
        }
        engine::Input::SetAxis("Mouse X", drag);
        engine::Input::SetAxis("Mouse Y", 0.0f);
        turns_.push_back({now.at, drag * perUnit, 0.0f});
        engine::Input::SetButton("Forward", walk);
        const float moved = engine::Vector3::Distance(at, lastPosition_);
        lastPosition_ = at;
        stuckFor_ = walk && moved < 0.01f ? stuckFor_ + engine::Time::UnscaledDeltaTime() : 0.0f;
        // Walked into a kerb or a step: hop up it.
        engine::Input::SetButton("Jump", stuckFor_ > 0.6f);
        return;
    }
    engine::Input::SetButton("Jump", false);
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
    // Farther away, the target is smaller on the screen: the crosshair has to sit closer to its middle.
    const float within = acted.distance > 0.0f
                             ? std::min(onTarget, std::atan(0.45f / acted.distance) * engine::Mathf::Rad2Deg)
                             : onTarget;
    const bool aimed = std::fabs(yaw) < within && std::fabs(pitch) < within * 1.5f;
    tap_ = aimed && !tap_ && !lookOnly;
    engine::Input::SetButton("Fire", tap_);
    engine::Input::SetButton("Zoom", !lookOnly);
    // A rocket is fired from where the player stands: the blast would reach a player close to it.
    engine::Input::SetButton("Forward", !rocket && acted.distance > closeIn && std::fabs(yaw) < 10.0f);
}

} // namespace playthrough
