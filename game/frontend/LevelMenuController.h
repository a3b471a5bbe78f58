#pragma once

#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace engine {
class Animation;
}

namespace game {

// The level menu: a horizontal strip of level cards in a scroll view, card i being level i + 1.
// One card at a time is centred and selected; the menu shows its best time and stars, locks the
// later levels, offers the first locked one for a rewarded video and carries the selected level to
// the gameplay scene. After a drag the strip snaps to the card nearest the centre.
//
// Only the first `levelsWithContent` cards lead to a level that can be played; the cards after them
// show `comingSoonText` on their lock, are never offered for the video and cannot be unlocked. A
// level that was never finished shows its best time as "--:--".
class LevelMenuController : public engine::Behaviour {
    CONVOY_COMPONENT(LevelMenuController, engine::Behaviour)
public:
    // Card n is centred when the content's local x is (n - 1) x -CardSpacing.
    static constexpr float CardSpacing = 430.0f;

    engine::Ref<engine::GameObject> content;
    engine::Ref<engine::GameObject> NextButton;
    engine::Ref<engine::GameObject> VideoNotAvailableScreen;
    std::vector<engine::Ref<engine::GameObject>> contentLevels;
    // The largest move of the strip per frame, in local units.
    float speed = 5.0f;
    int selected = 1;
    bool hasChanged = true;
    // Children of each card: the unlock-by-video button and the lock.
    int rewardedVideo_index = 2;
    int locks_index = 3;
    int levelsUnlocked = 0;
    engine::Ref<engine::GameObject> centerFrame;
    engine::Ref<engine::Animation> levelInfoAnim;
    engine::Ref<engine::GameObject> timeParent;
    engine::Ref<engine::GameObject> starParent;
    engine::Ref<engine::GameObject> UnlockPreviousLevelScreen;
    // How many levels have content, from the first; 0: every card. Raise it as levels are built.
    int levelsWithContent = 0;
    std::string comingSoonText = "COMING SOON";

    int playableCount() const;
    bool IsComingSoon(int levelNo) const { return levelNo > playableCount(); }

    void Initialize();
    // A card button: select level `levelNo`.
    void HighlightLevel(int levelNo);
    // The end of a drag on the scroll view.
    void SnapToCenter();
    void NextScene();
    void PreviousScene();
    void WatchVideo();
    void onRewardedVideoCompleted();
    // Unlocks the first locked level (when there is one) and rebuilds the menu on it.
    void GetReward();
    void NoRewardForUser();
    void CloseVideoNotAvailableScreen();
    void OpenUnlockLevelScreen();
    void CloseUnlockLevelScreen();
    void ResetLevelInfo(bool setActive);

    // Places the strip on the selected card at once and sets the locks and the video offer.
    void LockView();
    // Moves the strip toward the selected card and shows that level's time, stars and play button.
    void LockLevels();
    // The content's local x at which card `levelNo` is centred.
    static float CenteredX(int levelNo) { return static_cast<float>(levelNo - 1) * -CardSpacing; }
    int cardCount() const { return static_cast<int>(contentLevels.size()); }
    bool IsMoving() const { return IsRunning(moveToCenter_); }

    void Awake() override;
    void Start() override;

    static void Reflect(engine::TypeBuilder<LevelMenuController>& t);

private:
    engine::Sequence MoveToCenter();
    engine::GameObject* CardChild(int card, int index) const;
    void SetCardButtonsInteractable(engine::GameObject* child, bool interactable);

    engine::SequenceHandle moveToCenter_;
};

} // namespace game
