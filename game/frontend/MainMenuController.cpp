/*
 * Switches between three panels and passes the other buttons on to the scene controller, the
 * application or GameConstants. Start shows the main panel and hides the other two, and each
 * handler that opens one panel hides the one it came from, so one of them shows at a time. Scene
 * changes go through MenuFlow, so without a SceneController the press is logged and nothing else
 * happens.
 */
#include "game/frontend/MainMenuController.h"

#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
#include "game/core/GameConstants.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/frontend/MenuFlow.h"

namespace game {

CONVOY_REGISTER(MainMenuController)

namespace {
void Show(engine::GameObject* panel, bool shown) {
    if (panel) panel->SetActive(shown);
}
} // namespace

void MainMenuController::Reflect(engine::TypeBuilder<MainMenuController>& t) {
    t.Field("SettingScreen", &MainMenuController::SettingScreen);
    t.Field("ExitScreen", &MainMenuController::ExitScreen);
    t.Field("MainMenuScreen", &MainMenuController::MainMenuScreen);
    t.Operation("Play", &MainMenuController::Play);
    t.Operation("Settings", &MainMenuController::Settings);
    t.Operation("Exit", &MainMenuController::Exit);
    t.Operation("DontExit", &MainMenuController::DontExit);
    t.Operation("DoExit", &MainMenuController::DoExit);
    t.Operation("RateUs", &MainMenuController::RateUs);
    t.Operation("MoreAppsYes", &MainMenuController::MoreAppsYes);
    t.Operation("OpenWeaponSelectionScene", &MainMenuController::OpenWeaponSelectionScene);
}

void MainMenuController::Start() {
    Show(SettingScreen, false);
    Show(ExitScreen, false);
    Show(MainMenuScreen, true);
    // The test is for exactly 10, so a stored 9 or 11 does not set the flag. Once written, the
    // flag is not cleared by this menu.
    if (engine::Prefs::GetInt(PrefKeys::LevelsUnlocked) == 10)
        engine::Prefs::SetInt(PrefKeys::hasOpenWorldMode, 1);
}

void MainMenuController::Play() {
    if (SceneController* flow = MenuFlow("MainMenuController.Play")) flow->NextScene();
}

// One flag drives both panels in opposite directions: false shows the settings and hides the main
// panel, true does the reverse.
void MainMenuController::Settings(bool shouldClose) {
    Show(SettingScreen, !shouldClose);
    Show(MainMenuScreen, shouldClose);
}

void MainMenuController::Exit() {
    Show(MainMenuScreen, false);
    Show(ExitScreen, true);
}

void MainMenuController::DontExit() {
    Show(ExitScreen, false);
    Show(MainMenuScreen, true);
}

void MainMenuController::DoExit() { engine::Application::Quit(); }

void MainMenuController::RateUs() { GameConstants::Invoke(GameConstants::RateUs); }

void MainMenuController::MoreAppsYes() { GameConstants::Invoke(GameConstants::MoreAppsLink); }

void MainMenuController::OpenWeaponSelectionScene() {
    if (SceneController* flow = MenuFlow("MainMenuController.OpenWeaponSelectionScene"))
        flow->OpenWeaponSelectionScene();
}

} // namespace game
