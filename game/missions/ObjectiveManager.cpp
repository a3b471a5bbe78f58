/*
 * Shows one card of a panel by its 1-based number and hides the card's siblings. On start, mode 0
 * pairs the current level number with ObjectiveUI, and other modes go through ok(), which draws a
 * number for LoadingScreenUI.
 */
#include "game/missions/ObjectiveManager.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "game/core/SceneController.h"

namespace game {

CONVOY_REGISTER(ObjectiveManager)

void ObjectiveManager::Reflect(engine::TypeBuilder<ObjectiveManager>& t) {
    t.Field("LoadingScreenUI", &ObjectiveManager::LoadingScreenUI);
    t.Field("ObjectiveUI", &ObjectiveManager::ObjectiveUI);
    t.Operation("ok", &ObjectiveManager::ok);
}

void ObjectiveManager::Start() {
    if (SceneController::Mode() == 0)
        LockObjects(ObjectiveUI, SceneController::Level());
    else
        ok();
}

void ObjectiveManager::LockObjects(engine::GameObject* objectUI, int levelNo) {
    if (!objectUI) return;
    objectUI->SetActive(true);
    engine::Transform& cards = objectUI->transform();
    // Each child is set both ways, so a card left active in the scene is switched off. Level 3
    // leaves only child 2 active.
    for (int i = 0; i < cards.childCount(); ++i)
        cards.GetChild(i)->gameObject().SetActive(i == levelNo - 1);
}

void ObjectiveManager::ok() {
    engine::GameObject* cards = LoadingScreenUI;
    const int count = cards ? cards->transform().childCount() : 0;
    // Without cards there is nothing to draw from; the panel still opens, empty.
    const int n = count > 0 ? std::uniform_int_distribution<int>(1, count)(random_) : 0;
    LockObjects(cards, n);
}

} // namespace game
