/*
 * Builds a complete driving scene in code while activation is suspended, so a test can still add
 * tasks and adjust objects before anything wakes. The constructor makes the carried settings, HUD,
 * cameras, controls, ground, roster and story level, then wires them together through plain
 * pointers. Parentless objects are collected in roots_ as they are made. Start lifts the
 * suspension, activates those roots in creation order and runs one frame. A test therefore
 * constructs the fixture, calls AddTask, calls Start, and only then drives the scene with Frames.
 */
#include "DrivingWorld.h"

#include "engine/audio/AudioListener.h"
#include "engine/input/InputDevices.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Image.h"
#include "game/core/SceneController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/MissionCheckPoints.h"
#include "game/missions/ParkingBarLoaded.h"
#include "game/missions/StarController.h"
#include "game/world/MyVehicleController.h"
#include "game/world/MyVehicleViewConfig.h"
#include "game/world/PlayerController.h"
#include "game/world/VehicleCameraAngles.h"
#include "kits/minimap/MiniMap.h"
#include "kits/touch/SteeringWheel.h"
#include "kits/vehicle/VehicleCameraController.h"
#include "kits/vehicle/VehicleController.h"
#include "kits/vehicle/VehicleStandardInput.h"

using namespace engine;

namespace drivingtest {

// A parentless object is remembered only while activation is suspended, because Start has to
// activate it by hand. Children are left out of roots_, since they hang below a root that is
// already listed, and objects made after Start need no entry.
GameObject* DrivingWorld::Create(const std::string& name, GameObject* parent) {
    GameObject* o = GameObject::Create(name, parent ? &parent->transform() : nullptr);
    if (!parent && engine_.activationSuspended()) roots_.push_back(o);
    return o;
}

DrivingWorld::DrivingWorld() {
    // Preferences go to this fixture's own temporary directory, so saved values don't pass from
    // one test to the next.
    Prefs::Open(prefsDir_.path());
    engine_.SetLayerName(8, "Player");
    // This count is static and outlives a scene, so it is reset before new objects are built.
    game::MissionCheckPoints::checkPointsCount = 0;
    InputDevices::SimulateAcceleration(std::nullopt);
    // This must come before the first Create, which checks the suspension to decide whether to
    // record a root.
    engine_.SuspendActivation();
    // The menus' choices, carried into the scene.
    GameObject* carried = Create("Carried SceneController");
    sceneController = carried->AddComponent<game::SceneController>();
    sceneController->currentLevel = 1;

    // The HUD: two panel groups, the parking bar (bar / fill), and the level screens.
    ui = Create("LevelsUI");
    canvasDriving = Create("DrivingHUD", ui);
    canvasFps = Create("ShootingHUD", ui);
    parkingBar = Create("ParkingBar", ui);
    parkingBar->SetActive(false);
    fillImage = Create("Fill", Create("Bar", parkingBar));
    fillImage->AddComponent<Image>();
    parkingBar->AddComponent<game::ParkingBarLoaded>();
    hud = ui->AddComponent<game::LevelsUIManager>();
    hud->Canvases = {canvasDriving, canvasFps};
    hud->ParkingBar = parkingBar;
    // One inactive screen is made for each value below none, and the loop index doubles as the
    // ScreenName. This relies on the values running from 0 without gaps and on none coming last.
    for (int s = 0; s < static_cast<int>(game::ScreenName::none); ++s) {
        GameObject* screen = Create("Screen " + std::to_string(s), ui);
        screen->SetActive(false);
        hud->Screens.push_back({static_cast<game::ScreenName>(s), screen, false});
    }

    // Cameras and the minimap.
    vehicleCameraObject = Create("VehicleCamera");
    camera = vehicleCameraObject->AddComponent<kits::VehicleCameraController>();
    vehicleListener = vehicleCameraObject->AddComponent<AudioListener>();
    fpsCameraObject = Create("FpsCamera");
    fpsListener = fpsCameraObject->AddComponent<AudioListener>();
    minimapPanel = Create("MinimapPanel");
    minimap = Create("Minimap", minimapPanel);

    // The driving controls.
    controls = Create("DrivingControls");
    input = controls->AddComponent<kits::VehicleStandardInput>();
    driving = controls->AddComponent<game::MyVehicleController>();
    wheelPanel = Create("WheelPanel", canvasDriving);
    wheel = Create("Wheel", wheelPanel)->AddComponent<kits::touch::SteeringWheel>();
    buttonsPanel = Create("ButtonsPanel", canvasDriving);
    racePedal = Create("Race", canvasDriving);
    brakePedal = Create("Brake", canvasDriving);
    gearPanel = Create("Gear", canvasDriving);
    forwardMark = Create("Forward", gearPanel);
    reverseMark = Create("Reverse", gearPanel);
    // The controller gets the panel that holds the wheel, not the wheel itself, so tests hide the
    // wheel by switching off wheelPanel.
    driving->SteeringWheelUI = wheelPanel;
    driving->SteeringButtonsUI = buttonsPanel;
    driving->RaceUI = racePedal;
    driving->BrakeUI = brakePedal;
    driving->GearUI = gearPanel;
    driving->ForwardGearUI = forwardMark;
    driving->ReverseGearUI = reverseMark;

    GameObject* ground = ground_ = Create("Ground");
    // The slab is 1 high and centred at -0.5, which puts its top at y = 0.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({500, 1, 500});

    // The roster.
    GameObject* roster = Create("Players");
    van = Create("Van", roster);
    van->SetLayer(8);
    van->SetTag("Van");
    van->transform().SetPosition({0, 1, 0});
    van->AddComponent<BoxCollider>()->SetSize({2, 1.5f, 5});
    van->AddComponent<Rigidbody>()->SetMass(2000);
    vanVehicle = van->AddComponent<kits::VehicleController>();
    // The positions are relative to the van's centre, with the +z pair first. With the van at y =
    // 1, the wheel points start 0.5 above the ground.
    for (Vector3 p : {Vector3{-0.9f, -0.5f, 1.6f}, Vector3{0.9f, -0.5f, 1.6f}, Vector3{-0.9f, -0.5f, -1.6f},
                      Vector3{0.9f, -0.5f, -1.6f}}) {
        kits::VehicleWheel w;
        w.position = p;
        vanVehicle->wheels.push_back(w);
    }
    vanBackView = Create("Back", Create("Views", van));
    vanBackView->AddComponent<game::MyVehicleViewConfig>()->viewDistance = 9;
    van->AddComponent<game::VehicleCameraAngles>()->m_cameraAngles.BackCamera = vanBackView;
    bankMan = Create("Bank Man", roster);
    bankMan->transform().SetPosition({5, 0, 5});
    bankManView = Create("View", bankMan);
    bankManView->AddComponent<kits::VehicleViewConfig>();
    shooter = Create("FPS", roster);
    shooterBody = Create("Body", Create("Rig", shooter));
    shooterBody->SetTag("Player");
    players = roster->AddComponent<game::PlayerController>();
    // Each entry ties a name to its object and the HUD panels it uses. The van and the shooter
    // bring one canvas each, while the bank man brings none.
    players->Vehicles = {
        {game::PlayerName::BankCashVan, van, {canvasDriving}, false},
        {game::PlayerName::BankMan, bankMan, {}, false},
        {game::PlayerName::FPS, shooter, {canvasFps}, false},
    };

    // Story mode with level 1, whose tasks the test adds.
    root = Create("GameController");
    gc = root->AddComponent<game::GameController>();
    GameObject* story = Create("Story", root);
    levels = story->AddComponent<game::LevelsController>();
    story->AddComponent<game::StarController>();
    // This matches the level set on the carried SceneController. levelTime has a single entry, for
    // the single level built here.
    levels->currentLevel = 1;
    levels->levelTime = {100};
    level = Create("Level 1", story);
    Create("Free", root);
    gc->m_playerController = players;
    gc->vehicleCamera = camera;
    gc->fpsCamera = fpsCameraObject;
    gc->miniMap = minimap->AddComponent<kits::minimap::MiniMap>();
}

// The simulated tilt is static state outside the engine object, so it is cleared here as well as
// in the constructor. A test that tilts the device then leaves nothing behind.
DrivingWorld::~DrivingWorld() { InputDevices::SimulateAcceleration(std::nullopt); }

GameObject* DrivingWorld::AddTask(const std::string& name) { return Create(name, level); }

// The suspension is lifted before the roots are activated. The frame at the end lets the first
// task take effect, so tests can check its player and panels as soon as this returns.
void DrivingWorld::Start() {
    engine_.ResumeActivation();
    // In the order they were made, as a scene file lists them.
    for (GameObject* o : roots_)
        engine_.ActivateBuilt(o);
    Frames(1);
}

} // namespace drivingtest
