#include "StoryBot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "game/missions/DrivingTaskController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/PlayerMoveTaskController.h"
#include "game/missions/ShootingTaskController.h"

namespace playthrough {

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
    if (now < shownAt_ + delay_) return false;
    at_ = rect->ScreenRect().center();
    engine::UI::InjectPointer(engine::PointerEvent::Down(finger_, at_));
    down_ = true;
    return false;
}

std::string StoryBot::Name(Doing d) {
    switch (d) {
    case Doing::Driving: return "driving";
    case Doing::Walking: return "walking";
    case Doing::Shooting: return "shooting";
    case Doing::Nothing: break;
    }
    return "nothing";
}

StoryBot::Doing StoryBot::Current() const {
    game::GameController* gc = game::GameController::instance;
    game::LevelsController* levels = gc ? gc->m_levelController.get() : nullptr;
    engine::GameObject* task = levels && levels->gameObject().activeInHierarchy() ? levels->getCurrentTask() : nullptr;
    if (!task || !task->activeInHierarchy() || levels->m_level.areAllTasksComplete()) return Doing::Nothing;
    if (task->GetComponent<game::DrivingTaskController>()) return Doing::Driving;
    if (task->GetComponent<game::PlayerMoveTaskController>()) return Doing::Walking;
    if (task->GetComponent<game::ShootingTaskController>()) return Doing::Shooting;
    return Doing::Nothing;
}

void StoryBot::LetGo(Doing d) {
    switch (d) {
    case Doing::Driving: driver.Release(); break;
    case Doing::Walking: walker.Release(); break;
    case Doing::Shooting: shooter.Release(); break;
    case Doing::Nothing: break;
    }
}

void StoryBot::Play(double now) {
    const Doing d = Current();
    if (d != doing_) {
        LetGo(doing_);
        doing_ = d;
    }
    switch (d) {
    case Doing::Driving: driver.Drive(now); break;
    case Doing::Walking: walker.Walk(); break;
    case Doing::Shooting: shooter.Fight(); break;
    case Doing::Nothing: break;
    }
}

void StoryBot::Release() {
    LetGo(doing_);
    doing_ = Doing::Nothing;
}

} // namespace playthrough
