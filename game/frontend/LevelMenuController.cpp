/*
 * Turns the stored unlock count into the state of the level strip and keeps the two in step. Awake
 * and Start collect the parts and cards, then Initialize works out levelsUnlocked and selected,
 * calls LockView for the locks and LockLevels for everything that depends on the selected card. A
 * card tap or the end of a drag changes selected and runs LockLevels again, which restarts the
 * MoveToCenter sequence. A completed video reaches GetReward, which stores one more level and runs
 * Initialize anew.
 */
#include "game/frontend/LevelMenuController.h"

#include "engine/anim/Animation.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/core/PrefKeys.h"
#include "game/core/RewardedVideoHandler.h"
#include "game/core/SceneController.h"
#include "game/core/UiText.h"
#include "game/frontend/MenuFlow.h"
#include "game/missions/Timer.h"

#include <algorithm>
#include <limits>
#include <string>

namespace game {

CONVOY_REGISTER(LevelMenuController)

void LevelMenuController::Reflect(engine::TypeBuilder<LevelMenuController>& t) {
    // contentLevels, levelsUnlocked and levelInfoAnim are left out of this list: Start, Initialize
    // and Awake fill them at run time.
    t.Field("content", &LevelMenuController::content);
    t.Field("NextButton", &LevelMenuController::NextButton);
    t.Field("VideoNotAvailableScreen", &LevelMenuController::VideoNotAvailableScreen);
    t.Field("speed", &LevelMenuController::speed);
    t.Field("selected", &LevelMenuController::selected);
    t.Field("hasChanged", &LevelMenuController::hasChanged);
    t.Field("rewardedVideo_index", &LevelMenuController::rewardedVideo_index);
    t.Field("locks_index", &LevelMenuController::locks_index);
    t.Field("centerFrame", &LevelMenuController::centerFrame);
    t.Field("timeParent", &LevelMenuController::timeParent);
    t.Field("starParent", &LevelMenuController::starParent);
    t.Field("levelsWithContent", &LevelMenuController::levelsWithContent);
    t.Field("comingSoonText", &LevelMenuController::comingSoonText);
    t.Field("UnlockPreviousLevelScreen", &LevelMenuController::UnlockPreviousLevelScreen);
    t.Operation("Initialize", &LevelMenuController::Initialize);
    t.Operation("HighlightLevel", &LevelMenuController::HighlightLevel);
    t.Operation("SnapToCenter", &LevelMenuController::SnapToCenter);
    t.Operation("NextScene", &LevelMenuController::NextScene);
    t.Operation("PreviousScene", &LevelMenuController::PreviousScene);
    t.Operation("WatchVideo", &LevelMenuController::WatchVideo);
    t.Operation("onRewardedVideoCompleted", &LevelMenuController::onRewardedVideoCompleted);
    t.Operation("GetReward", &LevelMenuController::GetReward);
    t.Operation("NoRewardForUser", &LevelMenuController::NoRewardForUser);
    t.Operation("CloseVideoNotAvailableScreen", &LevelMenuController::CloseVideoNotAvailableScreen);
    t.Operation("OpenUnlockLevelScreen", &LevelMenuController::OpenUnlockLevelScreen);
    t.Operation("CloseUnlockLevelScreen", &LevelMenuController::CloseUnlockLevelScreen);
    t.Operation("ResetLevelInfo", &LevelMenuController::ResetLevelInfo);
}

namespace {
// The best time of a level never finished.
constexpr const char* NoTime = "--:--";

// A null object is skipped, so an unset reference or a missing card child needs no test at the
// call.
void Show(engine::GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}
} // namespace

// Without a centre frame levelInfoAnim stays unset, and MoveToCenter then skips the animation.
void LevelMenuController::Awake() {
    if (engine::GameObject* frame = centerFrame) levelInfoAnim = frame->GetComponent<engine::Animation>();
}

// The first run stores 1 before Initialize reads the count, so a new player has level 1 open. The
// card list is rebuilt from the content's children in their order, which therefore has to be the
// level order.
void LevelMenuController::Start() {
    if (!engine::Prefs::HasKey(PrefKeys::LevelsUnlocked)) engine::Prefs::SetInt(PrefKeys::LevelsUnlocked, 1);
    contentLevels.clear();
    if (engine::GameObject* c = content)
        for (engine::Transform* card : c->transform().children())
            contentLevels.emplace_back(&card->gameObject());
    Initialize();
}

void LevelMenuController::Initialize() {
    Show(VideoNotAvailableScreen, false);
    Show(UnlockPreviousLevelScreen, false);
    // The upper bound is held at 1 or more because std::clamp needs its low bound not above its
    // high one, and an empty strip would give 0.
    int stored = engine::Prefs::GetInt(PrefKeys::LevelsUnlocked);
    // A stored count outside the strip would centre a card that does not exist.
    int highest = std::max(cardCount(), 1);
    // With 10 cards a stored 12 becomes 10 and a stored 0 becomes 1. The stored value itself is
    // not rewritten here.
    levelsUnlocked = std::clamp(stored, 1, highest);
    if (levelsUnlocked != stored)
        engine::Log::Warning("LevelMenuController: \"LevelsUnlocked\" = ", stored, " taken as ",
                             levelsUnlocked, " (", cardCount(), " cards)");
    // Progress past the levels that exist is kept for when they come; the strip rests on the last one.
    selected = std::min(levelsUnlocked, playableCount());
    // LockView goes first: it puts the strip in place at once, so the sequence LockLevels starts
    // finds nothing left to move.
    LockView();
    LockLevels();
}

// The card number is an unchecked index from 0 to cardCount() - 1. A card without the wanted child
// is logged and gives null, which Show and SetCardButtonsInteractable accept.
engine::GameObject* LevelMenuController::CardChild(int card, int index) const {
    engine::GameObject* c = contentLevels[static_cast<size_t>(card)];
    if (!c) return nullptr;
    engine::Transform* child = c->transform().GetChild(index);
    if (!child) {
        engine::Log::Warning("LevelMenuController: card '", c->Path(), "' has no child ", index);
        return nullptr;
    }
    return &child->gameObject();
}

// Example with 10 cards, levelsWithContent 5 and levelsUnlocked 3: selected is 3, so the content
// goes to x = 2 * -430 = -860. The loop locks indices 3 to 9 and gives 5 to 9 the coming-soon
// text. Then index 3, level 4, swaps its lock for the video button.
void LevelMenuController::LockView() {
    if (engine::GameObject* c = content) {
        engine::Transform& t = c->transform();
        engine::Vector3 p = t.localPosition();
        t.SetLocalPosition({CenteredX(selected), p.y, p.z});
    }
    for (int i = 0; i < cardCount(); ++i) {
        Show(CardChild(i, rewardedVideo_index), false);
        Show(CardChild(i, locks_index), i > selected - 1 || IsComingSoon(i + 1));
        if (IsComingSoon(i + 1))
            if (engine::GameObject* lock = CardChild(i, locks_index))
                if (auto* text = lock->GetComponentInChildren<engine::Text>(true)) text->SetText(comingSoonText);
    }
    // Used as an index, levelsUnlocked is the card just after the last unlocked one. This has to
    // follow the loop, which hides every video button and locks this card too. With all playable
    // levels unlocked nothing is offered.
    if (levelsUnlocked < playableCount()) {
        Show(CardChild(levelsUnlocked, locks_index), false);
        Show(CardChild(levelsUnlocked, rewardedVideo_index), true);
    }
}

void LevelMenuController::SetCardButtonsInteractable(engine::GameObject* child, bool interactable) {
    if (!child) return;
    // Off the centre they neither react nor catch the tap: it reaches the card, which then centres.
    for (engine::Button* b : child->GetComponentsInChildren<engine::Button>(true)) {
        b->SetInteractable(interactable);
        b->SetEnabled(interactable);
    }
}

// Runs after each change of selected. It leaves the visibility of locks and video buttons alone,
// as that depends on levelsUnlocked and is set in LockView.
void LevelMenuController::LockLevels() {
    // The earlier move is stopped first, so that two sequences never pull the content toward
    // different cards.
    StopSequence(moveToCenter_);
    moveToCenter_ = StartSequence("MoveToCenter", MoveToCenter());

    // A visible video button reacts once its own card is centred. With 3 levels unlocked the menu
    // opens on level 3, and the offer on level 4 takes a tap after the strip has moved there.
    for (int i = 0; i < cardCount(); ++i) {
        bool centred = i == selected - 1;
        SetCardButtonsInteractable(CardChild(i, rewardedVideo_index), centred);
        // A coming-soon card has no earlier level to point at: its lock takes no tap.
        SetCardButtonsInteractable(CardChild(i, locks_index), centred && !IsComingSoon(i + 1));
    }

    // Zero or less counts as no recorded time.
    const int best = engine::Prefs::GetInt(PrefKeys::levelTimeValue(selected));
    std::string bestTime = best > 0 ? Timer::FormatTime(best) : std::string(NoTime);
    SetUiText(timeParent, bestTime);

    int stars = engine::Prefs::GetInt(PrefKeys::StarLevel(selected));
    // Each child of starParent is a slot whose first child is the lit icon. With 2 stars, slots 0
    // and 1 are lit and the later ones are dark; a slot without a child is passed over.
    if (engine::GameObject* parent = starParent) {
        const auto& children = parent->transform().children();
        for (size_t k = 0; k < children.size(); ++k)
            if (engine::Transform* icon = children[k]->GetChild(0))
                icon->gameObject().SetActive(static_cast<int>(k) < stars);
    }

    // Both tests are needed: stored progress may reach past the levels with content. A card that
    // fails leaves currentLevel at its former value, and hiding NextButton keeps the player from
    // starting that older level from here.
    bool playable = levelsUnlocked >= selected && !IsComingSoon(selected);
    if (playable) {
        if (SceneController* flow = MenuFlow("LevelMenuController")) flow->currentLevel = selected;
        Show(NextButton, true);
    } else {
        Show(NextButton, false);
    }
    // What the menu shows, for runs without a screen.
    engine::EventLog::Write("level menu: " + std::to_string(levelsUnlocked) + " of " +
                            std::to_string(cardCount()) + " unlocked, level " + std::to_string(selected) +
                            " best " + bestTime + " stars " + std::to_string(stars) +
                            (playable ? " playable" : IsComingSoon(selected) ? " coming soon" : " locked"));
}

// The time and stars are switched off and on and the animation played once per change of card;
// clearing hasChanged keeps later LockLevels calls from repeating it.
engine::Sequence LevelMenuController::MoveToCenter() {
    if (hasChanged) {
        ResetLevelInfo(false);
        ResetLevelInfo(true);
        hasChanged = false;
        if (engine::Animation* anim = levelInfoAnim) anim->Play();
    }
    // The content is looked up again each frame, so the sequence ends if the object goes away
    // during the move.
    while (engine::GameObject* c = content) {
        engine::Transform& t = c->transform();
        engine::Vector3 p = t.localPosition();
        engine::Vector3 target{CenteredX(selected), p.y, p.z};
        // The exact comparison relies on MoveTowards landing on the target itself. From x = 0 to
        // -430 at speed 5 this takes 86 steps; speed must be above zero or the strip never
        // arrives.
        if (p.x == target.x) co_return;
        t.SetLocalPosition(engine::Vector3::MoveTowards(p, target, speed));
        co_await engine::NextFrame();
    }
}

// Picks the card with the smallest world distance to the centre frame. An empty strip leaves
// early, since index 0 would not exist.
void LevelMenuController::SnapToCenter() {
    if (cardCount() == 0) return;
    engine::GameObject* frame = centerFrame;
    engine::Vector3 centre = frame ? frame->transform().position() : engine::Vector3{};
    // A missing card counts as infinitely far, so it loses to any card that is there.
    auto distance = [&](int i) {
        engine::GameObject* card = contentLevels[static_cast<size_t>(i)];
        return card ? engine::Vector3::Distance(card->transform().position(), centre)
                    : std::numeric_limits<float>::infinity();
    };
    // The strict comparison keeps the lower index when two cards are equally near.
    int closest = 0;
    for (int i = 0; i < cardCount(); ++i)
        if (distance(i) < distance(closest)) closest = i;
    // Has to be worked out before selected is overwritten. Snapping back to the same card gives
    // false, so the level info is not replayed.
    hasChanged = selected != closest + 1;
    selected = closest + 1;
    // The scroll view's own motion is ended before LockLevels starts to move the same content.
    if (engine::GameObject* c = content)
        if (auto* scroll = c->GetComponentInParent<engine::ScrollRect>(true)) scroll->StopMovement();
    LockLevels();
}

// Takes a level number counted from 1 and does not check its range. hasChanged is left as it is,
// so a tap does not by itself replay the level info.
void LevelMenuController::HighlightLevel(int levelNo) {
    selected = levelNo;
    LockLevels();
}

void LevelMenuController::NextScene() {
    if (SceneController* flow = MenuFlow("LevelMenuController.NextScene")) flow->NextScene();
}

void LevelMenuController::PreviousScene() {
    if (SceneController* flow = MenuFlow("LevelMenuController.PreviousScene")) flow->PreviousScene();
}

void LevelMenuController::WatchVideo() {
    // The callbacks can arrive after this menu is gone, so they hold a Ref and test it before use.
    engine::Ref<LevelMenuController> self = this;
    // This offer leaves the stored reward kind as it was.
    RewardedVideoHandler::RequestVideo(
        RewardedVideoHandler::instance.m_rewardedVideoType,
        [self] {
            if (self) self->onRewardedVideoCompleted();
        },
        [self] {
            if (self) self->NoRewardForUser();
        });
}

void LevelMenuController::onRewardedVideoCompleted() { GetReward(); }

// With 10 cards, levelsWithContent 5 gives 5, 12 gives 10 and 0 gives 10.
int LevelMenuController::playableCount() const {
    return levelsWithContent > 0 ? std::min(levelsWithContent, cardCount()) : cardCount();
}

// With 3 levels unlocked, 5 playable and 3 stored, this writes 4, and Initialize then centres
// level 4. The first test keeps a higher stored count from being lowered; the second stops at the
// last level with content.
void LevelMenuController::GetReward() {
    if (engine::Prefs::GetInt(PrefKeys::LevelsUnlocked) < levelsUnlocked + 1 && levelsUnlocked < playableCount())
        engine::Prefs::SetInt(PrefKeys::LevelsUnlocked, levelsUnlocked + 1);
    Initialize();
}

void LevelMenuController::NoRewardForUser() { Show(VideoNotAvailableScreen, true); }
void LevelMenuController::CloseVideoNotAvailableScreen() { Show(VideoNotAvailableScreen, false); }
void LevelMenuController::OpenUnlockLevelScreen() { Show(UnlockPreviousLevelScreen, true); }
void LevelMenuController::CloseUnlockLevelScreen() { Show(UnlockPreviousLevelScreen, false); }

void LevelMenuController::ResetLevelInfo(bool setActive) {
    Show(timeParent, setActive);
    Show(starParent, setActive);
}

} // namespace game
