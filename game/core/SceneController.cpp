/*
 * Holds the scene number and loads scenes by build index through the engine. The Goto, Reload,
 * Next and Previous calls first write SceneNumber and then go through LoadScene, which leaves that
 * field alone. The static readers Level and Mode let gameplay code ask for the carried choices
 * without holding a controller.
 */
#include "game/core/SceneController.h"

#include "engine/core/Engine.h"
#include "engine/serialize/Fields.h"
#include "game/core/Singleton.h"

namespace game {

CONVOY_REGISTER(SceneController)

void SceneController::Reflect(engine::TypeBuilder<SceneController>& t) {
    t.Field("prevSceneNumber", &SceneController::prevSceneNumber);
    t.Field("SceneNumber", &SceneController::SceneNumber);
    t.Field("modeNumber", &SceneController::modeNumber);
    t.Field("mainMenuSceneNo", &SceneController::mainMenuSceneNo);
    t.Field("LoadingSceneNo", &SceneController::LoadingSceneNo);
    t.Field("currentLevel", &SceneController::currentLevel);
    t.Field("currentVehicle", &SceneController::currentVehicle);
    t.Field("currentWeapon", &SceneController::currentWeapon);
    t.Field("CurrentSteeringMode", &SceneController::CurrentSteeringMode);
    t.Operation("getSceneNumber", &SceneController::getSceneNumber);
    t.Operation("LoadScene", &SceneController::LoadScene);
    t.Operation("GotoScene", &SceneController::GotoScene);
    t.Operation("ReloadScene", &SceneController::ReloadScene);
    t.Operation("NextScene", &SceneController::NextScene);
    t.Operation("PreviousScene", &SceneController::PreviousScene);
    t.Operation("GotoMainMenu", &SceneController::GotoMainMenu);
    t.Operation("OpenWeaponSelectionScene", &SceneController::OpenWeaponSelectionScene);
}

// Keep the earlier controller and survive scene loads: a copy in a later scene gives way, so the
// choices made in the menu are not reset by that copy's defaults.
void SceneController::Awake() { MakeSingleton(true, false); }

void SceneController::MakeSingleton(bool shouldUsePreviousObject, bool shouldDestroyOnLoad) {
    game::MakeSingleton(*this, instance, shouldUsePreviousObject, shouldDestroyOnLoad);
}

int SceneController::getSceneNumber() { return engine::Engine::Current().activeScene().buildIndex(); }

void SceneController::LoadScene(int sceneBuildIndex) { engine::Engine::Current().LoadScene(sceneBuildIndex); }

void SceneController::GotoScene(int a) {
    SceneNumber = a;
    LoadScene(a);
}

void SceneController::ReloadScene() {
    // Taken from the active scene, because SceneNumber can be stale after a direct LoadScene.
    SceneNumber = getSceneNumber();
    LoadScene(SceneNumber);
}

void SceneController::NextScene() {
    // Counts from the scene really running: in build index 3 this stores and loads 4, whatever
    // SceneNumber held before.
    SceneNumber = getSceneNumber() + 1;
    LoadScene(SceneNumber);
}

void SceneController::PreviousScene() {
    SceneNumber = getSceneNumber() - 1;
    LoadScene(SceneNumber);
}

void SceneController::GotoMainMenu() {
    SceneNumber = mainMenuSceneNo;
    LoadScene(SceneNumber);
}

int SceneController::Level() {
    // Read the reference once, then test it; without a live controller the level is 2 and, in
    // Mode, the mode is 0.
    SceneController* s = instance;
    return s ? s->currentLevel : DefaultLevel;
}

int SceneController::Mode() {
    SceneController* s = instance;
    return s ? s->modeNumber : DefaultMode;
}

} // namespace game
