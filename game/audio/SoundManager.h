#pragma once

#include "engine/core/Component.h"
#include "game/audio/SoundConfig.h"

#include <memory>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

namespace game {

class GamePlaySoundManager;

// The scene's sound manager: two registers of audio sources, sound effects and music, each source
// playing at the player's setting times its own full volume. The settings live in the preference
// store ("SoundVolume", "MusicVolume", 0..1) and change through the settings sliders and their on/off
// buttons. It also offers the small playback operations the rest of the game uses.
class SoundManager : public engine::Behaviour {
    CONVOY_COMPONENT(SoundManager, engine::Behaviour)
public:
    // The first manager of the scene; a later one does not replace it while it exists.
    static inline engine::Ref<SoundManager> instance;

    std::vector<SoundConfig> _AudioSources;
    std::vector<SoundConfig> _MusicAudioSources;
    // The settings sliders currently shown (objects carrying a Slider), if any.
    engine::Ref<engine::GameObject> SoundsSlider;
    engine::Ref<engine::GameObject> MusicSlider;
    engine::Ref<engine::AudioSource> ButtonClickAudioSource;
    engine::Ref<GamePlaySoundManager> gamePlaySoundManager;

    // The settings as stored; 0 while a key is missing.
    static float SoundVolume();
    static float MusicVolume();
    // Stores 1.0 under each setting that does not exist yet (a fresh install plays at full volume).
    static void WriteDefaultVolumes();

    // Registers a source with its current volume as its full volume; a source already registered
    // keeps its first entry. Then applies the setting to the register.
    void AddNewAudioSource(engine::AudioSource* source);
    void AddNewMusicAudioSource(engine::AudioSource* source);
    bool VerifySoundSourceExists(engine::AudioSource* source) const;
    bool VerifyMusicSourceExists(engine::AudioSource* source) const;
    // Every live source of the register plays at setting x its full volume.
    void SetAudio();
    void SetMusic();
    void SetMaxMusicVolume(engine::AudioSource* source);
    // Full volume x music setting of the source's first music entry, or the setting alone when it is
    // not registered.
    float GetMaxMusicVolume(engine::AudioSource* source) const;

    void MuteSounds(bool shouldMute);
    void MuteMusicSounds(bool shouldMute);
    // `source` gets `shouldMute` and every other source of the register the opposite.
    void MuteSound(engine::AudioSource* source, bool shouldMute);
    void MuteMusic(engine::AudioSource* source, bool shouldMute);

    void playOneShot(engine::AudioSource* source, std::shared_ptr<engine::AudioClip> clip);
    // Starts (unless already playing) or stops the source; nothing without a source.
    void PlaySound(engine::AudioSource* source, bool shouldPlay);
    // While `shouldPlay`, plays the clip once a second until stopped; ends at once otherwise.
    engine::Sequence AddDelayToSound(engine::Ref<engine::AudioSource> source, bool shouldPlay,
                                     std::shared_ptr<engine::AudioClip> clip);
    void SetObjectActive(engine::GameObject* object, bool shouldBeActive);

    // The settings sliders: store the slider's value as the setting and apply it.
    void OnSoundValueChanged();
    void OnMusicValueChanged();
    void TurnOnSounds() { SetSoundsSlider(1.0f); }
    void TurnOffSounds() { SetSoundsSlider(0.0f); }
    void TurnOnMusic() { SetMusicSlider(1.0f); }
    void TurnOffMusic() { SetMusicSlider(0.0f); }

    void PlayButtonClickSound();
    void FadeInMusic();
    void FadeOutMusic();

    void Awake() override;
    void Start() override;

    static void Reflect(engine::TypeBuilder<SoundManager>& t);

private:
    void SetSoundsSlider(float value);
    void SetMusicSlider(float value);
    static const SoundConfig* Entry(const std::vector<SoundConfig>& list, const engine::AudioSource* source);
};

} // namespace game
