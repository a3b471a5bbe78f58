/*
 * Checks how the current task picks the active character and what has to follow that choice: the
 * active objects, camera, audio listener, minimap target, vehicle input and HUD panels. A test
 * queues tasks with Task, calls Start to enter the first one, and moves on with Next. Expectations
 * are read straight after each step, as both helpers finish with a frame. Later cases cover names
 * that are not in the roster, starting points, and the HUD settings a task carries.
 */
#include "DrivingWorld.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/world/MyVehicleViewConfig.h"
#include "game/world/PlayerConfig.h"
#include "game/world/PlayerController.h"
#include "kits/vehicle/VehicleCameraController.h"
#include "kits/vehicle/VehicleController.h"
#include "kits/vehicle/VehicleStandardInput.h"

using namespace engine;
using game::PlayerName;

namespace drivingtest {
namespace {

class Roster : public DrivingWorld {
protected:
    // Returns the config so a test can set further options on it. Call it before Start, and in the
    // order the tasks should be played.
    game::PlayerConfig* Task(const std::string& name, PlayerName player) {
        GameObject* task = AddTask(name);
        auto* config = task->AddComponent<game::PlayerConfig>();
        config->m_playerName = player;
        return config;
    }
    // The frame after ChangeTask lets the new task's config act before the test looks at the
    // result.
    void Next() {
        levels->ChangeTask();
        Frames(1);
    }
};

// Only the van is named by a task, so the other two entries being inactive shows that the roster
// switches off whatever it isn't using.
TEST_F(Roster, EveryEntryStartsInactiveAndTheFirstTaskActivatesItsPlayer) {
    Task("A-DrivingTask", PlayerName::BankCashVan);
    Start();
    EXPECT_TRUE(van->activeSelf());
    EXPECT_FALSE(bankMan->activeSelf());
    EXPECT_FALSE(shooter->activeSelf());
    EXPECT_EQ(players->m_player(), van);
    EXPECT_TRUE(players->isPlayerEqualTo(PlayerName::BankCashVan));
    EXPECT_EQ(input->target(), vanVehicle);
    EXPECT_TRUE(vehicleCameraObject->activeSelf());
    EXPECT_TRUE(vehicleListener->enabled());
    EXPECT_FALSE(fpsListener->enabled());
    EXPECT_EQ(players->minimapTarget(), van);
    EXPECT_FLOAT_EQ(camera->lerpTime, game::PlayerController::VehicleCameraLerp);
    // The back view, from the van's camera angles.
    EXPECT_EQ(camera->viewConfig(), vanBackView->GetComponent<game::MyVehicleViewConfig>());
    EXPECT_TRUE(canvasDriving->activeSelf());
    EXPECT_FALSE(canvasFps->activeSelf());
}

// On foot, the whole vehicle camera object goes off and the listener moves to the first-person
// camera. The minimap follows the nested body tagged "Player", not the roster entry above it, and
// the driving input loses its target.
TEST_F(Roster, FromTheVanToTheShooterOnFoot) {
    Task("A-DrivingTask", PlayerName::BankCashVan);
    Task("B-ShootingTask", PlayerName::FPS);
    Start();
    Next();
    EXPECT_FALSE(van->activeSelf());
    EXPECT_TRUE(shooter->activeSelf());
    EXPECT_FALSE(vehicleCameraObject->activeSelf());
    EXPECT_FALSE(vehicleListener->enabled());
    EXPECT_TRUE(fpsListener->enabled());
    EXPECT_EQ(players->minimapTarget(), shooterBody);
    EXPECT_EQ(input->target(), nullptr);
    EXPECT_FALSE(canvasDriving->activeSelf());
    EXPECT_TRUE(canvasFps->activeSelf());
}

// The bank man has no vehicle but is still seen through the vehicle camera, so that camera and its
// listener stay on. The camera changes to Fixed mode and uses the child carrying a
// VehicleViewConfig as its fixed viewpoint.
TEST_F(Roster, FromTheVanToTheBankMan) {
    Task("A-DrivingTask", PlayerName::BankCashVan);
    Task("B-PlayerMoveTask", PlayerName::BankMan);
    Start();
    Next();
    EXPECT_FALSE(van->activeSelf());
    EXPECT_TRUE(bankMan->activeSelf());
    EXPECT_TRUE(vehicleCameraObject->activeSelf());
    EXPECT_TRUE(vehicleListener->enabled());
    EXPECT_FALSE(fpsListener->enabled());
    EXPECT_EQ(camera->mode, kits::VehicleCameraController::Fixed);
    EXPECT_EQ(camera->target.get(), &bankMan->transform());
    EXPECT_EQ(camera->fixedTarget.get(), &bankManView->transform());
    // This lerp is a multiple of the frame's delta, unlike the van's constant one. Frames uses a
    // fixed step, so the delta read here equals the one in force at the switch.
    EXPECT_FLOAT_EQ(camera->lerpTime, Time::DeltaTime() * game::PlayerController::FixedCameraLerpPerDelta);
    EXPECT_EQ(players->minimapTarget(), bankMan);
}

// The bank man and the shooter's canvas are switched on by hand first. A real change to the van
// would turn them off again, so their survival shows that a repeated player skips the switch
// altogether.
TEST_F(Roster, TheSamePlayerAgainLeavesEveryObjectAsItIs) {
    Task("A-DrivingTask", PlayerName::BankCashVan);
    Task("B-DrivingTask", PlayerName::BankCashVan);
    Start();
    players->SetCharacters({{PlayerName::BankMan}});
    EXPECT_TRUE(bankMan->activeSelf());
    canvasFps->SetActive(true);
    Next();
    EXPECT_TRUE(van->activeSelf());
    EXPECT_TRUE(bankMan->activeSelf());
    EXPECT_TRUE(canvasFps->activeSelf()); // no panel switching either
}

TEST_F(Roster, SetCharactersActivatesWithoutChangingThePlayer) {
    Task("A-DrivingTask", PlayerName::BankCashVan);
    Start();
    players->SetCharacters({{PlayerName::BankMan}, {PlayerName::FPS}});
    EXPECT_TRUE(bankMan->activeSelf());
    EXPECT_TRUE(shooter->activeSelf());
    EXPECT_EQ(players->m_player(), van);
}

// CameraPlayer has no roster entry. Lookups answer -1 or null, and selecting it clears the current
// player while the van's object stays on.
TEST_F(Roster, LookupsOfAMissingName) {
    Task("A-DrivingTask", PlayerName::BankCashVan);
    Start();
    EXPECT_EQ(players->getVehicleIndex(PlayerName::CameraPlayer), -1);
    EXPECT_EQ(players->getVehicle(PlayerName::CameraPlayer), nullptr);
    EXPECT_EQ(players->getVehicle(game::LevelCharacters{PlayerName::BankMan}), bankMan);
    players->SetPlayer(PlayerName::CameraPlayer);
    EXPECT_EQ(players->m_player(), nullptr);
    // Capturing starts after SetPlayer, so the single error counted comes from LockVehicles
    // finding no current player.
    LogCapture log;
    players->LockVehicles(); // reported, nothing touched
    EXPECT_TRUE(van->activeSelf());
    EXPECT_EQ(log.ErrorCount(), 1);
}

// The first task takes its starting point from its own child object, the second from the bank
// man's transform.
TEST_F(Roster, StartingPoints) {
    GameObject* first = AddTask("A-DrivingTask");
    GameObject* start = Create("Start", first);
    start->transform().SetPosition({20, 1, -30});
    start->transform().SetEulerAngles({0, 90, 0});
    auto* config = first->AddComponent<game::PlayerConfig>();
    config->m_playerName = PlayerName::BankCashVan;
    config->hasPlayerStartingPoint = true;
    game::PlayerConfig* second = Task("B-DrivingTask", PlayerName::FPS);
    second->useThirdPersonTransform = true;
    bankMan->transform().SetEulerAngles({0, 45, 0});
    Start();
    EXPECT_EQ(config->playerTransform.get(), &start->transform());
    // The van is a physics body and a frame has already run, so its position is compared with a
    // small tolerance.
    EXPECT_NEAR(van->transform().position().x, 20, 0.05f);
    EXPECT_NEAR(van->transform().position().z, -30, 0.05f);
    Next();
    EXPECT_EQ(second->playerTransform.get(), &bankMan->transform());
    // The test never sets this flag on the second config; using the third-person transform goes
    // along with it being true.
    EXPECT_TRUE(second->hasPlayerStartingPoint);
    EXPECT_TRUE(second->hasPlayerInitialized);
    // The shooter has no Rigidbody here, so nothing moves it after placement and the position can
    // match exactly.
    EXPECT_EQ(shooter->transform().position(), bankMan->transform().position());
    EXPECT_NEAR(shooter->transform().eulerAngles().y, 45, 1e-3f);
}

// The counter starts at 5 and is lowered to 3 by hand. The second task has the same limit and
// leaves the 3 alone; the third, with hasGrenadeUI set, shows the unlimited text and hides the
// plus sign.
TEST_F(Roster, GrenadeCountChangesOnlyWithTheLimit) {
    GameObject* count = Create("GrenadeCount", canvasFps);
    GameObject* plus = Create("Plus", count);
    hud->grenadeCount = count->AddComponent<Text>();
    GameObject* panel = Create("Objective", canvasDriving);
    hud->ObjectivePanelText = Create("Text", panel)->AddComponent<Text>();
    // The panel starts hidden, so finding it active after Start shows that the objective text
    // opened it.
    panel->SetActive(false);
    game::PlayerConfig* a = Task("A-DrivingTask", PlayerName::BankCashVan);
    a->objectiveText = "DRIVE TO THE BANK";
    Task("B-DrivingTask", PlayerName::BankCashVan)->shouldShowText = false;
    Task("C-ShootingTask", PlayerName::FPS)->hasGrenadeUI = true;
    Start();
    EXPECT_EQ(hud->grenadeCount->text, "5");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(hud->ObjectivePanelText->text, "DRIVE TO THE BANK");
    hud->grenadeCount->SetText("3"); // two thrown
    Next();
    EXPECT_EQ(hud->grenadeCount->text, "3");
    // The second task has shouldShowText off, which leaves the earlier text in place and doesn't
    // blank it.
    EXPECT_EQ(hud->ObjectivePanelText->text, "DRIVE TO THE BANK");
    Next();
    EXPECT_EQ(hud->grenadeCount->text, game::PlayerConfig::UnlimitedGrenades);
    EXPECT_FALSE(plus->activeSelf());
    EXPECT_FALSE(hud->hasLimitedGrenades);
}

// Both panels are created active, so the gun panel being off afterwards is the effect of hasGunUI
// = false.
TEST_F(Roster, WeaponPanelsFollowTheTask) {
    hud->GunUI = Create("Gun", canvasFps);
    hud->RocketUI = Create("Rocket", canvasFps);
    game::PlayerConfig* a = Task("A-ShootingTask", PlayerName::FPS);
    a->hasRocketUI = true;
    a->hasGunUI = false;
    Start();
    EXPECT_TRUE(hud->RocketUI->activeSelf());
    EXPECT_FALSE(hud->GunUI->activeSelf());
}

} // namespace
} // namespace drivingtest
