/*
 * Opens the scene with the set build index through the SceneController; a negative index such as
 * -1 stands for the controller's LoadingSceneNo, while 0 is passed on as it is.
 */
#include "game/frontend/SceneLink.h"

#include "engine/serialize/Fields.h"
#include "game/core/SceneController.h"
#include "game/frontend/MenuFlow.h"

namespace game {

CONVOY_REGISTER(SceneLink)

void SceneLink::Reflect(engine::TypeBuilder<SceneLink>& t) {
    t.Field("buildIndex", &SceneLink::buildIndex);
    t.Operation("Open", &SceneLink::Open);
}

void SceneLink::Open() {
    SceneController* flow = MenuFlow("SceneLink.Open");
    if (!flow) return;
    flow->GotoScene(buildIndex < 0 ? flow->LoadingSceneNo : buildIndex);
}

} // namespace game
