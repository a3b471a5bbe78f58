#pragma once

#include "engine/core/Component.h"

namespace game {

// Story mode or free mode. Free mode is unlocked for one play by a rewarded video; while it is
// locked the player reaches it only through the video panel.
class ModeSelection : public engine::Behaviour {
    CONVOY_COMPONENT(ModeSelection, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> WatchVideoPanel;
    engine::Ref<engine::GameObject> VideoNotAvailableScreen;
    engine::Ref<engine::GameObject> StoryModeSelectedImage;
    engine::Ref<engine::GameObject> FreeModeSelectedImage;

    void StoryMode();
    // Does not test the unlock.
    void FreeMode();
    void highlightSelectedMode();
    // Story mode moves on to the next scene; free mode stays, and the button's own set-up opens the
    // weapon shop.
    void NextScene();
    void PreviousScene();
    void WatchVideo();
    void onRewardedVideoCompleted();
    // Stores the unlock and reloads the menu, which then comes up with free mode selected.
    void GetReward();
    void NoRewardForUser();
    void CloseVideoNotAvailableScreen();

    void OnEnable() override;
    void Start() override;

    static void Reflect(engine::TypeBuilder<ModeSelection>& t);
};

} // namespace game
