#pragma once

#include "engine/core/Component.h"
#include "kits/ads/AdsBackend.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Text;
}

namespace game {

// The single entry point for advertising: interstitials, the top banner, the medium rectangle, the
// app-open ad and rewarded videos, over the ads back end on the same object (the desktop stand-in
// when the scene sets none, which shows placeholders where ads would go). Rewarded videos play in
// real time, so they also run while the game is paused for the offer. One per game; survives loads.
class AdsManagerWrapper : public engine::Behaviour {
    CONVOY_COMPONENT(AdsManagerWrapper, engine::Behaviour)
public:
    static inline engine::Ref<AdsManagerWrapper> Instance;

    // True once the full-screen formats have been asked to load; every show operation requires it.
    bool InitSucceded = false;
    // Set once an app-open ad has been asked for; never reset.
    bool AdShown = false;
    // The top banner is on screen (or asked for); a second request waits for HideBanner.
    bool TopBannerCalled = false;
    std::vector<std::string> testDeviceIds;
    kits::AdSize adaptiveSize = kits::AdSize::AnchoredAdaptiveLandscape();
    // Receives status texts when set.
    engine::Ref<engine::Text> _log;

    // Stand-in settings: how long a simulated rewarded video plays (real seconds), whether the
    // network has a video to fill the request, and whether to initialise without waiting for the
    // consent flow (scenes started on their own).
    float rewardedVideoSeconds = 0.5f;
    bool rewardedVideoFill = true;
    bool initializeOnStart = false;

    // Starts the SDK with the player's consent (personalised ads only with it). Ends with
    // InitSucceded set and the plug-in reported initialised.
    void initialize(bool agree);
    void ShowInterstitial();
    bool IsInterstitialAvailable() const;
    bool IsRewardedVideoAvailable() const;
    // Plays a rewarded video. `onComplete` runs once when it has been watched; `onNoReward` runs when
    // no video can be shown (not initialised, no fill, one already playing). Either is called on the
    // main thread in a later frame, never inside this call.
    void ShowRewardedVideo(std::function<void()> onComplete, std::function<void()> onNoReward = {});
    bool IsShowingRewardedVideo() const { return IsRunning(video_); }
    void ShowRewardedInterStitial(std::function<void()>) {}
    void ShowRewardedInterStitialHandler() {}
    void ShowCpinterstitial() {}
    void ShowBanner(kits::AdPosition position, kits::AdSize size);
    void HideBanner();
    void ShowRectBanner(kits::AdPosition position, kits::AdSize size);
    void HideRectBanner();
    void ShowAppOpen();
    void Log(const std::string& text);

    kits::AdsBackend* backend() const { return backend_; }

    void Awake() override;
    void Start() override;

    static void Reflect(engine::TypeBuilder<AdsManagerWrapper>& t);

private:
    void OnInitialised(const kits::AdapterStatusMap& adapters);
    engine::Sequence LoadFormats();
    engine::Sequence PlayRewardedVideo(bool filled, std::function<void()> onComplete,
                                       std::function<void()> onNoReward);

    kits::AdsBackend* backend_ = nullptr;
    engine::SequenceHandle video_;
    bool initCalled_ = false;
};

} // namespace game
