/*
 * Puts one guarded front before the ads back end. Awake settles which copy lives on and finds the
 * back end, initialize starts it once, and its callback leads to LoadFormats, which opens the gate
 * by setting InitSucceded. Until then show and hide requests are dropped, not queued. Rewarded
 * videos are simulated here with a timed sequence instead of being passed to the back end, and
 * their outcome comes back through callbacks.
 */
#include "game/services/AdsManagerWrapper.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Text.h"
#include "game/services/PluginsInitialization.h"
#include "kits/ads/DesktopAds.h"

namespace game {

CONVOY_REGISTER(AdsManagerWrapper)

namespace {
// The pauses of the load sequence between formats.
constexpr double kLoadStepSeconds = 0.2;
} // namespace

void AdsManagerWrapper::Reflect(engine::TypeBuilder<AdsManagerWrapper>& t) {
    t.Field("InitSucceded", &AdsManagerWrapper::InitSucceded);
    t.Field("testDeviceIds", &AdsManagerWrapper::testDeviceIds);
    t.Field("_log", &AdsManagerWrapper::_log);
    t.Field("rewardedVideoSeconds", &AdsManagerWrapper::rewardedVideoSeconds);
    t.Field("rewardedVideoFill", &AdsManagerWrapper::rewardedVideoFill);
    t.Field("initializeOnStart", &AdsManagerWrapper::initializeOnStart);
    t.Operation("initialize", &AdsManagerWrapper::initialize);
    t.Operation("ShowInterstitial", &AdsManagerWrapper::ShowInterstitial);
    t.Operation("HideBanner", &AdsManagerWrapper::HideBanner);
    t.Operation("HideRectBanner", &AdsManagerWrapper::HideRectBanner);
    t.Operation("ShowAppOpen", &AdsManagerWrapper::ShowAppOpen);
}

void AdsManagerWrapper::Awake() {
    AdsManagerWrapper* current = Instance;
    // A later copy destroys itself and returns before it gets a back end, so the first one keeps
    // Instance and its state across scene loads.
    if (current && current != this) {
        engine::Destroy(&gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(&gameObject());
    // Reuses a DesktopAds already on the object and adds one only when there is none.
    auto* desktop = GetComponent<kits::DesktopAds>();
    if (!desktop) desktop = gameObject().AddComponent<kits::DesktopAds>();
    backend_ = desktop;
}

void AdsManagerWrapper::Start() {
    // The Instance test keeps a copy turned away in Awake from initialising.
    if (initializeOnStart && Instance.get() == this) initialize(true);
}

void AdsManagerWrapper::Log(const std::string& text) {
    engine::Log::Info("AdsManagerWrapper: ", text);
    if (engine::Text* t = _log) t->SetText(text);
}

void AdsManagerWrapper::initialize(bool agree) {
    // Only the first call with a back end counts, so a later call with a different `agree` changes
    // nothing. A call before Awake has set backend_ does not use up that one start.
    if (initCalled_ || !backend_) return;
    initCalled_ = true;
    // The consent choice is handed over before Initialize, so it is in place when the SDK starts.
    backend_->SetPersonalisedAds(agree);
    // The callback may arrive after this object is gone; it holds a Ref and checks it instead of
    // capturing a raw `this`.
    engine::Ref<AdsManagerWrapper> self = this;
    backend_->Initialize([self](const kits::AdapterStatusMap& adapters) {
        if (AdsManagerWrapper* ads = self) ads->OnInitialised(adapters);
    });
    Log("Init Called");
    if (!testDeviceIds.empty()) backend_->SetTestDeviceIds(testDeviceIds);
}

// Adapter states are only logged: loading goes ahead even if some are not ready.
void AdsManagerWrapper::OnInitialised(const kits::AdapterStatusMap& adapters) {
    for (const auto& [name, state] : adapters)
        engine::Log::Info("Adapter: ", name, state == kits::AdapterState::Ready ? " is initialized." : " not ready.");
    StartSequence("LoadFormats", LoadFormats());
}

// Spreads the three load requests over about 0.4 seconds. InitSucceded is set after the last
// request, not after the ads have arrived, so availability still has to be asked separately. The
// plug-in report comes last, when its listeners can already use the show operations.
engine::Sequence AdsManagerWrapper::LoadFormats() {
    Log("Init Success");
    backend_->LoadInterstitial();
    co_await engine::WaitRealtime(kLoadStepSeconds);
    backend_->LoadRewarded();
    co_await engine::WaitRealtime(kLoadStepSeconds);
    backend_->LoadAppOpen();
    InitSucceded = true;
    PluginsInitialization::onAdsInitialization();
}

void AdsManagerWrapper::ShowInterstitial() {
    if (InitSucceded) backend_->ShowInterstitial();
}

bool AdsManagerWrapper::IsInterstitialAvailable() const { return InitSucceded && backend_->InterstitialAvailable(); }

void AdsManagerWrapper::ShowBanner(kits::AdPosition position, kits::AdSize size) {
    // A request made before initialisation returns without setting the flag, so it can be repeated
    // later.
    if (!InitSucceded || TopBannerCalled) return;
    TopBannerCalled = true;
    backend_->ShowBanner(kits::BannerSlot::Top, position, size);
}

void AdsManagerWrapper::HideBanner() {
    if (!InitSucceded) return;
    TopBannerCalled = false;
    backend_->HideBanner(kits::BannerSlot::Top);
}

void AdsManagerWrapper::ShowRectBanner(kits::AdPosition position, kits::AdSize size) {
    if (InitSucceded) backend_->ShowBanner(kits::BannerSlot::Rectangle, position, size);
}

// Only the rectangle: the top banner and its flag stay as they are, so it is not asked for twice.
void AdsManagerWrapper::HideRectBanner() {
    if (InitSucceded) backend_->HideBanner(kits::BannerSlot::Rectangle);
}

void AdsManagerWrapper::ShowAppOpen() {
    if (!InitSucceded) return;
    backend_->ShowAppOpen();
    // Records that the ad was requested, whether or not one appeared.
    AdShown = true;
}

bool AdsManagerWrapper::IsRewardedVideoAvailable() const {
    return InitSucceded && rewardedVideoFill && backend_->RewardedAvailable();
}

void AdsManagerWrapper::ShowRewardedVideo(std::function<void()> onComplete,
                                          std::function<void()> onNoReward) {
    // Decided once, at the time of the call, and passed on, so the sequence does not see itself as
    // the video already playing.
    bool filled = IsRewardedVideoAvailable() && !IsShowingRewardedVideo();
    if (!filled)
        engine::Log::Info("AdsManagerWrapper: no rewarded video to show (",
                          !InitSucceded              ? "not initialised"
                          : IsShowingRewardedVideo() ? "one is playing"
                                                     : "no fill",
                          ")");
    engine::SequenceHandle h = StartSequence(
        "PlayRewardedVideo", PlayRewardedVideo(filled, std::move(onComplete), std::move(onNoReward)));
    // A refused request must not replace video_: that handle may belong to the video still
    // playing, and IsShowingRewardedVideo would lose track of it.
    if (filled) video_ = h;
}

// The callbacks are taken by value so that they live in the coroutine's frame across the waits;
// references could dangle once ShowRewardedVideo has returned.
engine::Sequence AdsManagerWrapper::PlayRewardedVideo(bool filled, std::function<void()> onComplete,
                                                      std::function<void()> onNoReward) {
    if (!filled) {
        // Puts the refusal off to a later frame, so the caller's own code finishes before
        // onNoReward runs.
        co_await engine::NextFrame();
        if (onNoReward) onNoReward();
        co_return;
    }
    co_await engine::WaitRealtime(rewardedVideoSeconds);
    engine::Log::Info("AdsManagerWrapper: rewarded video watched");
    if (onComplete) onComplete();
}

} // namespace game
