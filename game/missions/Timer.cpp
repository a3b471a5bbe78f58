/*
 * Runs the countdown and keeps the best time per level. Start fetches the level's limit, and OnGUI
 * derives the remaining time afresh from the level clock on each pass, so no running counter can
 * drift. When it reaches zero, TimesUp latches and the offer opens. On completion
 * SetLevelCompleteTime updates the stored best time before both times are shown.
 */
#include "game/missions/Timer.h"

#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/core/UiText.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"

#include <algorithm>

namespace game {

CONVOY_REGISTER(Timer)

void Timer::Reflect(engine::TypeBuilder<Timer>& t) {
    t.Field("LevelCompletelevelTime", &Timer::LevelCompletelevelTime);
    t.Field("LevelCompleteRunTime", &Timer::LevelCompleteRunTime);
    t.Field("_timeMinutes", &Timer::_timeMinutes);
    t.Field("_timeSeconds", &Timer::_timeSeconds);
    t.Field("LevelTime", &Timer::LevelTime);
    t.Field("timeSaved", &Timer::timeSaved);
    t.Field("TimesUp", &Timer::TimesUp);
    t.Operation("SetLevelCompleteTime", &Timer::SetLevelCompleteTime);
    t.Operation("ShowLevelCompleteTime", &Timer::ShowLevelCompleteTime);
}

std::string Timer::FormatTime(int time) {
    const int minutes = time / 60;
    const int seconds = time % 60;
    // 599 seconds is 9:59, the last time whose minutes have one digit.
    std::string text = time <= 599 ? "0" : "";
    text += std::to_string(minutes);
    text += ":";
    if (seconds <= 9) text += "0";
    text += std::to_string(seconds);
    return text;
}

void Timer::SetTime(engine::GameObject* timeText, int time) {
    _timeMinutes = time / 60;
    _timeSeconds = time % 60;
    SetUiText(timeText, FormatTime(time));
}

void Timer::Start() {
    // In mode 1 the whole object is switched off, which takes the text child with it, and no limit
    // is looked up.
    if (SceneController::Mode() == 1) {
        gameObject().SetActive(false);
        return;
    }
    GameController* gc = GameController::instance;
    LevelsController* levels = gc ? gc->m_levelController.get() : nullptr;
    float limit = 0;
    // LevelTime keeps the value it already has when there is no controller or the level has no
    // limit.
    if (levels && levels->LevelTimeOf(SceneController::Level(), limit)) LevelTime = limit;
}

int Timer::RemainingSeconds() const {
    // The cast drops the fraction, so zero is reached while up to a second is left: 100 - 99.2 + 0
    // is 0.8, which becomes 0 and already counts as time up in OnGUI.
    return static_cast<int>(LevelTime - engine::Time::TimeSinceLevelLoad() + timeSaved);
}

void Timer::OnGUI() {
    const int remaining = RemainingSeconds();
    engine::Transform* text = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
    // Once the time is up the countdown rests at 00:00, also after the extra-time offer is declined.
    SetTime(text ? &text->gameObject() : nullptr, std::max(remaining, 0));
    // TimesUp keeps later passes from opening the offer again. Raising timeSaved brings the
    // countdown back, but another offer also needs TimesUp cleared.
    if (remaining <= 0 && !TimesUp) {
        TimesUp = true;
        if (LevelsUIManager* ui = LevelsUIManager::instance) ui->ShowTimeRewardedVideoScreen();
    }
}

void Timer::SetLevelCompleteTime() {
    const int t = static_cast<int>(engine::Time::TimeSinceLevelLoad());
    const std::string key = PrefKeys::levelTimeValue(SceneController::Level());
    const int stored = engine::Prefs::GetInt(key);
    // A stored 0 counts as no record. With 95 stored, a run of 80 replaces it and a run of 120
    // leaves it.
    if (t < stored || !engine::Prefs::HasKey(key) || stored == 0) engine::Prefs::SetInt(key, t);
    // This run beside the best, so a slower run still sees its own time.
    for (const auto& o : LevelCompleteRunTime)
        if (o) SetUiText(o.get(), FormatTime(t));
    // Must follow the write above, because the best time is read back from the prefs.
    ShowLevelCompleteTime();
}

void Timer::ShowLevelCompleteTime() {
    const int best = engine::Prefs::GetInt(PrefKeys::levelTimeValue(SceneController::Level()));
    for (const auto& o : LevelCompletelevelTime)
        if (o) SetTime(o.get(), best);
}

} // namespace game
