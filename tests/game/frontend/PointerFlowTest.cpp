#include "FrontendTest.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UI.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/frontend/LevelMenuController.h"

using namespace engine;
namespace PrefKeys = game::PrefKeys;

namespace {

// The menus played with the mouse, as the window delivers it: presses, drags and releases at window
// pixels, each routed in a frame of its own.
class PointerFlow : public frontendtest::FrontendTest {
protected:
    static PointerEvent Mouse(PointerEvent e) {
        e.isMouse = true;
        return e;
    }
    void Send(const PointerEvent& e) {
        UI::InjectPointer(Mouse(e));
        Frames(1);
    }
    Vector2 CentreOf(const std::string& path) const {
        GameObject* o = Find(path);
        EXPECT_NE(o, nullptr) << path;
        auto* r = o ? o->GetComponent<RectTransform>() : nullptr;
        return r ? r->ScreenRect().center() : Vector2{};
    }
    void Click(const std::string& path) {
        Vector2 at = CentreOf(path);
        Send(PointerEvent::Down(0, at));
        Send(PointerEvent::Up(0, at));
    }
    void Drag(Vector2 from, Vector2 to, int steps = 8) {
        Send(PointerEvent::Down(0, from));
        for (int i = 1; i <= steps; ++i)
            Send(PointerEvent::Move(0, from + (to - from) * (static_cast<float>(i) / steps)));
        Send(PointerEvent::Up(0, to));
    }
    void Settle(int frames = 60) { Frames(frames); }
};

TEST_F(PointerFlow, StoryModeFromTheMainMenuToTheLoadingScene) {
    Load(kMainMenu);
    Click("Canvas/MainMenuScreen/Play");
    ASSERT_EQ(SceneIndex(), kModeSelection);
    Click("Canvas/StoryMode");
    Click("Canvas/Next");
    ASSERT_EQ(SceneIndex(), kLevelSelection);
    Click("Canvas/Levels/Content/Level 1");
    Click("Canvas/Play");
    ASSERT_EQ(SceneIndex(), kWeaponShop);
    Click("Canvas/WeaponShop/GunList/Content/Gun 2");
    EXPECT_EQ(game::SceneController::instance->currentWeapon, 1);
    Click("Canvas/WeaponShop/WS_UI/Next");
    EXPECT_EQ(SceneIndex(), kLoading);
    EXPECT_EQ(game::SceneController::instance->currentLevel, 1);
    EXPECT_EQ(game::SceneController::instance->modeNumber, 0);
}

// A drag moves the strip; the release snaps it to the card nearest the centre.
TEST_F(PointerFlow, DraggingTheLevelStripSnapsToACard) {
    Prefs::SetInt(PrefKeys::LevelsUnlocked, 3);
    Load(kLevelSelection);
    auto& menu = Get<game::LevelMenuController>("LevelMenu");
    Settle();
    ASSERT_EQ(menu.selected, 3);
    Vector2 middle = CentreOf("Canvas/Levels");
    // Two cards' worth to the right: back to level 1.
    float card = game::LevelMenuController::CardSpacing * Find("Canvas")->transform().lossyScale().x;
    Drag(middle, middle + Vector2{2.0f * card + 30.0f, 0.0f});
    EXPECT_EQ(menu.selected, 1);
    Settle();
    EXPECT_FLOAT_EQ(Find("Canvas/Levels/Content")->transform().localPosition().x,
                    game::LevelMenuController::CenteredX(1));
    EXPECT_TRUE(Active("Canvas/Play"));
    // Past the last unlocked one: a locked level, no play button.
    Drag(middle, middle - Vector2{4.0f * card, 0.0f});
    EXPECT_EQ(menu.selected, 5);
    EXPECT_FALSE(Active("Canvas/Play"));
}

TEST_F(PointerFlow, ATapOnTheLockedFreeModeCardsPanelLeavesStoryModeChosen) {
    Load(kModeSelection);
    ASSERT_TRUE(Active("Canvas/FreeMode/WatchVideoPanel"));
    Click("Canvas/FreeMode/WatchVideoPanel/Text");
    EXPECT_EQ(game::SceneController::instance->modeNumber, 0);
    EXPECT_FALSE(Active("Canvas/FreeSelected"));
}

// From a first start, through the menus by mouse, to the video that unlocks level 2.
TEST_F(PointerFlow, WatchToUnlockOnTheNextCardUnlocksItAfterTheVideo) {
    Load(kStartup);
    Click("Canvas/Consent/Panel/Accept");
    RunFor(9);
    ASSERT_EQ(SceneIndex(), kMainMenu);
    Settle();
    Click("Canvas/MainMenuScreen/Play");
    Click("Canvas/StoryMode");
    Click("Canvas/Next");
    ASSERT_EQ(SceneIndex(), kLevelSelection);
    Settle();
    // Level 1 is centred; the next card beside it offers the video. The first tap brings it to the
    // centre, the second plays the video.
    const std::string watch = "Canvas/Levels/Content/Level 2/Video/Watch";
    ASSERT_TRUE(Active(watch));
    Click(watch);
    Settle(120);
    EXPECT_EQ(Get<game::LevelMenuController>("LevelMenu").selected, 2);
    EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelsUnlocked), 1);
    Click(watch);
    RunFor(3);
    EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelsUnlocked), 2);
    EXPECT_EQ(Get<game::LevelMenuController>("LevelMenu").selected, 2);
}

TEST_F(PointerFlow, TheVolumeSliderFollowsTheMouse) {
    Load(kMainMenu);
    Click("Canvas/MainMenuScreen/Settings");
    const std::string slider = "Canvas/SettingScreen/Box/Sound/Slider";
    Rect track = Find(slider)->GetComponent<RectTransform>()->ScreenRect();
    Vector2 end{track.x + track.width, track.center().y};
    Drag(end, {track.x + track.width * 0.25f, track.center().y});
    float value = Get<Slider>(slider).value();
    EXPECT_NEAR(value, 0.25f, 0.05f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::SoundVolume), value);
    EXPECT_TRUE(Active("Canvas/SettingScreen/Box/Sound/Off"));
}

} // namespace
