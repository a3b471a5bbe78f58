/*
 * Runs a bank man through a bag hand-over and his walk through nearby doors. Update first watches
 * handOverTask until it has been active and then stops, which leads to TakeBag; from then on
 * hasTakenBag turns the same Update into a door opener. TakeBag swaps the visible bags and enables
 * the walking component beside it. OnDisable closes the doors that were opened on the way.
 */
#include "game/world/people/BankManController.h"

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/serialize/Fields.h"
#include "game/missions/GameController.h"
#include "game/missions/PlayerMoveTaskController.h"
#include "game/world/PlayerController.h"
#include "game/world/people/GetUpAndRunNPC.h"
#include "game/world/props/DoorController.h"

namespace game {

CONVOY_REGISTER(BankManController)

void BankManController::Reflect(engine::TypeBuilder<BankManController>& t) {
    t.Field("dollarBag", &BankManController::dollarBag);
    t.Field("bagHand", &BankManController::bagHand);
    t.Field("handOverTask", &BankManController::handOverTask);
    t.Field("hasTakenBag", &BankManController::hasTakenBag);
    t.Field("doorReach", &BankManController::doorReach);
    t.Operation("TakeBag", &BankManController::TakeBag);
}

void BankManController::Start() {
    if (dollarBag && bagHand) dollarBag->transform().SetParent(bagHand, false);
}

void BankManController::Update() {
    // The search repeats each frame because he is walking: a door out of reach now may come within
    // doorReach later.
    if (hasTakenBag) {
        for (DoorController* door : engine::FindObjectsOfType<DoorController>())
            if (!door->isDoorOpen &&
                engine::Vector3::Distance(door->transform().position(), transform().position()) < doorReach) {
                door->DoorOpen();
                // Just the doors he opened himself are remembered, so OnDisable leaves alone those
                // that were already open.
                unlocked_.emplace_back(door);
            }
        return;
    }
    engine::GameObject* task = handOverTask;
    if (!task) return;
    // The task starts switched off with its level; only its end after it ran is the hand-over.
    if (task->activeInHierarchy()) {
        taskSeenRunning_ = true;
        return;
    }
    // An inactive task that has not been seen running means it has yet to start, so he keeps
    // waiting.
    if (taskSeenRunning_) TakeBag();
}

void BankManController::OnDisable() {
    // Gone inside: the doors he unlocked shut behind him.
    for (DoorController* door : unlocked_)
        if (door && door->isDoorOpen) door->DoorClose();
    unlocked_.clear();
}

void BankManController::TakeBag() {
    // Can be reached from Update and as a registered operation, so the flag makes a second call do
    // nothing. It also means a man set up with the flag already true opens doors but is not sent
    // walking from here.
    if (hasTakenBag) return;
    hasTakenBag = true;
    GameController* gc = GameController::instance;
    PlayerController* players = gc ? gc->m_playerController.get() : nullptr;
    // With no controller or no current player the hiding is skipped, and the rest of the hand-over
    // still takes place.
    if (engine::GameObject* player = players ? players->m_player() : nullptr)
        PlayerMoveTaskController::ShowMoneyBag(*player, false);
    if (dollarBag) dollarBag->SetActive(true);
    engine::EventLog::Write(gameObject().Path() + ": takes the cash bag");
    if (auto* walk = GetComponent<GetUpAndRunNPC>()) walk->SetEnabled(true);
}

} // namespace game
