#pragma once

#include "engine/core/GameObject.h"
#include "game/missions/LevelTask.h"

#include <vector>

namespace engine {
template <class S>
class RecordBuilder;
}

namespace game {

// The task list of the level being played: one entry per child object of the level, in hierarchy
// order, plus a trailing `none` entry with no object that marks the end.
struct xLevel {
    std::vector<LevelTask> m_Tasks;
    std::vector<engine::Ref<engine::GameObject>> m_TaskObjects;
    // -1: no task has started.
    int currentTaskNo = -1;

    // The current entry is `none` but not the trailing one: a character or skipped slot.
    bool isACharacter() const;
    // The trailing entry has been reached: the level is done.
    bool areAllTasksComplete() const;
    // The entry after the current one is the trailing entry.
    bool isLastTask() const;

    bool HasTasks() const { return !m_Tasks.empty(); }
    engine::GameObject* CurrentTaskObject() const;

    static void Reflect(engine::RecordBuilder<xLevel>& r);
};

} // namespace game
