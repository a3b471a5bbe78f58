/*
 * Plays whatever level task is current by handing each frame to the bot registered for that kind
 * of task. Play first gives the on-screen tap its turn, then works out the kind from the task's
 * components and who the player is, and calls that kind's bot if there is one. Bots hold buttons
 * and axes between frames, so a change of kind releases the old bot before the new one plays.
 */
#include "StoryBot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "game/missions/CameraViewTaskController.h"
#include "game/missions/DrivingTaskController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/ParachuteController.h"
#include "game/missions/PlayerMoveTaskController.h"
#include "game/missions/ShootingTaskController.h"
#include "game/world/PlayerController.h"

namespace playthrough {

// One tap takes two calls: the first presses and returns false, the next lifts and returns true. A
// negative shownAt_ means the button is not being timed; hiding it or finishing a tap resets that,
// so a button that stays up is tapped again after another full delay.
bool ScreenTap::Look() {
    const double now = engine::Time::UnscaledTime();
    engine::GameObject* button = engine::GameObject::Find(path_);
    auto* rect = button && button->activeInHierarchy() ? button->GetComponent<engine::RectTransform>() : nullptr;
    if (down_) {
        // Lifted where it went down, even if the button has gone meanwhile.
        engine::UI::InjectPointer(engine::PointerEvent::Up(finger_, at_));
        down_ = false;
        shownAt_ = -1;
        return true;
    }
    if (!rect) {
        shownAt_ = -1;
        return false;
    }
    if (shownAt_ < 0) shownAt_ = now;
    // With a delay of 0.5 and a button first seen at 10.0, the press comes on the first call at
    // 10.5 or later.
    if (now < shownAt_ + delay_) return false;
    at_ = rect->ScreenRect().center();
    engine::UI::InjectPointer(engine::PointerEvent::Down(finger_, at_));
    down_ = true;
    return false;
}

// The lambdas capture this object, so they work only while it stays at the same address.
StoryBot::StoryBot() {
    // The bots of the kinds that have one; a kind without ends by itself or times out in the run.
    Use(Doing::Driving, {[this](double now) { driver.Drive(now); }, [this] { driver.Release(); }});
    Use(Doing::Walking, {[this](double) { walker.Walk(); }, [this] { walker.Release(); }});
    Use(Doing::Shooting, {[this](double) { shooter.Fight(); }, [this] { shooter.Release(); }});
    // The shooter also fights from the armoured van's roof and aims the launcher at a rocket target.
    Use(Doing::Convoy, {[this](double) { shooter.Fight(); }, [this] { shooter.Release(); }});
    Use(Doing::Rocket, {[this](double) { shooter.Fight(); }, [this] { shooter.Release(); }});
}

// Releases the kind's previous bot before replacing it, so no input stays held. A bot with an
// empty play removes the kind instead.
void StoryBot::Use(Doing kind, TaskBot bot) {
    LetGo(kind);
    if (bot.play) {
        bots_[kind] = std::move(bot);
    } else {
        bots_.erase(kind);
    }
}

std::string StoryBot::Name(Doing d) {
    switch (d) {
    case Doing::Watching: return "watching the fly-through";
    case Doing::Gliding: return "gliding down";
    case Doing::Rocket: return "firing the rocket";
    case Doing::Convoy: return "fighting from the armoured van";
    case Doing::Driving: return "driving";
    case Doing::Walking: return "walking";
    case Doing::Shooting: return "shooting";
    case Doing::Nothing: break;
    }
    return "nothing";
}

// Tells what the last Play found, not a fresh look at the level.
std::string StoryBot::doing() const {
    if (doing_ != Doing::Nothing && !bots_.count(doing_)) return Name(doing_) + " (hands off: no bot for it)";
    return Name(doing_);
}

StoryBot::Doing StoryBot::Kind(const engine::GameObject* task, bool riding) {
    if (!task || !task->activeInHierarchy()) return Doing::Nothing;
    // The set pieces first: their task objects may carry a driving or shooting part as well.
    if (task->GetComponent<game::CameraViewTaskController>()) return Doing::Watching;
    if (task->GetComponentInChildren<game::ParachuteController>()) return Doing::Gliding;
    if (task->GetComponent<game::RocketTaskController>()) return Doing::Rocket;
    // The driving task hands the van over to the shooter on the armoured van and goes on.
    if (riding) return Doing::Convoy;
    if (task->GetComponent<game::DrivingTaskController>()) return Doing::Driving;
    if (task->GetComponent<game::PlayerMoveTaskController>()) return Doing::Walking;
    if (task->GetComponent<game::ShootingTaskController>()) return Doing::Shooting;
    return Doing::Nothing;
}

// The levels object must be active and have tasks left before its current task is asked for.
StoryBot::Doing StoryBot::Current() {
    game::GameController* gc = game::GameController::instance;
    game::LevelsController* levels = gc ? gc->m_levelController.get() : nullptr;
    if (!levels || !levels->gameObject().activeInHierarchy() || levels->m_level.areAllTasksComplete())
        return Doing::Nothing;
    const bool riding = gc->m_playerController && gc->m_playerController->isPlayerEqualTo(game::PlayerName::FPS2);
    return Kind(levels->getCurrentTask(), riding);
}

void StoryBot::LetGo(Doing d) {
    auto it = bots_.find(d);
    if (it != bots_.end() && it->second.release) it->second.release();
}

void StoryBot::Play(double now) {
    fight_.Look();
    const Doing d = Current();
    if (d != doing_) {
        // Must come before the new bot plays: shooting and rocket share one shooter, and a later
        // release would wipe the input it had just set.
        LetGo(doing_);
        doing_ = d;
    }
    auto it = bots_.find(d);
    if (it != bots_.end()) it->second.play(now);
}

// Back at Nothing, the next Play takes the task up again as a new one.
void StoryBot::Release() {
    LetGo(doing_);
    doing_ = Doing::Nothing;
}

} // namespace playthrough
