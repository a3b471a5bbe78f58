/*
 * Turns the hiding of this object into a task change. Disabling calls ChangeTask() if a level
 * controller is found, then clears the object's own active flag, so that switching a parent on
 * again does not bring it back.
 */
#include "game/missions/ResetBlink.h"

#include "engine/core/Engine.h"
#include "engine/serialize/Fields.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"

namespace game {

CONVOY_REGISTER(ResetBlink)

void ResetBlink::Reflect(engine::TypeBuilder<ResetBlink>& t) {
    t.Operation("EnableBlinkPanel", &ResetBlink::EnableBlinkPanel);
}

void ResetBlink::EnableBlinkPanel() { gameObject().SetActive(true); }

void ResetBlink::OnDisable() {
    // Leaving the scene hides everything; that is no task ending.
    if (engine::Engine::Current().unloading()) return;
    GameController* gc = GameController::instance;
    if (LevelsController* levels = gc ? gc->m_levelController.get() : nullptr) levels->ChangeTask();
    gameObject().SetActive(false);
}

} // namespace game
