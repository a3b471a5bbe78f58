#pragma once

#include "engine/core/Component.h"

namespace game {

// Moves the player between scenes by build index and carries the menu choices (mode, level, weapon,
// steering) into the gameplay scene. The first one created survives every later scene; copies placed
// in later scenes destroy themselves.
class SceneController : public engine::Behaviour {
    CONVOY_COMPONENT(SceneController, engine::Behaviour)
public:
    static inline engine::Ref<SceneController> instance;
    static constexpr int DefaultLevel = 2;
    static constexpr int DefaultMode = 0;

    int prevSceneNumber = 0;
    int SceneNumber = 0;
    // 0 = story mode, 1 = free mode.
    int modeNumber = DefaultMode;
    int mainMenuSceneNo = 1;
    int LoadingSceneNo = 2;
    // 1-based level to play.
    int currentLevel = DefaultLevel;
    int currentVehicle = 0;
    int currentWeapon = 0;
    // A SteeringMode: Wheel = 0, Buttons = 1, Tilt = 2.
    int CurrentSteeringMode = 0;

    // The gameplay scene always sits right after the loading scene.
    int GameplaySceneNo() const { return LoadingSceneNo + 1; }

    void MakeSingleton(bool shouldUsePreviousObject, bool shouldDestroyOnLoad);

    int getSceneNumber();
    void LoadScene(int sceneBuildIndex);
    void GotoScene(int a);
    void ReloadScene();
    void NextScene();
    void PreviousScene();
    void GotoMainMenu();
    // The weapon shop opens through the button that calls this; nothing happens here.
    void OpenWeaponSelectionScene() {}

    // The carried level and mode, or their defaults when no controller exists (a scene started on
    // its own in a test).
    static int Level();
    static int Mode();

    void Awake() override;

    static void Reflect(engine::TypeBuilder<SceneController>& t);
};

} // namespace game
