/*
 * Holds the behaviours for shooting, rocket, crash and crouch-hint moments of a level, which keep
 * no state in common. The shooting controller lists its targets when enabled, and RemoveEnemy
 * shrinks that list until an empty one brings up the blink panel. The rocket controller asks the
 * HUD for its weapon. Crash() starts a timed sequence that detaches the body, lights the fire and
 * clears the markers, and the trigger controller writes a hint into the HUD.
 */
#include "game/missions/ShootingTaskController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Text.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/OffScreenPointerItem.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "kits/minimap/MiniMapItem.h"

#include <algorithm>

namespace game {

CONVOY_REGISTER(ShootingTaskController)
CONVOY_REGISTER(RocketTaskController)
CONVOY_REGISTER(CrashController)
CONVOY_REGISTER(FPSTriggerController)

void ShootingTaskController::Reflect(engine::TypeBuilder<ShootingTaskController>& t) {
    t.Operation("RemoveEnemy", &ShootingTaskController::RemoveEnemy);
}

// The search begins at the parent, so a controller on the dying object itself does not count. An
// object without a parent gives null.
ShootingTaskController* ShootingTaskController::Above(engine::GameObject& dying) {
    engine::Transform* parent = dying.transform().parent();
    return parent ? parent->GetComponentInParent<ShootingTaskController>(true) : nullptr;
}

void ShootingTaskController::OnEnable() {
    // Emptied first, so that enabling the task again does not list the same robbers twice.
    enemies.clear();
    // The targets are the direct children of the second child, and each one is a single entry even
    // if it is a group. With fewer than two children the list stays empty.
    enemiesParent = transform().childCount() > 1 ? transform().GetChild(1) : nullptr;
    if (engine::Transform* robbers = enemiesParent)
        for (int i = 0; i < robbers->childCount(); ++i)
            enemies.emplace_back(&robbers->GetChild(i)->gameObject());
    else
        engine::Log::Warning("ShootingTaskController on '", gameObject().Path(), "': no robbers (second child)");

    GameController* gc = GameController::instance;
    if (gc && gc->GameCharacters) gc->GameCharacters->SetActive(false);
    if (LevelsUIManager* ui = LevelsUIManager::instance) ui->SelectWeapon(TaskWeapon);
    if (gc && gc->Traffic) gc->Traffic->SetActive(false);
}

// Passing null only drops entries whose objects are already gone. The emptiness test runs on every
// call, not just when an entry was removed, so a further call with an empty list asks for the
// blink panel again.
void ShootingTaskController::RemoveEnemy(engine::GameObject* enemyToRemove) {
    // A robber inside a group (a car and its gunmen) counts for the group, which is down once no
    // robber in it is still standing.
    auto done = [enemyToRemove](const engine::Ref<engine::GameObject>& e) {
        if (!e) return true; // removed from the scene by other means: it holds nothing up
        if (!enemyToRemove) return false;
        if (e.get() == enemyToRemove) return true;
        bool inside = false;
        // Walks up from the reported robber to see whether this entry is one of its ancestors, at
        // whatever depth.
        for (engine::Transform* t = enemyToRemove->transform().parent(); t && !inside; t = t->parent())
            inside = &t->gameObject() == e.get();
        if (!inside) return false;
        // The reported robber is left out of the test, so its own isDead need not be set yet, but
        // the others must have theirs set. For a car with two gunmen, the first report finds the
        // second still standing and keeps the car; the second report drops it.
        for (EnemyVehicleCharacterDamage* robber : e->GetComponentsInChildren<EnemyVehicleCharacterDamage>(true))
            if (&robber->gameObject() != enemyToRemove && !robber->isDead) return false;
        return true;
    };
    enemies.erase(std::remove_if(enemies.begin(), enemies.end(), done), enemies.end());
    if (enemies.empty())
        if (LevelsUIManager* ui = LevelsUIManager::instance) ui->EnableBlinkPanel();
}

void RocketTaskController::Reflect(engine::TypeBuilder<RocketTaskController>& t) {
    t.Field("objectToDestroy", &RocketTaskController::objectToDestroy);
    t.Field("indicatorMaterial", &RocketTaskController::indicatorMaterial);
}

void RocketTaskController::OnEnable() {
    if (LevelsUIManager* ui = LevelsUIManager::instance) ui->ActivateRocket();
}

void CrashController::Reflect(engine::TypeBuilder<CrashController>& t) {
    t.Field("body", &CrashController::body);
    t.Field("fire", &CrashController::fire);
    t.Field("shouldDestroyVehicle", &CrashController::shouldDestroyVehicle);
    t.Operation("Crash", &CrashController::Crash);
    t.Operation("waitGameOver", &CrashController::waitGameOver);
}

void CrashController::Crash() { StartSequence("waitGameOver", waitGameOver()); }

engine::Sequence CrashController::waitGameOver() {
    co_await engine::WaitSeconds(0.05);
    // Detached before the vehicle may be destroyed below, so that a shell that was its child is
    // not destroyed along with it.
    if (engine::Transform* shell = body) shell->SetParent(nullptr, true);
    if (engine::GameObject* flames = fire) {
        for (int i = 0; i < flames->transform().childCount(); ++i)
            flames->transform().GetChild(i)->gameObject().SetActive(true);
    } else {
        engine::Log::Warning("CrashController on '", gameObject().Path(), "': no fire to light");
    }
    co_await engine::WaitSeconds(1);
    // Destruction waits for the end of the frame, so the lookups below still find the vehicle's
    // children. The icon and pointer are cleared whether or not the vehicle goes.
    if (shouldDestroyVehicle) engine::Destroy(&gameObject());
    if (auto* icon = GetComponentInChildren<kits::minimap::MiniMapItem>(true)) icon->HideItem();
    if (auto* pointer = GetComponentInChildren<OffScreenPointerItem>(true)) pointer->RemoveItem();
}

void FPSTriggerController::Reflect(engine::TypeBuilder<FPSTriggerController>&) {}

// Looked up once; while the reference is null, entering a crouch zone changes nothing.
void FPSTriggerController::Start() { m_levelUIManager = LevelsUIManager::instance; }

void FPSTriggerController::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag(CrouchZoneTag)) return;
    // Only the text is set here; showing the panel is not part of this method.
    if (LevelsUIManager* ui = m_levelUIManager)
        if (engine::Text* text = ui->NotificationPanelText) text->SetText(CrouchHint);
}

} // namespace game
