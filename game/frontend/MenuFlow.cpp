/*
 * Returns the current SceneController, or logs an error naming the caller and returns null, so
 * callers must test the result.
 */
#include "game/frontend/MenuFlow.h"

#include "engine/core/Log.h"
#include "game/core/SceneController.h"

namespace game {

SceneController* MenuFlow(const char* caller) {
    SceneController* flow = SceneController::instance;
    if (!flow) engine::Log::Error(caller, ": no SceneController in the scene; nothing happens");
    return flow;
}

} // namespace game
