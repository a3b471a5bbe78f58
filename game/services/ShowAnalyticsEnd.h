#pragma once

#include "engine/core/Component.h"

namespace game {

enum class GameStatus { Start = 0, Complete = 1, Fail = 2 };

// On a level's start, complete and fail panels: each activation records "<status>_Level_<n>".
class ShowAnalyticsEnd : public engine::Behaviour {
    CONVOY_COMPONENT(ShowAnalyticsEnd, engine::Behaviour)
public:
    GameStatus gameStatus = GameStatus::Start;

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<ShowAnalyticsEnd>& t);
};

} // namespace game
