/*
 * Opens and closes a door as characters enter and leave its trigger, using one animation played
 * forwards or backwards. Start gathers the references, the trigger events decide by layer and by
 * whether the shooter is in play, and DoorOpen and DoorClose record the new state before starting
 * the animation. While the shooter is in play the trigger moves nothing and puts up a message
 * instead.
 */
#include "game/world/props/DoorController.h"

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Text.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/world/PlayerController.h"

namespace game {

CONVOY_REGISTER(DoorController)

void DoorController::Reflect(engine::TypeBuilder<DoorController>& t) {
    t.Field("isDoorOpen", &DoorController::isDoorOpen);
    t.Field("m_anim", &DoorController::m_anim);
    t.Field("playerController", &DoorController::playerController);
    t.Field("m_levelUIManager", &DoorController::m_levelUIManager);
    t.Operation("DoorOpen", &DoorController::DoorOpen);
    t.Operation("DoorClose", &DoorController::DoorClose);
}

namespace {

// Who a door makes way for: the player's vehicle or body, robbers and allies, civilians.
bool OpensFor(const engine::GameObject& o) {
    const engine::Engine& e = engine::Engine::Current();
    const int layer = o.layer();
    return layer == e.NameToLayer("Player") || layer == e.NameToLayer("NPCs") ||
           layer == e.NameToLayer("Civilian");
}

// The shooter's body is on its own layer; a player entry on "Player" counts as well.
bool IsPlayersBody(const engine::GameObject& o) {
    const engine::Engine& e = engine::Engine::Current();
    return o.layer() == e.NameToLayer("Player") || o.layer() == e.NameToLayer("PlayerBody");
}

} // namespace

void DoorController::Start() {
    if (!m_anim) m_anim = GetComponent<engine::Animation>();
    // The live controller replaces a reference set in the scene; without a game controller the
    // scene's own reference stays.
    if (GameController* gc = GameController::instance) playerController = gc->m_playerController;
    m_levelUIManager = LevelsUIManager::instance;
}

bool DoorController::ShooterInPlay() const {
    // With no player controller the answer is false, so the door works by itself as it does for
    // the other player kinds.
    return playerController && playerController->isPlayerEqualTo(PlayerName::FPS);
}

void DoorController::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& o = other.gameObject();
    // The open flag keeps a second character from starting the animation again while the door is
    // already open.
    if (!isDoorOpen && !ShooterInPlay() && OpensFor(o)) DoorOpen();
    if (IsPlayersBody(o) && ShooterInPlay() && m_levelUIManager) {
        if (engine::Text* text = m_levelUIManager->ObjectivePanelText.get()) {
            text->SetText("Doors are locked!!!\n BREAK THEM TO ENTER");
            // The text's parent is the panel, so it has to be switched on for the new message to
            // be seen.
            if (engine::Transform* panel = text->transform().parent()) panel->gameObject().SetActive(true);
        }
    }
}

void DoorController::OnTriggerExit(engine::Collider& other) {
    if (isDoorOpen && !ShooterInPlay() && OpensFor(other.gameObject())) DoorClose();
}

void DoorController::OnDisable() {
    if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
}

void DoorController::PlayOpenState(float speed) {
    // Callers must have checked m_anim, as both DoorOpen and DoorClose do. If the clip is missing
    // nothing plays, though the caller has already changed isDoorOpen.
    engine::AnimationState* state = m_anim->GetState(OpenState);
    if (!state) return;
    // A door caught half-way turns round from where it is; a shut one closing plays from the end.
    state->speed = speed;
    m_anim->Play(OpenState);
}

void DoorController::DoorOpen() {
    if (!m_anim) return;
    // Set when the swing begins, so the flag tells which way the door was last sent, not that it
    // has finished moving.
    isDoorOpen = true;
    PlayOpenState(1.0f);
}

void DoorController::DoorClose() {
    if (!m_anim) return;
    isDoorOpen = false;
    PlayOpenState(-1.0f);
}

} // namespace game
