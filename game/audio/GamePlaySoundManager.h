#pragma once

#include "engine/core/Component.h"

#include <string_view>

namespace game {

class SoundManager;

// The gameplay sound cues, on the sound manager's object. For now only the progress cues the level
// flow plays; each writes "sound <cue>" to the event log so playthroughs can see it. Clips and
// sources come with the audio.
class GamePlaySoundManager : public engine::Behaviour {
    CONVOY_COMPONENT(GamePlaySoundManager, engine::Behaviour)
public:
    engine::Ref<SoundManager> m_soundManager;

    void SetAchievementSound();
    void SetLevelCompleteSound();
    void SetLevelFailSound();
    void SetTimesUpSound();

    void Awake() override;

    // The cues of the scene's sound manager, or none when the scene has no sound.
    static GamePlaySoundManager* Current();

    static void Reflect(engine::TypeBuilder<GamePlaySoundManager>& t);

private:
    void Cue(std::string_view name);
};

} // namespace game
