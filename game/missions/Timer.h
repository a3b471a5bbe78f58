#pragma once

#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace game {

// The level's countdown on the HUD (its first child carries the text). When the time runs out it
// opens the time offer; it also keeps the best completion time of each level.
class Timer : public engine::Behaviour {
    CONVOY_COMPONENT(Timer, engine::Behaviour)
public:
    // Objects on the level-complete screens that show the best time.
    std::vector<engine::Ref<engine::GameObject>> LevelCompletelevelTime;
    // Objects on the level-complete screens that show this run's time.
    std::vector<engine::Ref<engine::GameObject>> LevelCompleteRunTime;
    int _timeMinutes = 0;
    int _timeSeconds = 0;
    // When the time runs out, in seconds since the level loaded.
    float LevelTime = 100.0f;
    // Added to the remaining time.
    float timeSaved = 0.0f;
    bool TimesUp = false;

    // "mm:ss": minutes and seconds truncated toward zero; minutes get a leading 0 up to 599 s,
    // seconds below 10 get one (75 -> 01:15, 600 -> 10:00, -1 -> 00:0-1).
    static std::string FormatTime(int time);
    // Shows `time` in the text of `timeText` and remembers the minutes and seconds shown.
    void SetTime(engine::GameObject* timeText, int time);
    // Records this run's time as the level's best time when it is faster (or there is none), then
    // shows the best time.
    void SetLevelCompleteTime();
    void ShowLevelCompleteTime();

    // Whole seconds left, as shown.
    int RemainingSeconds() const;

    void Start() override;
    void OnGUI() override;

    static void Reflect(engine::TypeBuilder<Timer>& t);
};

} // namespace game
