#pragma once

#include "engine/core/Component.h"
#include "kits/ads/AdsBackend.h"

namespace engine {
class RectTransform;
class Text;
} // namespace engine

namespace kits {

// The ads SDK's stand-in on the desktop: no network, no real ads. It initialises after a short
// pause and shows every format as a labelled placeholder panel of the format's size and place, so
// a person sees where ads would go. The panels are set per scene object (under a canvas that draws
// over the game); a format without its panel still behaves, unseen.
class DesktopAds : public engine::Behaviour, public AdsBackend {
    CONVOY_COMPONENT(DesktopAds, engine::Behaviour)
public:
    engine::Ref<engine::RectTransform> topBannerPanel;
    engine::Ref<engine::RectTransform> rectBannerPanel;
    engine::Ref<engine::RectTransform> interstitialPanel;
    engine::Ref<engine::RectTransform> appOpenPanel;
    // Canvas units per density-independent unit of an ad size.
    float unitsPerDp = 1.0f;
    // Real seconds the SDK takes to report, and a full-screen placeholder stays up.
    float initializeSeconds = 0.1f;
    float fullScreenSeconds = 2.0f;
    // Whether the network fills requests (a no-fill run shows nothing).
    bool fill = true;

    void Initialize(std::function<void(const AdapterStatusMap&)> done) override;
    void SetTestDeviceIds(const std::vector<std::string>& ids) override { testDeviceIds_ = ids; }
    void SetPersonalisedAds(bool allowed) override { personalised_ = allowed; }
    void LoadInterstitial() override { interstitialLoaded_ = fill; }
    bool InterstitialAvailable() const override { return interstitialLoaded_; }
    void ShowInterstitial() override;
    void LoadRewarded() override { rewardedLoaded_ = fill; }
    bool RewardedAvailable() const override { return rewardedLoaded_; }
    void LoadAppOpen() override { appOpenLoaded_ = fill; }
    void ShowAppOpen() override;
    void ShowBanner(BannerSlot slot, AdPosition position, AdSize size) override;
    void HideBanner(BannerSlot slot) override;

    // What a banner place shows now (tests, the log): shown, and how many times it was asked for.
    bool BannerShown(BannerSlot slot) const;
    int BannerRequests(BannerSlot slot) const { return requests_[static_cast<int>(slot)]; }
    bool FullScreenShowing() const { return IsRunning(fullScreen_); }
    bool personalised() const { return personalised_; }
    const std::vector<std::string>& testDeviceIds() const { return testDeviceIds_; }

    void Awake() override;

    static void Reflect(engine::TypeBuilder<DesktopAds>& t);

private:
    engine::RectTransform* Panel(BannerSlot slot) const;
    void Place(engine::RectTransform* panel, AdPosition position, AdSize size, const char* format);
    engine::Sequence ShowFullScreen(engine::Ref<engine::RectTransform> panel, const char* format, bool* loaded);

    engine::SequenceHandle fullScreen_;
    std::vector<std::string> testDeviceIds_;
    bool personalised_ = false;
    bool interstitialLoaded_ = false;
    bool rewardedLoaded_ = false;
    bool appOpenLoaded_ = false;
    int requests_[2] = {0, 0};
};

} // namespace kits
