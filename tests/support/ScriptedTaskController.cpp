/*
 * Completes a level task on a timer or on request, for tests. Enabling it clears the finished flag
 * and, if finishAfter is positive, starts a wait that ends in Finish, which has the level
 * sequencer change task.
 */
#include "support/ScriptedTaskController.h"

#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"

namespace test {

using game::GameController;
using game::LevelsController;

CONVOY_REGISTER(ScriptedTaskController)

void ScriptedTaskController::Reflect(engine::TypeBuilder<ScriptedTaskController>& t) {
    t.Field("finishAfter", &ScriptedTaskController::finishAfter);
    t.Operation("Finish", &ScriptedTaskController::Finish);
}

void ScriptedTaskController::OnEnable() {
    finished_ = false;
    if (finishAfter > 0.0f) StartSequence("FinishLater", FinishLater());
}

engine::Sequence ScriptedTaskController::FinishLater() {
    co_await engine::WaitSeconds(finishAfter);
    Finish();
}

void ScriptedTaskController::Finish() {
    // Keeps the timer and a direct call from changing the task twice.
    if (finished_ || !gameObject().activeInHierarchy()) return;
    GameController* gc = GameController::instance;
    LevelsController* levels = gc ? gc->m_levelController.get() : nullptr;
    if (!levels) {
        engine::Log::Warning("ScriptedTaskController on '", gameObject().Path(), "': no level sequencer");
        return;
    }
    // Set only once a sequencer is found, so a failed attempt can be repeated.
    finished_ = true;
    levels->ChangeTask();
}

} // namespace test
