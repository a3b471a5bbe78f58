#pragma once

#include <array>
#include <string_view>

namespace game {

// The kind of a task object in a level, read from its name.
enum class LevelTask : int {
    none = 0,
    ShootingTask = 1,
    DrivingTask = 2,
    PlayerMoveTask = 3,
    CameraViewTask = 4,
};

inline constexpr std::array<std::string_view, 5> LevelTaskNames = {"none", "ShootingTask", "DrivingTask",
                                                                   "PlayerMoveTask", "CameraViewTask"};

// The first kind, in value order, whose name occurs anywhere in `objectName` (case-sensitive);
// `none` also when no name occurs. `found` tells the two `none`s apart: a name without any kind is
// a character entry, one that contains "none" is a task slot that is skipped.
inline LevelTask LevelTaskOfName(std::string_view objectName, bool* found = nullptr) {
    for (size_t i = 0; i < LevelTaskNames.size(); ++i)
        if (objectName.find(LevelTaskNames[i]) != std::string_view::npos) {
            if (found) *found = true;
            return static_cast<LevelTask>(i);
        }
    if (found) *found = false;
    return LevelTask::none;
}

} // namespace game
