/*
 * Publishes the scene-wide references under their serialized names and settles the scene's start
 * state in two steps. Waking finds the level controller among the children and registers this
 * object as `instance`, through which other components reach the fields. Starting then activates
 * the one mode root that fits the carried mode.
 */
#include "game/missions/GameController.h"

#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/core/Singleton.h"
#include "game/missions/LevelsController.h"
#include "game/world/PlayerController.h"
#include "kits/indicator/OffScreenIndicator.h"
#include "kits/minimap/MiniMap.h"
#include "kits/vehicle/VehicleCameraController.h"
#include "kits/vehicle/VehicleViewConfig.h"

namespace game {

CONVOY_REGISTER(GameController)

void GameController::Reflect(engine::TypeBuilder<GameController>& t) {
    t.Field("miniMap", &GameController::miniMap);
    t.Field("m_OffScreenIndicator", &GameController::m_OffScreenIndicator);
    t.Field("m_playerController", &GameController::m_playerController);
    t.Field("vehicleCamera", &GameController::vehicleCamera);
    t.Field("fpsCamera", &GameController::fpsCamera);
    t.Field("prevFpsCamera", &GameController::prevFpsCamera);
    t.Field("ammoTemplates", &GameController::ammoTemplates);
    t.Field("minimapIconsParent", &GameController::minimapIconsParent);
    t.Field("VanWaypointManager", &GameController::VanWaypointManager);
    t.Field("GameCharacters", &GameController::GameCharacters);
    t.Field("Traffic", &GameController::Traffic);
    t.Field("m_levelController", &GameController::m_levelController);
    t.Operation("LockModes", &GameController::LockModes);
    t.Operation("ChangeFpsCamera", &GameController::ChangeFpsCamera);
}

void GameController::MakeSingleton(bool shouldUsePreviousObject, bool shouldDestroyOnLoad) {
    // The `game::` prefix is needed: inside this member the bare name would find the method itself
    // and hide the free function.
    game::MakeSingleton(*this, instance, shouldUsePreviousObject, shouldDestroyOnLoad);
}

void GameController::Awake() {
    m_levelController = GetComponentInChildren<LevelsController>(true);
    MakeSingleton(false, true);
}

void GameController::Start() { LockModes(); }

// A mode without a matching child, such as 2 with two children, leaves all roots inactive.
void GameController::LockModes() {
    const int mode = SceneController::Mode();
    if (mode == 1) engine::Prefs::SetInt(PrefKeys::ModeUnlocked, 0);
    for (int i = 0; i < transform().childCount(); ++i)
        transform().GetChild(i)->gameObject().SetActive(i == mode);
}

// The outgoing camera must be saved before it is replaced. Just one step back is kept, so passing
// the current camera again makes both fields equal.
void GameController::ChangeFpsCamera(engine::GameObject* newFpsCamera) {
    prevFpsCamera = fpsCamera;
    fpsCamera = newFpsCamera;
}

} // namespace game
