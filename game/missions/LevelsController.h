#pragma once

#include "engine/core/Component.h"
#include "game/missions/xLevel.h"

#include <vector>

namespace game {

class LevelsUIManager;
class Timer;

// Story mode's sequencer. Its children are the levels (child i is level i + 1); the children of a
// level are its tasks, whose kinds come from their names. It shows one task object at a time, moves
// on when a task calls ChangeTask, and after the last one completes the level: unlocks the next,
// shows the complete screen and saves stars, cash and best time.
class LevelsController : public engine::Behaviour {
    CONVOY_COMPONENT(LevelsController, engine::Behaviour)
public:
    int currentLevel = 2;
    xLevel m_level;
    // Per level (index = level - 1): the time limit in seconds and the on-foot player's health.
    std::vector<float> levelTime;
    std::vector<float> levelHealth;
    bool shouldShowLevelCompleteStars = false;
    engine::Ref<Timer> _timerScript;
    std::vector<int> EnvNoForEachLevel;
    engine::Ref<LevelsUIManager> m_levelUIManager;
    engine::Ref<engine::Transform> minimapIconsParent;
    float levelCompleteWaitTime = 2.0f;

    int totalLevels() const { return transform().childCount(); }

    // Builds the task list of the chosen level, shows that level and hides the others, then starts
    // its first task.
    void ActivateLevel();
    // Reads the task kinds from the names of the level's children and hides the task objects.
    void SetTasks(engine::GameObject* currentLevelObject);
    // Ends the current task and shows the next; after the last one, starts level completion.
    void ChangeTask();
    engine::GameObject* getCurrentTask() const { return m_level.CurrentTaskObject(); }
    // Reached as a delayed call after the last task.
    void LevelComplete();

    // This level's entries of levelTime and levelHealth; false (logged) when content has none.
    bool LevelTimeOf(int level, float& seconds) const;
    bool LevelHealthOf(int level, float& health) const;

    void Start() override;

    static void Reflect(engine::TypeBuilder<LevelsController>& t);
};

} // namespace game
