#include "game/services/ShowAnalyticsEnd.h"

#include "engine/serialize/Fields.h"
#include "game/core/SceneController.h"
#include "game/services/AnalyticsInitialization.h"

#include <string>

namespace game {

CONVOY_REGISTER(ShowAnalyticsEnd)

void ShowAnalyticsEnd::Reflect(engine::TypeBuilder<ShowAnalyticsEnd>& t) {
    t.Field("gameStatus", &ShowAnalyticsEnd::gameStatus);
}

void ShowAnalyticsEnd::OnEnable() {
    static const char* const names[] = {"Start", "Complete", "Fail"};
    int level = SceneController::instance ? SceneController::instance->currentLevel : SceneController::DefaultLevel;
    // Through LogEvent: nothing is recorded before the service is up and the player has consented.
    AnalyticsInitialization::LogEvent(std::string(names[static_cast<int>(gameStatus)]) + "_Level_" + std::to_string(level));
}

} // namespace game
