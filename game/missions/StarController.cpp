/*
 * Turns time and hits into the level's star count. Start resets the run, then Update keeps the HUD
 * in step by passing the current StarCount through StarsForTimeLeft without storing the result.
 * HitDetected and DecrementStars lower StarCount itself during the run. SaveStars applies the time
 * rule to StarCount, writes it to the prefs and sets saved_, which stops Update from redrawing the
 * HUD.
 */
#include "game/missions/StarController.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
#include "game/core/Cash.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"

namespace game {

CONVOY_REGISTER(StarController)

namespace {
constexpr int kLevelCompleteCash = 5000;
constexpr float kStarInterval = 0.5f;

// Toggles the icon inside the slot, not the slot itself. A null holder, an index out of range or a
// slot without children is ignored, so callers need no checks of their own.
void SetIcon(engine::GameObject* holder, int index, bool shown) {
    if (!holder || index < 0 || index >= holder->transform().childCount()) return;
    engine::Transform& child = *holder->transform().GetChild(index);
    if (child.childCount() > 0) child.GetChild(0)->gameObject().SetActive(shown);
}
} // namespace

void StarController::Reflect(engine::TypeBuilder<StarController>& t) {
    t.Field("levelNumber", &StarController::levelNumber);
    t.Field("Stars", &StarController::Stars);
    t.Field("LevelCompleteStarUI", &StarController::LevelCompleteStarUI);
    t.Field("levelController", &StarController::levelController);
    t.Field("shouldCheckHit", &StarController::shouldCheckHit);
    t.Field("StarCount", &StarController::StarCount);
    t.Operation("SaveStars", &StarController::SaveStars);
    t.Operation("HitDetected", &StarController::HitDetected);
    t.Operation("DecrementStars", &StarController::DecrementStars);
    // SaveStars builds these three names as strings and schedules them through Invoke, so renaming
    // one here means changing that code as well.
    t.Operation("PlayStar1", &StarController::PlayStar1);
    t.Operation("PlayStar2", &StarController::PlayStar2);
    t.Operation("PlayStar3", &StarController::PlayStar3);
}

void StarController::Start() {
    levelNumber = SceneController::Level();
    StarCount = 3;
    shown_ = 3;
    saved_ = false;
    // Lights the icons again to agree with shown_ = 3. Update redraws only on a change of count,
    // so a mismatch left here would stay on the HUD.
    if (engine::GameObject* stars = Stars)
        for (int i = 0; i < stars->transform().childCount(); ++i)
            SetIcon(stars, i, true);
    if (GameController* gc = GameController::instance) levelController = gc->m_levelController;
}

void StarController::Update() {
    // The HUD shows what finishing now would earn; the saved count is settled only at completion.
    if (saved_ || !Stars) return;
    // A LevelsController on the same object takes precedence; the levelController field is the
    // fallback. Without a controller or a time limit for the level, the HUD stays as it is.
    LevelsController* levels = GetComponent<LevelsController>();
    if (!levels) levels = levelController;
    float limit = 0;
    if (!levels || !levels->LevelTimeOf(levelNumber, limit)) return;
    const int now = StarsForTimeLeft(StarCount, limit, limit - engine::Time::TimeSinceLevelLoad());
    if (now == shown_) return;
    shown_ = now;
    for (int i = 0; i < Stars->transform().childCount(); ++i)
        SetIcon(Stars, i, i < now);
}

// The checks run in order and each takes at most one star, so a single call can fall from 3 to 0.
// With limit 100 and left 40, 75 >= 40 gives 2, 50 >= 40 gives 1, and 25 >= 40 fails, so 1
// remains. A mark reached exactly counts as passed. A star lost earlier is not charged twice:
// starting from 2 with 60 left still gives 2.
int StarController::StarsForTimeLeft(int stars, float limit, float left) {
    if (0.75f * limit >= left && stars == 3) stars = 2;
    if (0.5f * limit >= left && stars == 2) stars = 1;
    if (0.25f * limit >= left && stars == 1) stars = 0;
    return stars;
}

void StarController::SaveStars() {
    saved_ = true;
    LevelsController* levels = GetComponent<LevelsController>();
    if (!levels) levels = levelController;
    float limit = 0;
    if (levels && levels->LevelTimeOf(levelNumber, limit))
        StarCount = StarsForTimeLeft(StarCount, limit, limit - engine::Time::TimeSinceLevelLoad());
    engine::Prefs::SetInt(PrefKeys::StarLevel(SceneController::Level()), StarCount);
    AddPlayerCash(kLevelCompleteCash);
    // The stars light up one after another at 0.5, 1.0 and 1.5 seconds; with a count of 0 nothing
    // is scheduled.
    if (levels && levels->shouldShowLevelCompleteStars)
        for (int k = 1; k <= StarCount && k <= 3; ++k)
            Invoke("PlayStar" + std::to_string(k), static_cast<float>(k) * kStarInterval);
}

void StarController::HitDetected() {
    if (!shouldCheckHit) return;
    // One hit uses up the check, so further hits cost nothing until shouldCheckHit is set again.
    shouldCheckHit = false;
    DecrementStars();
}

void StarController::DecrementStars() {
    // Never below none: the stored count is 0-3.
    if (StarCount <= 0) return;
    // Lowering the count first makes it the zero-based index of the icon to darken: 3 becomes 2,
    // and index 2 is the third star.
    StarCount -= 1;
    SetIcon(Stars, StarCount, false);
}

void StarController::PlayStar(int index) { SetIcon(LevelCompleteStarUI, index, true); }

} // namespace game
