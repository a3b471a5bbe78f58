#include "game/audio/GamePlaySoundManager.h"

#include "engine/core/EventLog.h"
#include "engine/serialize/Fields.h"
#include "game/audio/SoundManager.h"

#include <string>

namespace game {

CONVOY_REGISTER(GamePlaySoundManager)

void GamePlaySoundManager::Reflect(engine::TypeBuilder<GamePlaySoundManager>& t) {
    t.Operation("SetAchievementSound", &GamePlaySoundManager::SetAchievementSound);
    t.Operation("SetLevelCompleteSound", &GamePlaySoundManager::SetLevelCompleteSound);
    t.Operation("SetLevelFailSound", &GamePlaySoundManager::SetLevelFailSound);
    t.Operation("SetTimesUpSound", &GamePlaySoundManager::SetTimesUpSound);
}

void GamePlaySoundManager::Awake() { m_soundManager = GetComponent<SoundManager>(); }

GamePlaySoundManager* GamePlaySoundManager::Current() {
    SoundManager* sound = SoundManager::instance;
    return sound ? sound->gamePlaySoundManager.get() : nullptr;
}

void GamePlaySoundManager::Cue(std::string_view name) {
    engine::EventLog::Write("sound " + std::string(name));
}

void GamePlaySoundManager::SetAchievementSound() { Cue("SetAchievementSound"); }
void GamePlaySoundManager::SetLevelCompleteSound() { Cue("SetLevelCompleteSound"); }
void GamePlaySoundManager::SetLevelFailSound() { Cue("SetLevelFailSound"); }
void GamePlaySoundManager::SetTimesUpSound() { Cue("SetTimesUpSound"); }

} // namespace game
