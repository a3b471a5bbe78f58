#pragma once

#include "engine/core/Engine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace engine {
class AudioListener;
}
namespace kits {
class VehicleCameraController;
class VehicleController;
class VehicleStandardInput;
namespace touch {
class SteeringWheel;
}
} // namespace kits
namespace game {
class GameController;
class LevelsController;
class LevelsUIManager;
class MyVehicleController;
class PlayerController;
class SceneController;
} // namespace game

namespace drivingtest {

// A gameplay scene built in code: the GameController with story mode and one level of tasks, the
// HUD manager with a parking bar, the two cameras with their listeners, a minimap, the driving
// controls and a roster of a van (with a vehicle and a back viewpoint), the bank man and the
// first-person shooter. Nothing runs until Start().
class DrivingWorld : public ::testing::Test {
protected:
    DrivingWorld();
    ~DrivingWorld() override;

    // Adds a task to level 1 before Start; the task object gets no components.
    engine::GameObject* AddTask(const std::string& name);
    // Activates everything and runs the first frame.
    void Start();
    void Frames(int n) { engine_.RunFrames(n, 1.0 / 60.0); }

    engine::GameObject* Create(const std::string& name, engine::GameObject* parent = nullptr);

    engine::Engine engine_;
    test::TempDir prefsDir_;
    std::vector<engine::GameObject*> roots_;
    engine::GameObject* ground_ = nullptr;
    engine::GameObject* root = nullptr;
    engine::GameObject* level = nullptr;
    engine::GameObject* ui = nullptr;
    engine::GameObject* canvasDriving = nullptr;
    engine::GameObject* canvasFps = nullptr;
    engine::GameObject* parkingBar = nullptr;
    engine::GameObject* fillImage = nullptr;
    engine::GameObject* vehicleCameraObject = nullptr;
    engine::GameObject* fpsCameraObject = nullptr;
    engine::GameObject* minimapPanel = nullptr;
    engine::GameObject* minimap = nullptr;
    engine::GameObject* van = nullptr;
    engine::GameObject* vanBackView = nullptr;
    engine::GameObject* bankMan = nullptr;
    engine::GameObject* bankManView = nullptr;
    engine::GameObject* shooter = nullptr;
    engine::GameObject* shooterBody = nullptr;
    engine::GameObject* controls = nullptr;
    engine::GameObject* wheelPanel = nullptr;
    engine::GameObject* buttonsPanel = nullptr;
    engine::GameObject* racePedal = nullptr;
    engine::GameObject* brakePedal = nullptr;
    engine::GameObject* gearPanel = nullptr;
    engine::GameObject* forwardMark = nullptr;
    engine::GameObject* reverseMark = nullptr;

    game::SceneController* sceneController = nullptr;
    game::GameController* gc = nullptr;
    game::LevelsController* levels = nullptr;
    game::LevelsUIManager* hud = nullptr;
    game::PlayerController* players = nullptr;
    game::MyVehicleController* driving = nullptr;
    kits::VehicleStandardInput* input = nullptr;
    kits::VehicleController* vanVehicle = nullptr;
    kits::VehicleCameraController* camera = nullptr;
    kits::touch::SteeringWheel* wheel = nullptr;
    engine::AudioListener* vehicleListener = nullptr;
    engine::AudioListener* fpsListener = nullptr;
};

} // namespace drivingtest
