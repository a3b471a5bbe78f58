#pragma once

#include "engine/core/Component.h"

#include <functional>
#include <string>

namespace game {

// The single entry point for advertising. This is the desktop stand-in for the ads SDK: it
// initialises after a short simulated delay and plays a simulated rewarded video in real time (so
// it also runs while the game is paused for the offer). One per game; it survives scene loads.
class AdsManagerWrapper : public engine::Behaviour {
    CONVOY_COMPONENT(AdsManagerWrapper, engine::Behaviour)
public:
    static inline engine::Ref<AdsManagerWrapper> Instance;

    // True once the ad formats have been asked to load; every show operation requires it.
    bool InitSucceded = false;
    // Set once an app-open ad has been asked for; never reset.
    bool AdShown = false;

    // Stand-in settings: how long a simulated rewarded video plays (real seconds), whether the
    // network has a video to fill the request, and whether to initialise without waiting for the
    // consent flow (scenes started on their own).
    float rewardedVideoSeconds = 0.5f;
    bool rewardedVideoFill = true;
    bool initializeOnStart = false;

    // Starts the SDK; `agree` is the player's consent. Ends with InitSucceded set and the plug-in
    // reported initialised.
    void initialize(bool agree);
    bool IsRewardedVideoAvailable() const;
    // Plays a rewarded video. `onComplete` runs once when it has been watched; `onNoReward` runs when
    // no video can be shown (not initialised, no fill, one already playing). Either is called on the
    // main thread in a later frame, never inside this call.
    void ShowRewardedVideo(std::function<void()> onComplete, std::function<void()> onNoReward = {});
    bool IsShowingRewardedVideo() const { return IsRunning(video_); }
    // Shows the app-open ad (the stand-in reports it in the event log as "ads app-open").
    void ShowAppOpen();

    void Awake() override;
    void Start() override;

    static void Reflect(engine::TypeBuilder<AdsManagerWrapper>& t);

private:
    engine::Sequence Initialise();
    engine::Sequence PlayRewardedVideo(bool filled, std::function<void()> onComplete,
                                       std::function<void()> onNoReward);

    engine::SequenceHandle video_;
    bool initCalled_ = false;
};

} // namespace game
