/*
 * Runs the ads wrapper inside the shipped start-up scene and judges it by what the desktop
 * placeholders show on screen. A test calls StartUp, asks the wrapper or a game component for an
 * ad, runs some frames, then reads the panel's rectangle through Shown. The wrapper is reached
 * through its static Instance, so a scene must be loaded before Wrapper or Desktop is used.
 * Switches in RemoteValues are process-wide and go back to false when the next fixture is
 * constructed.
 */
#include "FrontendTest.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/PrefKeys.h"
#include "game/services/AdShower.h"
#include "game/services/AdsManagerWrapper.h"
#include "game/services/RemoteValues.h"
#include "game/services/RewardedInterPanel.h"
#include "kits/ads/DesktopAds.h"

using namespace engine;
using game::AdsManagerWrapper;
using kits::AdPosition;
using kits::AdSize;
using kits::BannerSlot;

namespace {

// The shipped start-up scene on a later start (consent given), ads initialised.
class Ads : public frontendtest::FrontendTest {
protected:
    // Consent has to be in the store before the load, since the scene is meant to find it there.
    // The 0.6 seconds give initialisation time to finish; after the single frame that Load runs it
    // has not. A failed ASSERT leaves only this helper, not the test that called it.
    void StartUp() {
        Prefs::SetInt(game::PrefKeys::UserConsent, 1);
        Load(kStartup);
        RunFor(0.6);
        ASSERT_NE(Wrapper(), nullptr);
        ASSERT_TRUE(Wrapper()->InitSucceded);
    }
    AdsManagerWrapper* Wrapper() const { return AdsManagerWrapper::Instance; }
    kits::DesktopAds& Desktop() const { return *Wrapper()->gameObject().GetComponent<kits::DesktopAds>(); }
    // Where a placeholder shows on the 1280 x 720 screen, or nothing while hidden.
    std::optional<Rect> Shown(const char* panel) const {
        // A missing object and a hidden one both give nullopt, so only a test that also sees the
        // panel shown proves that its path is right.
        GameObject* o = Find(std::string("Ads/AdCanvas/") + panel);
        if (!o || !o->activeInHierarchy()) return std::nullopt;
        return o->GetComponent<RectTransform>()->ScreenRect();
    }
};

// Load runs one frame, which creates the wrapper but does not finish initialisation. Requests made
// in that gap are dropped and not queued, and TopBannerCalled stays false.
TEST_F(Ads, NothingShowsBeforeTheAdsHaveInitialised) {
    Load(kStartup);
    ASSERT_NE(Wrapper(), nullptr);
    Wrapper()->ShowBanner(AdPosition::Top, AdSize::SmartBanner());
    Wrapper()->ShowInterstitial();
    Frames(1);
    EXPECT_FALSE(Shown("TopBanner"));
    EXPECT_FALSE(Shown("Interstitial"));
    EXPECT_FALSE(Wrapper()->IsInterstitialAvailable());
    EXPECT_FALSE(Wrapper()->IsRewardedVideoAvailable());
    EXPECT_FALSE(Wrapper()->TopBannerCalled);
}

TEST_F(Ads, BannersShowAtTheirPlaceAndSizeAndTheTopOneOnce) {
    StartUp();
    Wrapper()->ShowBanner(AdPosition::Top, AdSize::SmartBanner());
    Wrapper()->ShowBanner(AdPosition::Top, AdSize::SmartBanner());
    Wrapper()->ShowRectBanner(AdPosition::BottomLeft, AdSize::MediumRectangle());
    Frames(1);
    EXPECT_EQ(Desktop().BannerRequests(BannerSlot::Top), 1) << "a second request waits for a hide";
    auto top = Shown("TopBanner");
    ASSERT_TRUE(top);
    EXPECT_FLOAT_EQ(top->y, 0.0f);
    EXPECT_FLOAT_EQ(top->width, 1280.0f);
    EXPECT_FLOAT_EQ(top->height, 32.0f);
    auto rect = Shown("RectBanner");
    ASSERT_TRUE(rect);
    EXPECT_FLOAT_EQ(rect->x, 0.0f);
    // Screen y grows downwards: the top banner starts at y 0 and this one ends at 720, so its
    // upper edge is at 720 - 250 = 470.
    EXPECT_FLOAT_EQ(rect->yMax(), 720.0f);
    EXPECT_FLOAT_EQ(rect->width, 300.0f);
    EXPECT_FLOAT_EQ(rect->height, 250.0f);

    // Hiding the rectangle leaves the top banner, and its flag, alone: no duplicate request.
    Wrapper()->HideRectBanner();
    Wrapper()->ShowBanner(AdPosition::Top, AdSize::SmartBanner());
    Frames(1);
    EXPECT_FALSE(Shown("RectBanner"));
    EXPECT_TRUE(Shown("TopBanner"));
    EXPECT_EQ(Desktop().BannerRequests(BannerSlot::Top), 1);

    Wrapper()->HideBanner();
    Frames(1);
    EXPECT_FALSE(Shown("TopBanner"));
    Wrapper()->ShowBanner(AdPosition::Top, AdSize::SmartBanner());
    // The count is a running total: one request from before the hide and one after it make 2.
    EXPECT_EQ(Desktop().BannerRequests(BannerSlot::Top), 2);
}

TEST_F(Ads, TheMainMenuPlacesItsBannerAndTheSettingsTheirRectangle) {
    StartUp();
    // Long enough for the start-up scene to move on to the main menu by itself; the ads object is
    // still found after that change.
    RunFor(8.5);
    ASSERT_EQ(SceneIndex(), kMainMenu);
    RunFor(0.3);
    EXPECT_TRUE(Shown("TopBanner"));
    EXPECT_FALSE(Shown("RectBanner"));
    EXPECT_FALSE(Shown("Interstitial")) << "the main-menu switch is off without the service";
    Press("Canvas/MainMenuScreen/Settings");
    RunFor(0.3);
    EXPECT_TRUE(Shown("RectBanner"));
    Press("Canvas/SettingScreen/Box/Done");
    Frames(1);
    EXPECT_FALSE(Shown("RectBanner")) << "a closing panel takes its rectangle with it";
}

TEST_F(Ads, InterstitialsFollowTheirRemoteSwitch) {
    StartUp();
    GameObject* panel = GameObject::Create("Panel");
    // The panel stays inactive while the component is added and filled in, so the shower already
    // has its scene and switch when activation sets it going.
    panel->SetActive(false);
    auto* shower = panel->AddComponent<game::AdShower>();
    shower->CurrentScene = game::AdShower::Scenes::LevelSelection;
    shower->ShowIntestitial = true;
    panel->SetActive(true);
    RunFor(0.3);
    EXPECT_FALSE(Shown("Interstitial"));
    panel->SetActive(false);
    game::RemoteValues::CanShowLevelSelectionAd = true;
    // Activating the panel again is what makes the shower ask a second time; changing the remote
    // value alone shows nothing.
    panel->SetActive(true);
    RunFor(0.3);
    auto full = Shown("Interstitial");
    ASSERT_TRUE(full);
    EXPECT_FLOAT_EQ(full->width, 1280.0f);
    EXPECT_FLOAT_EQ(full->height, 720.0f);
    EXPECT_FALSE(Wrapper()->IsInterstitialAvailable()) << "used up while on screen";
    RunFor(2.0);
    EXPECT_FALSE(Shown("Interstitial"));
    EXPECT_TRUE(Wrapper()->IsInterstitialAvailable()) << "the next one loaded";
}

TEST_F(Ads, TheCountDownPanelCountsThenCloses) {
    StartUp();
    GameObject* panel = GameObject::Create("CountDown");
    panel->SetActive(false);
    auto* text = GameObject::Create("Msg", &panel->transform())->AddComponent<Text>();
    auto* countDown = panel->AddComponent<game::RewardedInterPanel>();
    countDown->msg = text;
    panel->SetActive(true);
    Frames(1);
    EXPECT_EQ(text->text, "Ads Starting in 3 sec");
    RunFor(1.0);
    EXPECT_EQ(text->text, "Ads Starting in 2 sec");
    // 1.0 and 2.1 seconds add up to 3.1, just past the three one-second steps. The panel has then
    // closed itself and put its counter back to 3 for the next opening.
    RunFor(2.1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(countDown->i, 3);

    panel->SetActive(true);
    // 1.1 seconds take the counter past its first step, so the 3 expected below shows that
    // declining resets it, not that it never moved.
    RunFor(1.1);
    countDown->Nothanks();
    Frames(1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(countDown->i, 3);
    EXPECT_TRUE(Shown("Interstitial")) << "declining shows the interstitial at once";
}

} // namespace
