#include "game/services/AdsManagerWrapper.h"

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"
#include "game/services/PluginsInitialization.h"

namespace game {

CONVOY_REGISTER(AdsManagerWrapper)

namespace {
// What the simulated SDK takes to report, and the pauses of the load sequence between formats.
constexpr double kSdkReportSeconds = 0.1;
constexpr double kLoadStepSeconds = 0.2;
} // namespace

void AdsManagerWrapper::Reflect(engine::TypeBuilder<AdsManagerWrapper>& t) {
    t.Field("InitSucceded", &AdsManagerWrapper::InitSucceded);
    t.Field("rewardedVideoSeconds", &AdsManagerWrapper::rewardedVideoSeconds);
    t.Field("rewardedVideoFill", &AdsManagerWrapper::rewardedVideoFill);
    t.Field("initializeOnStart", &AdsManagerWrapper::initializeOnStart);
    t.Operation("initialize", &AdsManagerWrapper::initialize);
    t.Operation("ShowAppOpen", &AdsManagerWrapper::ShowAppOpen);
}

void AdsManagerWrapper::Awake() {
    AdsManagerWrapper* current = Instance;
    if (current && current != this) {
        engine::Destroy(&gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(&gameObject());
}

void AdsManagerWrapper::Start() {
    if (initializeOnStart && Instance.get() == this) initialize(true);
}

void AdsManagerWrapper::initialize(bool /*agree*/) {
    if (initCalled_) return;
    initCalled_ = true;
    engine::Log::Info("AdsManagerWrapper: Init Called");
    if (!StartSequence("Initialise", Initialise())) initCalled_ = false;
}

engine::Sequence AdsManagerWrapper::Initialise() {
    co_await engine::WaitRealtime(kSdkReportSeconds);
    engine::Log::Info("AdsManagerWrapper: Init Success");
    co_await engine::WaitRealtime(kLoadStepSeconds);
    co_await engine::WaitRealtime(kLoadStepSeconds);
    InitSucceded = true;
    PluginsInitialization::onAdsInitialization();
}

void AdsManagerWrapper::ShowAppOpen() {
    if (!InitSucceded) return;
    AdShown = true;
    engine::EventLog::Write("ads app-open");
}

bool AdsManagerWrapper::IsRewardedVideoAvailable() const { return InitSucceded && rewardedVideoFill; }

void AdsManagerWrapper::ShowRewardedVideo(std::function<void()> onComplete,
                                          std::function<void()> onNoReward) {
    bool filled = IsRewardedVideoAvailable() && !IsShowingRewardedVideo();
    if (!filled)
        engine::Log::Info("AdsManagerWrapper: no rewarded video to show (",
                          !InitSucceded              ? "not initialised"
                          : IsShowingRewardedVideo() ? "one is playing"
                                                     : "no fill",
                          ")");
    engine::SequenceHandle h = StartSequence(
        "PlayRewardedVideo", PlayRewardedVideo(filled, std::move(onComplete), std::move(onNoReward)));
    if (filled) video_ = h;
}

engine::Sequence AdsManagerWrapper::PlayRewardedVideo(bool filled, std::function<void()> onComplete,
                                                      std::function<void()> onNoReward) {
    if (!filled) {
        co_await engine::NextFrame();
        if (onNoReward) onNoReward();
        co_return;
    }
    co_await engine::WaitRealtime(rewardedVideoSeconds);
    engine::Log::Info("AdsManagerWrapper: rewarded video watched");
    if (onComplete) onComplete();
}

} // namespace game
