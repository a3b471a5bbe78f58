/*
 * Runs a story level as a list of task slots and an index into it. Start takes over the chosen
 * level and the shared references, ActivateLevel shows that level and has SetTasks build the list,
 * and ChangeTask moves the index each time a task ends. Past the last task it claims the complete
 * screen and schedules LevelComplete, which stores the unlock and the results. The order of the
 * children in the scene is thus the order of play.
 */
#include "game/missions/LevelsController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
#include "game/audio/GamePlaySoundManager.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/ParkingBarLoaded.h"
#include "game/missions/StarController.h"
#include "game/missions/Timer.h"
#include "game/world/props/DoorController.h"

namespace game {

CONVOY_REGISTER(LevelsController)

void LevelsController::Reflect(engine::TypeBuilder<LevelsController>& t) {
    t.Field("currentLevel", &LevelsController::currentLevel);
    t.Field("m_level", &LevelsController::m_level);
    t.Field("levelTime", &LevelsController::levelTime);
    t.Field("levelHealth", &LevelsController::levelHealth);
    t.Field("shouldShowLevelCompleteStars", &LevelsController::shouldShowLevelCompleteStars);
    t.Field("_timerScript", &LevelsController::_timerScript);
    t.Field("EnvNoForEachLevel", &LevelsController::EnvNoForEachLevel);
    t.Field("m_levelUIManager", &LevelsController::m_levelUIManager);
    t.Field("minimapIconsParent", &LevelsController::minimapIconsParent);
    t.Field("levelCompleteWaitTime", &LevelsController::levelCompleteWaitTime);
    t.Operation("ActivateLevel", &LevelsController::ActivateLevel);
    t.Operation("ChangeTask", &LevelsController::ChangeTask);
    t.Operation("LevelComplete", &LevelsController::LevelComplete);
}

namespace {

// Levels count from 1, so level 3 reads values[2]. Level 0 or one beyond the list is logged and
// leaves `out` untouched, so the caller's initial value stands.
bool EntryOf(const std::vector<float>& values, int level, float& out, const char* what,
             const LevelsController& lc) {
    if (level < 1 || static_cast<size_t>(level) > values.size()) {
        engine::Log::Error("LevelsController on '", lc.gameObject().Path(), "': no ", what,
                           " entry for level ", level, " (", values.size(), " entries)");
        return false;
    }
    out = values[static_cast<size_t>(level - 1)];
    return true;
}

// Each door the scene has closes when a new task starts.
void CloseDoors() {
    for (DoorController* d : engine::FindObjectsOfType<DoorController>())
        d->DoorClose();
}

} // namespace

bool LevelsController::LevelTimeOf(int level, float& seconds) const {
    return EntryOf(levelTime, level, seconds, "levelTime", *this);
}

bool LevelsController::LevelHealthOf(int level, float& health) const {
    return EntryOf(levelHealth, level, health, "levelHealth", *this);
}

// LevelsUIManager sets its instance in Awake, which is why it is read here. Without a
// SceneController the serialized `currentLevel` is kept.
void LevelsController::Start() {
    m_levelUIManager = LevelsUIManager::instance;
    if (SceneController::instance) currentLevel = SceneController::instance->currentLevel;
    if (GameController* gc = GameController::instance) minimapIconsParent = gc->minimapIconsParent;
    ActivateLevel();
}

void LevelsController::ActivateLevel() {
    bool found = false;
    for (int i = 0; i < totalLevels(); ++i) {
        engine::GameObject& level = transform().GetChild(i)->gameObject();
        if (i + 1 == currentLevel) {
            // The task objects are hidden before the level itself is shown; the other way round,
            // all tasks that were left active in the scene would come on together.
            SetTasks(&level);
            level.SetActive(true);
            found = true;
        } else {
            level.SetActive(false);
        }
    }
    // With an unknown level all levels stay hidden and no task starts.
    if (!found) {
        engine::Log::Error("LevelsController on '", gameObject().Path(), "': level ", currentLevel,
                           " does not exist (", totalLevels(), " levels)");
        return;
    }
    ChangeTask();
}

void LevelsController::SetTasks(engine::GameObject* currentLevelObject) {
    m_level = xLevel{};
    if (!currentLevelObject) return;
    engine::Transform& level = currentLevelObject->transform();
    for (int i = 0; i < level.childCount(); ++i) {
        engine::GameObject& child = level.GetChild(i)->gameObject();
        bool named = false;
        LevelTask kind = LevelTaskOfName(child.name(), &named);
        // Only children whose name holds a task kind are hidden, including those named "none".
        // Character entries stay visible for the whole level.
        if (named) child.SetActive(false);
        m_level.m_Tasks.push_back(kind);
        m_level.m_TaskObjects.emplace_back(&child);
    }
    // An end slot without an object follows the last child: three children give four slots. Both
    // lists grow together, so one index serves both.
    m_level.m_Tasks.push_back(LevelTask::none);
    m_level.m_TaskObjects.emplace_back();
}

void LevelsController::ChangeTask() {
    // Nothing is current before a level is set up, and nothing is left once it is done; a late call
    // (a task component or panel switched off afterwards) must not run past the list.
    if (!m_level.HasTasks() || m_level.areAllTasksComplete()) {
        engine::Log::Warning("LevelsController on '", gameObject().Path(),
                             "': ChangeTask with no task running");
        return;
    }
    LevelsUIManager* ui = m_levelUIManager;
    // Steps at least once and goes on while the new slot counts as a character. On the first call
    // the index is -1, so there is nothing to clean up and it moves to 0.
    do {
        if (m_level.currentTaskNo != -1 && ui) {
            ui->ShowParkingBar(false);
            if (engine::GameObject* bar = ui->ParkingBar)
                if (auto* filling = bar->GetComponent<ParkingBarLoaded>()) filling->SetEnabled(false);
        }
        if (m_level.currentTaskNo != -1 && !m_level.isACharacter()) {
            size_t next = static_cast<size_t>(m_level.currentTaskNo) + 1;
            // The next slot is checked against the list's end before it is read. No achievement
            // cue plays when a camera view follows directly.
            if (next < m_level.m_Tasks.size() && m_level.m_Tasks[next] != LevelTask::CameraViewTask)
                if (GamePlaySoundManager* cues = GamePlaySoundManager::Current()) cues->SetAchievementSound();
            if (engine::Transform* icons = minimapIconsParent)
                for (engine::Transform* icon : icons->children())
                    engine::Destroy(&icon->gameObject());
            if (engine::GameObject* task = m_level.CurrentTaskObject()) task->SetActive(false);
        }
        m_level.currentTaskNo += 1;
    } while (m_level.isACharacter());

    // The screen is claimed now but shown only after the wait. In between, the claim makes
    // setIsScreenActive refuse other exclusive screens, such as the times-up one.
    if (m_level.areAllTasksComplete()) {
        if (ui)
            ui->setIsScreenActive(currentLevel == totalLevels() ? ScreenName::LastLevelCompleteScreen
                                                                : ScreenName::LevelCompleteScreen,
                                  true);
        Invoke("LevelComplete", levelCompleteWaitTime);
        return;
    }
    if (engine::GameObject* task = m_level.CurrentTaskObject())
        task->SetActive(true);
    else
        engine::Log::Error("LevelsController on '", gameObject().Path(), "': task ", m_level.currentTaskNo,
                           " of level ", currentLevel, " has no object");
    CloseDoors();
}

void LevelsController::LevelComplete() {
    const bool lastLevel = currentLevel == totalLevels();
    // The stored value only ever rises: finishing level 4 with 4 unlocked stores 5, while
    // replaying level 2 then writes nothing. The last level has no successor to unlock.
    if (engine::Prefs::GetInt(PrefKeys::LevelsUnlocked) < currentLevel + 1 && currentLevel < totalLevels())
        engine::Prefs::SetInt(PrefKeys::LevelsUnlocked, currentLevel + 1);
    // This has to be the same screen that ChangeTask claimed, because LockScreens refuses an
    // exclusive screen while another one holds the claim.
    if (LevelsUIManager* ui = m_levelUIManager)
        ui->LockScreens(lastLevel ? ScreenName::LastLevelCompleteScreen : ScreenName::LevelCompleteScreen,
                        false);
    shouldShowLevelCompleteStars = !lastLevel;
    GameController* gc = GameController::instance;
    if (StarController* stars = gc ? gc->GetComponentInChildren<StarController>(true) : nullptr)
        stars->SaveStars();
    if (Timer* timer = _timerScript) timer->SetLevelCompleteTime();
}

} // namespace game
