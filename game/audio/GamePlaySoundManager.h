#pragma once

#include "engine/core/Component.h"
#include "engine/core/RandomSeed.h"

#include <memory>
#include <random>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

namespace game {

class SoundManager;

// The game's sound cues, on the scene's sound manager object. Each cue has its own source (and some a
// clip) and plays through the manager's playback operations, so the volume settings and mutes apply.
class GamePlaySoundManager : public engine::Behaviour {
    CONVOY_COMPONENT(GamePlaySoundManager, engine::Behaviour)
public:
    using Clip = std::shared_ptr<engine::AudioClip>;
    using Source = engine::Ref<engine::AudioSource>;

    Clip AchievementSound;
    std::vector<Clip> LevelCompleteClips;
    Clip LevelFailClip;
    Clip TimesUpClip;
    Clip HammerClip;
    Clip SprayClip;
    Clip HydraullicPressureClip;

    Source LevelProgressionAudioSource;
    Source IndicatorAudioSource;
    Source ToolsAudioSource;
    Source TruckEngineAudioSource;
    Source CraneOperatingAudioSource;
    Source TreeCuttingAudioSource;
    Source TankEngineAudioSource;
    Source batFlyingAudioSource;
    Source hornAudioSource;
    Source transformationAudioSource;
    Source thirdPersonWalkAudioSource;
    Source ThirdPersonJumpAudioSource;

    // The active vehicle's roster entry has pressure brakes; no cue depends on it yet.
    bool isPressureBrake = false;
    engine::Ref<SoundManager> m_soundManager;

    // Progress jingles on the progression source. The end-of-level ones then leave that source the
    // only one audible: all music muted, every other effect muted.
    void SetAchievementSound();
    void SetLevelCompleteSound();
    void SetLevelFailSound();
    void SetTimesUpSound();

    // Engines and steps keep running and wind down by 0.01 of pitch a call while not driven.
    void PlayTruckEngineSound(bool shouldPlay, float pitch);
    void PlayTankEngineSound(bool shouldPlay, float pitch);
    void PlayThirdPersonWalkSound(bool shouldPlay, float pitch);
    // The van that drives the engine is gone: its engine is not heard any more.
    void StopTruckEngineSound();

    void PlayIndicatorSound(bool shouldPlay);
    void PlaySpraySound(bool shouldPlay);
    // While `shouldPlay`, the hammer strikes once a second; a new call replaces the last repetition.
    void PlayHammerSound(bool shouldPlay);
    void PlayCraneOperateSound(bool shouldPlay);
    void PlayTreeCuttingSound(bool shouldPlay);
    void PlayBatFlyingSound(bool shouldPlay);
    void ThirdPersonJump(bool shouldPlay);
    void PlayHorn();
    void PlayTransformationSound();
    void SetHandBrakeSound() {}

    void Awake() override;

    // The cues of the scene's sound manager, or none when the scene has no sound.
    static GamePlaySoundManager* Current();

    static void Reflect(engine::TypeBuilder<GamePlaySoundManager>& t);

private:
    SoundManager* Manager();
    static void Trace(const char* cue);
    void Progress(const Clip& clip, const char* cue, bool endOfLevel);
    void StartOrStop(engine::AudioSource* source, bool shouldPlay);
    // Sets or winds down the pitch; returns the source when there is one.
    static engine::AudioSource* Wind(engine::AudioSource* source, bool shouldPlay, float pitch);

    engine::SequenceHandle soundDelayRoutine;
    std::mt19937 random_{engine::NextRandomSeed()};
};

} // namespace game
