/*
 * Presses through the main menu and the mode menu as a player would and checks which panels,
 * scenes and stored choices result. Choices travel by two routes: preferences such as ModeUnlocked
 * and ShadowQuality are read again when a scene loads, while the steering mode, mode number and
 * weapon live in SceneController::instance and are carried from scene to scene. Most checks
 * therefore come after a press or a load, both of which run a frame. Preferences that should
 * affect a menu's opening state must be set before its Load.
 */
#include "FrontendTest.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "game/core/GameConstants.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/frontend/MainMenuController.h"
#include "game/frontend/ModeSelection.h"
#include "game/frontend/RotateVehicles.h"
#include "game/frontend/SteeringOptions.h"
#include "game/missions/GameController.h"

using namespace engine;
namespace PrefKeys = game::PrefKeys;

namespace {

// The main menu scene, with its controller looked up afresh on each call because a load replaces
// the object.
class MainMenu : public frontendtest::FrontendTest {
protected:
    game::MainMenuController& menu() const { return Get<game::MainMenuController>("Menu"); }
};

TEST_F(MainMenu, OpensOnTheMainPanel) {
    Load(kMainMenu);
    EXPECT_TRUE(Active("Canvas/MainMenuScreen"));
    EXPECT_FALSE(Active("Canvas/SettingScreen"));
    EXPECT_FALSE(Active("Canvas/ExitScreen"));
}

// The test is for equality, not for a minimum: 10 writes the key, 9 and 11 do not. Each count gets
// a store of its own, or the key written at 10 would still be there at 11.
TEST_F(MainMenu, OpenWorldFlagIsWrittenOnlyAtExactlyTenLevels) {
    for (int unlocked : {9, 10, 11}) {
        test::TempDir store;
        Prefs::Open(store.path());
        Prefs::SetInt(PrefKeys::LevelsUnlocked, unlocked);
        Load(kMainMenu);
        EXPECT_EQ(Prefs::HasKey(PrefKeys::hasOpenWorldMode), unlocked == 10) << unlocked;
    }
}

TEST_F(MainMenu, SettingsAndExitPanelsTakeTurnsWithTheMainPanel) {
    Load(kMainMenu);
    Press("Canvas/MainMenuScreen/Settings");
    EXPECT_TRUE(Active("Canvas/SettingScreen"));
    EXPECT_FALSE(Active("Canvas/MainMenuScreen"));
    Press("Canvas/SettingScreen/Box/Done");
    EXPECT_FALSE(Active("Canvas/SettingScreen"));
    // Press asserts that its button is active in the hierarchy, so this also proves that Done
    // brought the main panel back.
    Press("Canvas/MainMenuScreen/Exit");
    EXPECT_TRUE(Active("Canvas/ExitScreen"));
    EXPECT_FALSE(Active("Canvas/MainMenuScreen"));
    Press("Canvas/ExitScreen/No");
    EXPECT_TRUE(Active("Canvas/MainMenuScreen"));
    Press("Canvas/MainMenuScreen/Exit");
    Press("Canvas/ExitScreen/Yes");
    EXPECT_TRUE(Application::QuitRequested());
    // The request is process-wide and would otherwise still stand when the next test runs.
    Application::CancelQuit();
}

TEST_F(MainMenu, RateUsAndMoreGamesRunTheirHooksWhenSet) {
    Load(kMainMenu);
    Press("Canvas/MainMenuScreen/RateUs"); // unset: nothing happens
    int rate = 0, more = 0;
    game::GameConstants::RateUs = [&] { ++rate; };
    game::GameConstants::MoreAppsLink = [&] { ++more; };
    Press("Canvas/MainMenuScreen/RateUs");
    Press("Canvas/MainMenuScreen/MoreGames");
    EXPECT_EQ(rate, 1);
    EXPECT_EQ(more, 1);
    // The hooks hold references to the local counters, so they are cleared before those go out of
    // scope.
    game::GameConstants::RateUs = {};
    game::GameConstants::MoreAppsLink = {};
}

TEST_F(MainMenu, PlayMovesToTheNextBuildIndex) {
    Load(kMainMenu);
    Press("Canvas/MainMenuScreen/Play");
    EXPECT_EQ(SceneIndex(), kModeSelection);
}

TEST_F(MainMenu, TheSteeringChoiceIsHighlightedAndCarriedAcrossScenes) {
    Load(kMainMenu);
    Press("Canvas/MainMenuScreen/Settings");
    const char* marks = "Canvas/SettingScreen/Box/Selected/";
    EXPECT_TRUE(Active(std::string(marks) + "WHEEL"));
    Press("Canvas/SettingScreen/Box/SteeringOptions/TILT");
    // TILT is stored as 2, and exactly one mark is lit at a time: WHEEL, the mark lit at first,
    // goes out.
    EXPECT_EQ(game::SceneController::instance->CurrentSteeringMode, 2);
    EXPECT_FALSE(Active(std::string(marks) + "WHEEL"));
    EXPECT_FALSE(Active(std::string(marks) + "BUTTONS"));
    EXPECT_TRUE(Active(std::string(marks) + "TILT"));
    // Going through another scene rebuilds the menu, so the TILT mark can only come from the
    // carried controller.
    Load(kLevelSelection);
    Load(kMainMenu);
    // The menu reopens on its main panel, and a mark counts as active only while the panels above
    // it are, so the settings are opened again first.
    Press("Canvas/MainMenuScreen/Settings");
    EXPECT_TRUE(Active(std::string(marks) + "TILT"));
}

// The shadow choice is stored, reaches the renderer, and a stored one applies in whichever scene the
// game starts in; nothing stored means high.
TEST_F(MainMenu, TheShadowChoiceIsStoredAndAppliedFromStart) {
    // A store without a ShadowQuality key, so the first check sees the default.
    test::TempDir store;
    Prefs::Open(store.path());
    Load(kMainMenu);
    EXPECT_EQ(RenderSystem::Get().shadowQuality(), ShadowQuality::High);
    Press("Canvas/MainMenuScreen/Settings");
    const std::string marks = "Canvas/SettingScreen/Box/ShadowSelected/";
    EXPECT_TRUE(Active(marks + "HIGH"));
    Press("Canvas/SettingScreen/Box/ShadowOptions/OFF");
    // The stored numbers run 0 for off and 1 for low; 7, used further down, matches no choice.
    EXPECT_EQ(Prefs::GetInt(PrefKeys::ShadowQuality), 0);
    EXPECT_EQ(RenderSystem::Get().shadowQuality(), ShadowQuality::Off);
    EXPECT_TRUE(Active(marks + "OFF"));
    EXPECT_FALSE(Active(marks + "HIGH"));

    Prefs::SetInt(PrefKeys::ShadowQuality, 1);
    // Puts the renderer on a value other than the stored one, so the Low expected below must come
    // from the load.
    RenderSystem::Get().SetShadowQuality(ShadowQuality::High);
    Load(kLevelSelection);
    EXPECT_EQ(RenderSystem::Get().shadowQuality(), ShadowQuality::Low) << "the scene controller applies it";
    // The renderer is on Low at this point, so High afterwards shows that the fallback is really
    // applied and not left over.
    Prefs::SetInt(PrefKeys::ShadowQuality, 7);
    Load(kMainMenu);
    EXPECT_EQ(RenderSystem::Get().shadowQuality(), ShadowQuality::High) << "an unknown value falls back";
}

TEST_F(MainMenu, TheShowcaseVanTurnsByItsSpeedEveryFrame) {
    Load(kMainMenu);
    auto& turn = Get<game::RotateVehicles>("Showroom/Van");
    GameObject& van = turn.gameObject();
    Quaternion before = van.transform().localRotation();
    Frames(10);
    float turned = Quaternion::Angle(before, van.transform().localRotation());
    // `speed` is degrees per frame, with no frame time in it: ten frames turn the van by ten times
    // its value.
    EXPECT_NEAR(turned, 10 * turn.speed, 0.05f);
}

// The mode menu, read through its controller and the carried mode number, where 0 is story and 1
// is free.
class ModeMenu : public frontendtest::FrontendTest {
protected:
    game::ModeSelection& modes() const { return Get<game::ModeSelection>("Modes"); }
    int Mode() const { return game::SceneController::instance->modeNumber; }
};

TEST_F(ModeMenu, LockedFreeModeOpensOnStoryWithTheVideoOffer) {
    Load(kModeSelection);
    EXPECT_EQ(Mode(), 0);
    EXPECT_TRUE(Active("Canvas/StorySelected"));
    EXPECT_FALSE(Active("Canvas/FreeSelected"));
    EXPECT_TRUE(Active("Canvas/FreeMode/WatchVideoPanel"));
}

TEST_F(ModeMenu, UnlockedFreeModeOpensSelectedWithoutTheOffer) {
    // Must be stored before the load, because the menu picks its opening mode from it.
    Prefs::SetInt(PrefKeys::ModeUnlocked, 1);
    Load(kModeSelection);
    EXPECT_EQ(Mode(), 1);
    EXPECT_TRUE(Active("Canvas/FreeSelected"));
    EXPECT_FALSE(Active("Canvas/StorySelected"));
    EXPECT_FALSE(Active("Canvas/FreeMode/WatchVideoPanel"));
}

// Without an ads facade the video grants at once: the unlock is stored and the menu comes back with
// free mode chosen.
TEST_F(ModeMenu, TheVideoUnlocksFreeModeAndReloadsTheMenu) {
    Load(kModeSelection);
    Press("Canvas/FreeMode/WatchVideoPanel/Watch");
    EXPECT_EQ(Prefs::GetInt(PrefKeys::ModeUnlocked), 1);
    EXPECT_EQ(SceneIndex(), kModeSelection);
    EXPECT_TRUE(HasLine("scene 2 modeselection loaded"));
    // The press has already brought the scene back; one more frame lets the new menu settle its
    // mode before it is read.
    Frames(1);
    EXPECT_EQ(Mode(), 1);
    EXPECT_FALSE(Active("Canvas/FreeMode/WatchVideoPanel"));
}

TEST_F(ModeMenu, OnePlayOfFreeModeUsesTheUnlockUp) {
    Prefs::SetInt(PrefKeys::ModeUnlocked, 1);
    Load(kModeSelection);
    ASSERT_EQ(Mode(), 1);
    // A gameplay scene starting in free mode: its game controller holds the story and free roots.
    GameObject* gameplay = GameObject::Create("GameController");
    // Kept inactive until both children and the component are in place, so the controller finds
    // its roots when activation starts it.
    gameplay->SetActive(false);
    GameObject::Create("Story", &gameplay->transform());
    GameObject::Create("Free", &gameplay->transform());
    gameplay->AddComponent<game::GameController>();
    gameplay->SetActive(true);
    Frames(1);
    EXPECT_TRUE(Active("GameController/Free"));
    // Starting the gameplay in free mode is what spends the unlock. The key goes from 1 to 0 here,
    // and the reload below then opens on story with the offer back.
    EXPECT_EQ(Prefs::GetInt(PrefKeys::ModeUnlocked), 0);
    Load(kModeSelection);
    EXPECT_EQ(Mode(), 0);
    EXPECT_TRUE(Active("Canvas/StorySelected"));
    EXPECT_TRUE(Active("Canvas/FreeMode/WatchVideoPanel"));
}

// Next leads one build index on, from 2 to 3, and Back leads one down, from 2 to 1. The scene is
// loaded again in between because the first press has left it.
TEST_F(ModeMenu, StoryModeGoesOnToTheLevelMenu) {
    Load(kModeSelection);
    Press("Canvas/StoryMode");
    Press("Canvas/Next");
    EXPECT_EQ(SceneIndex(), kLevelSelection);
    Load(kModeSelection);
    Press("Canvas/Back");
    EXPECT_EQ(SceneIndex(), kMainMenu);
}

// Free mode has no level to choose: its next button opens the weapon panel in place, whose play
// button goes to the loading scene and on to the gameplay scene.
TEST_F(ModeMenu, FreeModeGoesThroughTheWeaponPanelToPlay) {
    Prefs::SetInt(PrefKeys::ModeUnlocked, 1);
    Load(kModeSelection);
    Press("Canvas/Next");
    // The scene index must not change: in free mode Next only opens a panel inside this scene.
    EXPECT_EQ(SceneIndex(), kModeSelection);
    const char* shop = "Canvas/FreeSelected/FreeModeWeapons";
    EXPECT_TRUE(Active(shop));
    EXPECT_FALSE(Active(std::string(shop) + "/BuyButton"));
    Press(std::string(shop) + "/WS_UI/Back");
    EXPECT_FALSE(Active(shop));
    // Back has closed the panel, so it is opened a second time; Press would fail on the hidden gun
    // card otherwise.
    Press("Canvas/Next");
    Press(std::string(shop) + "/GunList/Content/Gun 2");
    Press(std::string(shop) + "/WS_UI/Next");
    EXPECT_EQ(SceneIndex(), kLoading);
    // The weapon index counts from 0, so the card named Gun 2 is carried as 1.
    EXPECT_EQ(game::SceneController::instance->currentWeapon, 1);
    EXPECT_EQ(Mode(), 1);
}

TEST_F(ModeMenu, StoryModesNextDoesNotOpenTheFreeModePanel) {
    Load(kModeSelection);
    // Drops what the load itself logged, so the checks below see only the effects of Next. The
    // event log is asked because the press may leave this scene, and its panel could then no
    // longer be looked up.
    ClearLines();
    Press("Canvas/Next");
    EXPECT_FALSE(HasLine("active Canvas/FreeSelected/FreeModeWeapons = true"));
    EXPECT_FALSE(HasLineStarting("weapon shop:"));
}

} // namespace
