/*
 * Places ammunition boxes at a task's spawn points when a weapon runs dry, and makes pickups glow.
 * RequestAmmoPickup finds the spawner that fits the game mode and passes it the weapon's index;
 * SpawnPickup then chooses template and spot, creates the box, trims the oldest ones and tells the
 * player to look for it. The spawner's children are the spots, so the child order is the order of
 * use. AmmoIndicator is independent of this and only animates its own material.
 */
#include "game/weapons/SpawnAmmoPickups.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/serialize/Fields.h"
#include "engine/serialize/Template.h"
#include "engine/ui/Button.h"
#include "game/core/SceneController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "game/world/OpenWorldController.h"

#include <algorithm>

namespace game {

CONVOY_REGISTER(SpawnAmmoPickups)
CONVOY_REGISTER(AmmoIndicator)

void SpawnAmmoPickups::Reflect(engine::TypeBuilder<SpawnAmmoPickups>& t) {
    t.Field("spawnIndex", &SpawnAmmoPickups::spawnIndex);
    t.Field("maxPickups", &SpawnAmmoPickups::maxPickups);
    t.Field("ammoTemplates", &SpawnAmmoPickups::ammoTemplates);
    t.Operation("SpawnPickup", &SpawnAmmoPickups::SpawnPickup);
}

void SpawnAmmoPickups::Awake() { gameControllerInstance = GameController::instance; }

// Counts live references instead of taking the size, since boxes that are gone stay in the list
// until the next spawn sweeps them out.
int SpawnAmmoPickups::livePickups() const {
    return static_cast<int>(std::count_if(pickups_.begin(), pickups_.end(), [](const auto& r) { return bool(r); }));
}

engine::GameObject* SpawnAmmoPickups::SpawnPickup(int weaponIndex) {
    // Falls back to the current instance in case none existed yet when Awake ran.
    GameController* game = gameControllerInstance ? gameControllerInstance.get() : GameController::instance.get();
    // The spawner's own templates win over the game's shared list. The two are not merged, so a
    // short list of its own hides the shared one entirely.
    const std::vector<engine::Template>* templates = !ammoTemplates.empty() ? &ammoTemplates
                                                     : game                 ? &game->ammoTemplates
                                                                            : nullptr;
    if (!templates) {
        engine::Log::Warning("SpawnAmmoPickups: no ammunition templates");
        return nullptr;
    }
    int index = weaponIndex;
    // A chosen weapon button overrides the caller's index: its place among its siblings is taken
    // as the template index, so button order and template order must match.
    if (LevelsUIManager* ui = LevelsUIManager::instance.get(); ui && ui->StartWeapon)
        index = ui->StartWeapon->transform().GetSiblingIndex();
    if (index < 0 || index >= static_cast<int>(templates->size()) || !(*templates)[static_cast<size_t>(index)]) {
        engine::Log::Warning("SpawnAmmoPickups: no ammunition template for weapon ", index);
        return nullptr;
    }
    int spots = transform().childCount();
    if (spots == 0) {
        engine::Log::Warning("SpawnAmmoPickups '", gameObject().Path(), "': no spawn points");
        return nullptr;
    }
    // Advances before use: from 0 with 3 spots, the boxes go to children 1, 2, 0 and so on. The
    // checks above return first, so a missing template does not use up a turn.
    spawnIndex = (spawnIndex + 1) % spots;
    engine::Transform* spot = transform().GetChild(spawnIndex);
    engine::GameObject* pickup =
        engine::Instantiate((*templates)[static_cast<size_t>(index)], spot->position(), spot->rotation());
    if (!pickup) return nullptr;
    // A run of dry guns does not litter the map: the oldest box still lying about goes.
    std::erase_if(pickups_, [](const auto& r) { return !r; });
    pickups_.push_back(pickup);
    // With maxPickups 3 and three boxes lying about, the fourth makes the size 4 and the front one
    // is destroyed. The floor of 1 keeps the box just placed even if maxPickups is 0 or less.
    while (static_cast<int>(pickups_.size()) > std::max(1, maxPickups)) {
        engine::Engine::Current().Destroy(pickups_.front().get());
        pickups_.pop_front();
    }
    if (LevelsUIManager* ui = LevelsUIManager::instance.get()) ui->ShowFindAmmoDialog();
    return pickup;
}

// Does nothing when no spawner is found.
void RequestAmmoPickup(ArmouredWeaponBehaviour& weapon) {
    SpawnAmmoPickups* spawner = nullptr;
    GameController* game = GameController::instance.get();
    LevelsController* levels = game ? game->m_levelController.get() : nullptr;
    // Mode 1 is free mode. It takes precedence over the levels, and without an OpenWorldController
    // it ends in the last branch, the first spawner found in the scene.
    bool freeMode = SceneController::instance && SceneController::instance->modeNumber == 1;
    if (levels && !freeMode) {
        // Only the level's current task may hold a spawner: a task without one gives nothing.
        if (engine::GameObject* task = levels->getCurrentTask()) spawner = task->GetComponentInChildren<SpawnAmmoPickups>();
    } else if (auto* world = freeMode ? engine::Engine::Current().FindObjectOfType<OpenWorldController>() : nullptr) {
        // Free mode: the ammunition turns up where the current wave fights.
        if (engine::GameObject* task = world->getCurrentTask()) spawner = task->GetComponentInChildren<SpawnAmmoPickups>();
    } else {
        spawner = engine::Engine::Current().FindObjectOfType<SpawnAmmoPickups>();
    }
    // Weapon 0 is empty hands: the shop's gun i is weapon i + 1.
    if (spawner) spawner->SpawnPickup(std::max(0, weapon.weaponNumber - 1));
}

void AmmoIndicator::Reflect(engine::TypeBuilder<AmmoIndicator>& t) {
    t.Field("floor", &AmmoIndicator::floor);
    t.Field("ceiling", &AmmoIndicator::ceiling);
}

void AmmoIndicator::Start() {
    if (auto* r = GetComponent<engine::Renderer>()) mat = r->material();
}

void AmmoIndicator::Update() {
    if (!mat) return;
    // With floor 0.2 and ceiling 0.8 the value climbs from 0.2 to 0.8 in 0.6 seconds and takes as
    // long to come back. A ceiling below the floor gives a length of 0 instead of a negative one.
    float glow = engine::Mathf::LinearToGamma(floor + engine::Mathf::PingPong(engine::Time::Now(), std::max(0.0f, ceiling - floor)));
    // The glow scales the material's own colour, read every frame, so a change of colour carries
    // over and a black material stays dark.
    engine::Color c = mat->color;
    mat->emissionColor = {c.r * glow, c.g * glow, c.b * glow, 1.0f};
}

} // namespace game
