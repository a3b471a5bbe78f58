/*
 * Exercises the level HUD against a small driving world built in code. The fixture creates
 * buttons, marks and viewpoints and wires them into the HUD manager before the level starts; a
 * test then calls Start or Drive, invokes the manager's methods directly, and reads the marks, the
 * van's lights, the camera or the task number. A mark and the thing it stands for are checked
 * separately, because in several cases one moves and the other must not. The driver
 * (currentVehicleNo) and the carried vehicle (currentVehicle) are separate roster indices.
 */
#include "../driving/DrivingWorld.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIAnimation.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/missions/GameController.h"
#include "game/missions/HudControls.h"
#include "game/missions/HudWeaponTarget.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/ResetAmmoPanel.h"
#include "game/missions/ResetBlink.h"
#include "engine/ui/Text.h"
#include "support/ScriptedTaskController.h"
#include "game/world/LightsController.h"
#include "game/world/MyVehicleController.h"
#include "game/world/MyVehicleViewConfig.h"
#include "game/world/PlayerController.h"
#include "game/world/VehicleCameraAngles.h"
#include "kits/vehicle/VehicleCameraController.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace game;

namespace hudtest {
namespace {

// Stands in for the on-foot player's weapon switcher and input.
class FakeWeapons : public Behaviour, public HudWeaponTarget {
    CONVOY_COMPONENT(FakeWeapons, Behaviour)
public:
    // Keeps each call in order, repeats included, so a test can tell one press from two.
    std::vector<int> selected;
    // Stays -1 until PrepareRocket is called.
    int rocketAskedAt = -1;
    bool crouching = false;
    // What PrepareRocket hands out; null until a test sets it.
    Ref<Component> rocket;
    void SelectWeapon(int weaponNo) override { selected.push_back(weaponNo); }
    Component* PrepareRocket(int index) override {
        rocketAskedAt = index;
        return rocket;
    }
    void SetCrouchHold(bool hold) override { crouching = hold; }
};
CONVOY_REGISTER(FakeWeapons)

// The driving world with the HUD half wired: gear and light marks, six camera marks, a van with
// six viewpoints and lights, weapon buttons and a blink panel. Tasks are scripted.
class Hud : public drivingtest::DrivingWorld {
protected:
    // Runs before the test body and so before Start: the manager finds these fields already set
    // when the level begins.
    Hud() {
        hud->ForwardGearUI = forwardMark;
        hud->ReverseGearUI = reverseMark;
        GameObject* lights = Create("Lights", canvasDriving);
        // Each entry pairs a manager field with a name, so one loop body builds and wires all four
        // marks. The first pair is spelled out because the list's element type is deduced from it;
        // bare braces alone would not compile.
        for (auto [field, name] : {std::pair{&LevelsUIManager::LeftIndicatorOnButton, "Left"},
                                   {&LevelsUIManager::RightIndicatorOnButton, "Right"},
                                   {&LevelsUIManager::BothIndicatorOnButton, "Both"},
                                   {&LevelsUIManager::HeadLightsOnButton, "Head"}}) {
            GameObject* on = Create(std::string(name) + " On", Create(name, lights));
            on->SetActive(false);
            hud->*field = on;
        }
        GameObject* cams = Create("Cameras", canvasDriving);
        // Stays null when the van has no "Views" child; the check comes first because the address
        // is taken through the result.
        GameObject* views =
            van->transform().Find("Views") ? &van->transform().Find("Views")->gameObject() : nullptr;
        auto* angles = van->GetComponent<VehicleCameraAngles>();
        // The HUD's marks and the van's viewpoints are held in the same struct type, so one member
        // pointer picks both the mark and the view that belongs to it.
        for (auto [field, name] : {std::pair{&CameraAngles::LeftCamera, "Left"},
                                   {&CameraAngles::RightCamera, "Right"},
                                   {&CameraAngles::FrontCameraReverse, "FrontReverse"},
                                   {&CameraAngles::TopCamera, "Top"},
                                   {&CameraAngles::FrontCameraForward, "FrontForward"},
                                   {&CameraAngles::BackCamera, "BackMark"}}) {
            GameObject* mark = Create("Selected", Create(name, cams));
            mark->SetActive(false);
            hud->CameraButtonsSelected.*field = mark;
            // The back camera gets a mark but no new view: the base world brings vanBackView, and
            // a test below expects the camera to use it.
            if (field != &CameraAngles::BackCamera) {
                GameObject* view = Create(std::string(name) + " View", views);
                view->AddComponent<MyVehicleViewConfig>();
                angles->m_cameraAngles.*field = view;
            }
        }
        vanLights = van->AddComponent<LightsController>();
        headLight = Create("Head Light", van);
        vanLights->HeadLight = headLight;

        GameObject* weapons = Create("Weapons", canvasFps);
        hud->weaponParent = &weapons->transform();
        for (int i = 0; i < 4; ++i) {
            GameObject* b = Create("Gun " + std::to_string(i), weapons);
            // The order of creation matters: the tests read the highlight as child 0 and the lock
            // as child 1.
            Create("Highlight", b);
            Create("Lock", b);
            weaponButtons.push_back(b->AddComponent<Button>());
        }
        // Hidden before ResetBlink is added, so that building the fixture does not hide a live
        // one. Hiding it is what moves the level on in the blink tests.
        blink = Create("Blink", ui);
        blink->SetActive(false);
        hud->blinkPanel = blink->AddComponent<ResetBlink>();

        // Sits on the shooter's body, so crouching reaches it once roster entry 2 is the current
        // player.
        fake = shooterBody->AddComponent<FakeWeapons>();
        gc->fpsCamera = Create("FPS Camera", shooterBody);
    }

    GameObject* Child(Button* b, int i) const { return &b->transform().GetChild(i)->gameObject(); }
    // Brings the level to the point where the van, entry 0, is driven. The tasks are added before
    // Start, and there are two so that ending the first leaves one to move on to. A new
    // currentVehicleNo is followed by LockVehicles to put it into effect.
    void Drive() {
        AddTask("A-DrivingTask")->AddComponent<test::ScriptedTaskController>();
        AddTask("B-ShootingTask")->AddComponent<test::ScriptedTaskController>();
        Start();
        players->currentVehicleNo = 0;
        players->LockVehicles();
        Frames(1);
    }

    LightsController* vanLights = nullptr;
    GameObject* headLight = nullptr;
    std::vector<Button*> weaponButtons;
    GameObject* blink = nullptr;
    FakeWeapons* fake = nullptr;
};

TEST_F(Hud, WeaponButtonsShowWhatTheShopSold) {
    Prefs::SetInt(PrefKeys::Gun(0), 1);
    Prefs::SetInt(PrefKeys::Gun(1), 0);
    Prefs::SetInt(PrefKeys::Gun(2), 1);
    // Gun 3 was never bought: no key at all.
    Start();
    struct Case {
        int pressed;
    } cases[] = {{2}, {0}, {3}};
    // Gun 1 with a stored 0 and gun 3 with no key both count as not owned.
    const bool owned[] = {true, false, true, false};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed);
        // Called directly and not through a click, so a locked gun can be pressed too. The
        // highlight follows the press even onto gun 3, while the lock and interactable depend on
        // ownership alone.
        hud->HighlightWeaponUI(weaponButtons[static_cast<size_t>(c.pressed)]);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            Button* b = weaponButtons[static_cast<size_t>(i)];
            EXPECT_EQ(Child(b, 0)->activeSelf(), i == c.pressed);
            EXPECT_EQ(b->interactable, owned[i]);
            EXPECT_EQ(Child(b, 1)->activeSelf(), !owned[i]);
        }
        EXPECT_EQ(hud->StartWeapon.get(), weaponButtons[static_cast<size_t>(c.pressed)]);
    }
}

TEST_F(Hud, TheShopsGunIsPressedBeforeTheFirstFrame) {
    sceneController->currentWeapon = 2;
    for (size_t i = 0; i < weaponButtons.size(); ++i) {
        Button* b = weaponButtons[i];
        // Captures b and i by value, since the listeners run after the loop variables are gone.
        b->onClick.AddListener([this, b] { hud->HighlightWeaponUI(b); });
        // Button i stands for weapon number i + 4, so the shop's gun 2 arrives as 6.
        b->onClick.AddListener([this, i] { hud->SelectWeapon(static_cast<int>(i) + 4); });
    }
    Prefs::SetInt(PrefKeys::Gun(2), 1);
    Start();
    // No frame has been run yet: Start alone has pressed the button and both listeners have acted.
    EXPECT_EQ(hud->StartWeapon.get(), weaponButtons[2]);
    EXPECT_EQ(hud->weaponNo, 6);
    EXPECT_TRUE(Child(weaponButtons[2], 0)->activeSelf());
    EXPECT_EQ(fake->selected, std::vector<int>{6});
    // Closing the weapon selection presses it again.
    hud->OpenWeaponSelection(true);
    hud->OpenWeaponSelection(false);
    // One 6 from the start and one from closing; opening adds none.
    EXPECT_EQ(fake->selected, (std::vector<int>{6, 6}));
}

TEST_F(Hud, AShopGunWithoutAButtonIsReportedAndSkipped) {
    // The fixture has buttons 0 to 3, so 9 is out of range.
    sceneController->currentWeapon = 9;
    // Opened before Start, which is where the message is logged.
    LogCapture log;
    Start();
    EXPECT_EQ(hud->StartWeapon.get(), nullptr);
    EXPECT_NE(log.Text().find("no weapon button 9"), std::string::npos);
}

TEST_F(Hud, GunSelectionOpensAndClosesAgain) {
    Start();
    GameObject* list = Create("Gun List", canvasFps);
    list->SetActive(false);
    const bool expected[] = {true, false, true};
    // The same call toggles the list, so three calls from hidden give shown, hidden, shown, with
    // isOpen in step.
    for (bool shown : expected) {
        hud->ShowGunSelection(list);
        EXPECT_EQ(list->activeSelf(), shown);
        EXPECT_EQ(hud->isOpen, shown);
    }
}

TEST_F(Hud, TheRocketIsHandedOverAndSelected) {
    Start();
    // Any component can play the rocket, so the fake hands out itself.
    fake->rocket = fake;
    hud->rocketIndex = 15;
    hud->ActivateRocket();
    EXPECT_EQ(fake->rocketAskedAt, 15);
    EXPECT_EQ(hud->m_rocketConfig.get(), fake);
    EXPECT_EQ(fake->selected.back(), 15);
    EXPECT_EQ(hud->weaponNo, 15);
    // After a shot: again on the next frame, not at once.
    fake->selected.clear();
    // The list was emptied first, so the 15 seen after the frame comes from this sequence and not
    // from ActivateRocket.
    hud->StartSequence(hud->ResetRocket());
    EXPECT_TRUE(fake->selected.empty());
    Frames(1);
    EXPECT_EQ(fake->selected, std::vector<int>{15});
}

TEST_F(Hud, CrouchReachesTheCurrentPlayersInput) {
    Drive();
    hud->Crouch(); // the van has no such input: nothing happens
    EXPECT_FALSE(fake->crouching);
    // Entry 2 is the shooter, whose body carries the fake; the same call that did nothing for the
    // van now gets through.
    players->currentVehicleNo = 2;
    players->LockVehicles();
    hud->Crouch();
    EXPECT_TRUE(fake->crouching);
}

TEST_F(Hud, HealthBarFillsWithTheShareLeft) {
    GameObject* bar = Create("Health Fill", canvasFps);
    hud->healthBar = bar->AddComponent<Image>();
    Start();
    struct Case {
        float current, total, fill;
    } cases[] = {{50, 100, 0.5f}, {100, 100, 1}, {0, 100, 0}, {30, 0, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " of " << c.total);
        // 50 of 100 fills 0.5. A total of 0 gives an empty bar even with 30 left, so there is no
        // division by zero.
        hud->SetHealth(c.current, c.total);
        EXPECT_FLOAT_EQ(hud->healthBar->fillAmount, c.fill);
    }
}

TEST_F(Hud, GearMarksFollowTheDirection) {
    Start();
    // Starts and ends in reverse, so both marks are seen going on and off again.
    for (bool forward : {false, true, false}) {
        hud->SetForwardGear(forward);
        EXPECT_EQ(forwardMark->activeSelf(), forward);
        EXPECT_EQ(reverseMark->activeSelf(), !forward);
    }
}

TEST_F(Hud, IndicatorButtonsMoveTheirMarksAndSwitchTheRosterVehicle) {
    using T = LightsController::IndicatorType;
    Drive();
    enum Press { Left, Right, Both, LeftOff, Head, HeadOff };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        // The four flags are marks on the HUD; running and headLight are the state of the van
        // itself.
        bool left, right, both, head;
        T running;
        bool headLight;
    } cases[] = {
        {"left", {Left}, true, false, false, false, T::Left, true},
        {"right after left", {Left, Right}, false, true, false, false, T::Right, true},
        {"hazards", {Right, Both}, false, false, true, false, T::Both, true},
        {"left off stops everything", {Both, LeftOff}, false, false, false, false, T::none, true},
        {"head lights leave the indicators alone", {Left, Head}, true, false, false, true, T::Left, true},
        {"head lights off", {Head, HeadOff}, false, false, false, false, T::none, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case, since switching left off stops all indicators, as the fourth
        // case checks. The lamp is lit by hand, so a dark one at the end comes from
        // HeadLightsOn(false). The head mark is not switched off here: the fifth case leaves it on
        // and the sixth turns it off itself, which matters when adding or reordering cases.
        hud->LeftIndicatorOn(false);
        headLight->SetActive(true);
        for (Press p : c.presses) {
            switch (p) {
            case Left:
                hud->LeftIndicatorOn(true);
                break;
            case Right:
                hud->RightIndicatorOn(true);
                break;
            case Both:
                hud->BothIndicatorOn(true);
                break;
            case LeftOff:
                hud->LeftIndicatorOn(false);
                break;
            case Head:
                hud->HeadLightsOn(true);
                break;
            case HeadOff:
                hud->HeadLightsOn(false);
                break;
            }
        }
        EXPECT_EQ(hud->LeftIndicatorOnButton->activeSelf(), c.left);
        EXPECT_EQ(hud->RightIndicatorOnButton->activeSelf(), c.right);
        EXPECT_EQ(hud->BothIndicatorOnButton->activeSelf(), c.both);
        EXPECT_EQ(hud->HeadLightsOnButton->activeSelf(), c.head);
        EXPECT_EQ(vanLights->_indicatorType, c.running);
        EXPECT_EQ(headLight->activeSelf(), c.headLight);
    }
}

TEST_F(Hud, LightButtonsActOnTheCarriedVehicleWhoeverDrives) {
    using T = LightsController::IndicatorType;
    Drive();
    // The bank man walks; the lights are still the van's, roster entry 0.
    players->currentVehicleNo = 1;
    players->LockVehicles();
    // An inactive van does not switch its indicators, as the next test shows. Making sure it is
    // active leaves the change of driver as the one thing tested.
    van->SetActive(true);
    hud->RightIndicatorOn(true);
    EXPECT_EQ(vanLights->_indicatorType, T::Right);
    // Another entry without lights: only the marks move.
    sceneController->currentVehicle = 1;
    hud->LeftIndicatorOn(true);
    EXPECT_TRUE(hud->LeftIndicatorOnButton->activeSelf());
    EXPECT_EQ(vanLights->_indicatorType, T::Right);
    // An entry the roster does not have is reported.
    sceneController->currentVehicle = 7;
    LogCapture log;
    hud->BothIndicatorOn(true);
    // The missing entry does not hold back the mark, which moves as usual; the failure is seen in
    // the log.
    EXPECT_TRUE(hud->BothIndicatorOnButton->activeSelf());
    EXPECT_NE(log.Text().find("no roster entry 7"), std::string::npos);
}

TEST_F(Hud, AnInactiveVehiclesIndicatorsDoNotSwitch) {
    Drive();
    van->SetActive(false);
    hud->LeftIndicatorOn(true);
    // The mark answers the press while the lights stay at none, so the two disagree here by design
    // of the test.
    EXPECT_EQ(vanLights->_indicatorType, LightsController::IndicatorType::none);
    EXPECT_TRUE(hud->LeftIndicatorOnButton->activeSelf());
}

TEST_F(Hud, CameraButtonsMoveTheMarkAndTheCamera) {
    Drive();
    auto& angles = van->GetComponent<VehicleCameraAngles>()->m_cameraAngles;
    struct Case {
        const char* name;
        // The method behind one button; the member pointer next to it names both the mark that has
        // to light up and the view the camera has to take.
        void (LevelsUIManager::*press)();
        Ref<GameObject> CameraAngles::*angle;
    } cases[] = {
        {"left", &LevelsUIManager::SetLeftCamera, &CameraAngles::LeftCamera},
        {"right", &LevelsUIManager::SetRightCamera, &CameraAngles::RightCamera},
        {"front reverse", &LevelsUIManager::SetFrontReverseCamera, &CameraAngles::FrontCameraReverse},
        {"top", &LevelsUIManager::SetTopCamera, &CameraAngles::TopCamera},
        {"front forward", &LevelsUIManager::SetFrontForwardCamera, &CameraAngles::FrontCameraForward},
        {"back", &LevelsUIManager::SetBackCamera, &CameraAngles::BackCamera},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (hud->*c.press)();
        // Looks at all six marks after each press, so one left on from the press before is caught.
        for (const auto& other : cases)
            EXPECT_EQ((hud->CameraButtonsSelected.*other.angle)->activeSelf(), other.angle == c.angle)
                << other.name;
        EXPECT_EQ(camera->viewConfig(), CameraAngles::ConfigOf(angles.*c.angle));
    }
}

TEST_F(Hud, TheOneCameraButtonStepsThroughTheViewsAndNamesThem) {
    Drive();
    GameObject* label = GameObject::Create("Label");
    label->AddComponent<Text>();
    hud->CameraViewLabel = label;
    const auto& angles = van->GetComponent<VehicleCameraAngles>()->m_cameraAngles;
    // Becoming the van selects the back view, so the first step leads on from BACK to FRONT. The
    // seventh entry repeats FRONT to show that the cycle wraps round.
    struct Step {
        const char* name;
        Ref<GameObject> CameraAngles::*angle;
    } steps[] = {{"FRONT", &CameraAngles::FrontCameraForward}, {"TOP", &CameraAngles::TopCamera},
                 {"LEFT", &CameraAngles::LeftCamera},          {"RIGHT", &CameraAngles::RightCamera},
                 {"REVERSE", &CameraAngles::FrontCameraReverse}, {"BACK", &CameraAngles::BackCamera},
                 {"FRONT", &CameraAngles::FrontCameraForward}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        hud->NextCameraView();
        EXPECT_EQ(label->GetComponent<Text>()->text, step.name);
        EXPECT_EQ(camera->viewConfig(), CameraAngles::ConfigOf(angles.*step.angle));
    }
}

TEST_F(Hud, BecomingTheVanSelectsTheBackView) {
    Drive();
    // No camera button has been pressed: the mark and the view both come from the van becoming the
    // current vehicle.
    EXPECT_TRUE(hud->CameraButtonsSelected.BackCamera->activeSelf());
    EXPECT_EQ(camera->viewConfig(), vanBackView->GetComponent<MyVehicleViewConfig>());
}

TEST_F(Hud, OnFootTheCameraButtonsOnlyMoveTheMark) {
    Drive();
    players->currentVehicleNo = 2;
    players->LockVehicles();
    // Kept for comparison: entry 2 goes on foot and has no camera angles, so the presses below
    // must leave the camera on this same view.
    kits::VehicleViewConfig* before = camera->viewConfig();
    hud->SetFrontForwardCamera();
    EXPECT_TRUE(hud->CameraButtonsSelected.FrontCameraForward->activeSelf());
    EXPECT_FALSE(hud->CameraButtonsSelected.BackCamera->activeSelf());
    EXPECT_EQ(camera->viewConfig(), before);
    // The side views expect a vehicle: reported, not followed.
    LogCapture log;
    hud->SetLeftCamera();
    EXPECT_TRUE(hud->CameraButtonsSelected.LeftCamera->activeSelf());
    EXPECT_EQ(camera->viewConfig(), before);
    EXPECT_NE(log.Text().find("no camera angles"), std::string::npos);
}

TEST_F(Hud, TheHintShowsOnRequest) {
    GameObject* hint = Create("Find Ammo", canvasFps);
    hint->SetActive(false);
    hud->findAmmoPickupsDialog = hint;
    Start();
    hud->ShowFindAmmoDialog();
    EXPECT_TRUE(hint->activeSelf());
}

TEST_F(Hud, HudTemplatesReachTheManagersThroughTheirRelay) {
    Drive();
    // The relay stands on a bare object and is given no references, so it has to reach the
    // managers by itself. Race and steering end up in the driving controller; indicators, cameras
    // and pause in the HUD manager.
    auto* relay = Create("Template Root")->AddComponent<HudControls>();
    relay->Race(true);
    EXPECT_TRUE(driving->isRacePressed);
    relay->Race(false);
    EXPECT_FALSE(driving->isRacePressed);
    relay->ButtonRightSteering(true);
    EXPECT_TRUE(driving->isRightButtonPressed);
    relay->RightIndicatorOn(true);
    EXPECT_TRUE(hud->RightIndicatorOnButton->activeSelf());
    relay->SetTopCamera();
    EXPECT_TRUE(hud->CameraButtonsSelected.TopCamera->activeSelf());
    relay->Pause();
    EXPECT_TRUE(hud->pausePress);
}

// ---- the blink panel ----

TEST_F(Hud, TheFlashEndingMovesTheLevelOnOnce) {
    auto* anim = blink->AddComponent<UIAnimation>();
    UIClip flash;
    flash.name = "Flash";
    // Pairs of time and alpha: clear at 0, opaque at 0.25, clear again at 0.5. After that
    // deactivateAtEnd hides the panel, and the hiding ends the task.
    flash.alpha = {{0, 0}, {0.25f, 1}, {0.5f, 0}};
    flash.deactivateAtEnd = true;
    anim->clips = {flash};
    Drive();
    ASSERT_EQ(levels->m_level.currentTaskNo, 0);
    hud->EnableBlinkPanel();
    // Still inside the flash, as the active check below confirms; the sixty frames later on run
    // past its end.
    Frames(5);
    // A second request during the same flash changes nothing.
    hud->EnableBlinkPanel();
    EXPECT_TRUE(blink->activeSelf());
    EXPECT_EQ(levels->m_level.currentTaskNo, 0);
    Frames(60);
    EXPECT_FALSE(blink->activeSelf());
    // One task on, not two, though the flash was requested twice.
    EXPECT_EQ(levels->m_level.currentTaskNo, 1);
}

TEST_F(Hud, HidingTheFlashWithItsCanvasAlsoMovesOnAndKeepsItHidden) {
    Drive();
    // Moved under the driving canvas, so hiding the canvas takes the panel with it without a call
    // on the panel itself.
    blink->transform().SetParent(&canvasDriving->transform());
    hud->EnableBlinkPanel();
    canvasDriving->SetActive(false);
    // No frame has run since, so the task ends within the SetActive call.
    EXPECT_EQ(levels->m_level.currentTaskNo, 1);
    // The panel's own flag is off too. If it were still on, showing the canvas again would bring
    // back the old flash.
    EXPECT_FALSE(blink->activeSelf());
    canvasDriving->SetActive(true);
    EXPECT_FALSE(blink->activeInHierarchy());
    EXPECT_EQ(levels->m_level.currentTaskNo, 1);
}

TEST_F(Hud, WithoutABlinkPanelTheTaskEndsAtOnce) {
    // With nothing to flash, EnableBlinkPanel has no ending to wait for and moves on within the
    // call, without a frame.
    hud->blinkPanel = nullptr;
    Drive();
    hud->EnableBlinkPanel();
    EXPECT_EQ(levels->m_level.currentTaskNo, 1);
}

TEST_F(Hud, APanelThatGoesWithItsParentStaysGone) {
    GameObject* parent = Create("Shooting Panel", canvasFps);
    GameObject* panel = Create("Ammo Panel", parent);
    panel->AddComponent<ResetAmmoPanel>();
    Start();
    parent->SetActive(true);
    ASSERT_TRUE(panel->activeInHierarchy());
    // Hiding the parent makes the panel switch itself off, so showing the parent again does not
    // bring it back; an explicit SetActive on the panel does.
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_FALSE(panel->activeInHierarchy());
    panel->SetActive(true);
    EXPECT_TRUE(panel->activeInHierarchy());
}

} // namespace
} // namespace hudtest
