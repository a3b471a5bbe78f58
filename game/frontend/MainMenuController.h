#pragma once

#include "engine/core/Component.h"

namespace game {

// The main menu: play, settings, rate us, more games and exit with its confirmation.
class MainMenuController : public engine::Behaviour {
    CONVOY_COMPONENT(MainMenuController, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> SettingScreen;
    engine::Ref<engine::GameObject> ExitScreen;
    engine::Ref<engine::GameObject> MainMenuScreen;

    void Play();
    // Opens the settings (false) or closes them (true).
    void Settings(bool shouldClose);
    void Exit();
    void DontExit();
    void DoExit();
    void RateUs();
    void MoreAppsYes();
    void OpenWeaponSelectionScene();

    void Start() override;

    static void Reflect(engine::TypeBuilder<MainMenuController>& t);
};

} // namespace game
