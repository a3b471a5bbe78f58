/*
 * Turns game events into playback on a set of scene audio sources, with the sound manager on the
 * same object doing the playing. Jingles are one-shots on the progression source, and the
 * end-of-level ones also change the manager's mutes. Engines and steps pass through Wind, which
 * sets the pitch, before StartOrStop acts on the source. The other loops go to StartOrStop as
 * well, except the hammer, which repeats as a timed sequence. A missing source or manager leaves a
 * cue silent instead of failing.
 */
#include "game/audio/GamePlaySoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/EventLog.h"
#include "engine/serialize/Fields.h"
#include "game/audio/SoundManager.h"

#include <string>

namespace game {

CONVOY_REGISTER(GamePlaySoundManager)

namespace {
// How far an engine or the steps wind down per call while not driven.
constexpr float kWindDownStep = 0.01f;
// Below this walking pitch the steps are silent (slow movement).
constexpr float kSilentWalkPitch = 0.5f;
} // namespace

void GamePlaySoundManager::Reflect(engine::TypeBuilder<GamePlaySoundManager>& t) {
    using G = GamePlaySoundManager;
    t.Field("AchievementSound", &G::AchievementSound);
    t.Field("LevelCompleteClips", &G::LevelCompleteClips);
    t.Field("LevelFailClip", &G::LevelFailClip);
    t.Field("TimesUpClip", &G::TimesUpClip);
    t.Field("HammerClip", &G::HammerClip);
    t.Field("SprayClip", &G::SprayClip);
    t.Field("HydraullicPressureClip", &G::HydraullicPressureClip);
    t.Field("LevelProgressionAudioSource", &G::LevelProgressionAudioSource);
    t.Field("IndicatorAudioSource", &G::IndicatorAudioSource);
    t.Field("ToolsAudioSource", &G::ToolsAudioSource);
    t.Field("TruckEngineAudioSource", &G::TruckEngineAudioSource);
    t.Field("CraneOperatingAudioSource", &G::CraneOperatingAudioSource);
    t.Field("TreeCuttingAudioSource", &G::TreeCuttingAudioSource);
    t.Field("TankEngineAudioSource", &G::TankEngineAudioSource);
    t.Field("batFlyingAudioSource", &G::batFlyingAudioSource);
    t.Field("hornAudioSource", &G::hornAudioSource);
    t.Field("transformationAudioSource", &G::transformationAudioSource);
    t.Field("thirdPersonWalkAudioSource", &G::thirdPersonWalkAudioSource);
    t.Field("ThirdPersonJumpAudioSource", &G::ThirdPersonJumpAudioSource);
    t.Field("isPressureBrake", &G::isPressureBrake);
    t.Operation("SetAchievementSound", &G::SetAchievementSound);
    t.Operation("SetLevelCompleteSound", &G::SetLevelCompleteSound);
    t.Operation("SetLevelFailSound", &G::SetLevelFailSound);
    t.Operation("SetTimesUpSound", &G::SetTimesUpSound);
    t.Operation("PlayIndicatorSound", &G::PlayIndicatorSound);
    t.Operation("PlaySpraySound", &G::PlaySpraySound);
    t.Operation("PlayHammerSound", &G::PlayHammerSound);
    t.Operation("PlayCraneOperateSound", &G::PlayCraneOperateSound);
    t.Operation("PlayTreeCuttingSound", &G::PlayTreeCuttingSound);
    t.Operation("PlayBatFlyingSound", &G::PlayBatFlyingSound);
    t.Operation("ThirdPersonJump", &G::ThirdPersonJump);
    t.Operation("PlayHorn", &G::PlayHorn);
    t.Operation("PlayTransformationSound", &G::PlayTransformationSound);
    t.Operation("SetHandBrakeSound", &G::SetHandBrakeSound);
}

void GamePlaySoundManager::Awake() { m_soundManager = GetComponent<SoundManager>(); }

SoundManager* GamePlaySoundManager::Manager() {
    // A manager added after this component is found on first use.
    if (!m_soundManager) m_soundManager = GetComponent<SoundManager>();
    return m_soundManager;
}

// Both links are set in SoundManager::Awake, so the result is null before that has run, and also
// when the manager's object carries no cue component. Callers have to check it.
GamePlaySoundManager* GamePlaySoundManager::Current() {
    SoundManager* sound = SoundManager::instance;
    return sound ? sound->gamePlaySoundManager.get() : nullptr;
}

// ---- progress ----

void GamePlaySoundManager::Trace(const char* cue) {
    // The line lets a scripted run follow the level flow; what plays is the mixer's business.
    engine::EventLog::Write(std::string("sound ") + cue);
}

// The cue is logged before the manager is looked up, so the log shows the level flow even in a
// scene without sound.
void GamePlaySoundManager::Progress(const Clip& clip, const char* cue, bool endOfLevel) {
    Trace(cue);
    SoundManager* manager = Manager();
    if (!manager) return;
    manager->playOneShot(LevelProgressionAudioSource, clip);
    if (!endOfLevel) return;
    // MuteSound reaches only the effects register, so the music needs its own call. The
    // progression source has to be an effects entry to be unmuted here; nothing in this class
    // lifts these mutes again.
    manager->MuteMusicSounds(true);
    manager->MuteSound(LevelProgressionAudioSource, false);
}

void GamePlaySoundManager::SetAchievementSound() { Progress(AchievementSound, "SetAchievementSound", false); }

void GamePlaySoundManager::SetLevelCompleteSound() {
    // An empty list plays nothing and mutes nothing: there is no jingle to leave audible.
    if (LevelCompleteClips.empty()) return Trace("SetLevelCompleteSound");
    // Both bounds are inclusive, so three clips give 0 to 2. With an empty list, size() - 1 would
    // wrap to a huge index, which the check above prevents.
    std::uniform_int_distribution<size_t> pick(0, LevelCompleteClips.size() - 1);
    Progress(LevelCompleteClips[pick(random_)], "SetLevelCompleteSound", true);
}

void GamePlaySoundManager::SetLevelFailSound() { Progress(LevelFailClip, "SetLevelFailSound", true); }
void GamePlaySoundManager::SetTimesUpSound() { Progress(TimesUpClip, "SetTimesUpSound", true); }

// ---- engines and steps ----

engine::AudioSource* GamePlaySoundManager::Wind(engine::AudioSource* source, bool shouldPlay, float pitch) {
    if (!source) return nullptr;
    // While driven, the pitch is set directly. Otherwise each call takes off one step, clamped at
    // 0, so 0.005 becomes 0 and not -0.005. The step is per call and not per second: a pitch of
    // 1.0 needs about 100 calls to run down, however often they come.
    if (shouldPlay)
        source->pitch = pitch;
    else if (source->pitch > 0.0f)
        source->pitch = std::max(0.0f, source->pitch - kWindDownStep);
    return source;
}

// PlaySound leaves a source that is already playing alone, so a cue can be repeated every frame
// without restarting its loop.
void GamePlaySoundManager::StartOrStop(engine::AudioSource* source, bool shouldPlay) {
    if (SoundManager* manager = Manager()) manager->PlaySound(source, shouldPlay);
}

// The source is kept playing even when not driven, so that the falling pitch can be heard; only
// the pitch changes.
void GamePlaySoundManager::PlayTruckEngineSound(bool shouldPlay, float pitch) {
    if (engine::AudioSource* s = Wind(TruckEngineAudioSource, shouldPlay, pitch)) StartOrStop(s, true);
}

// Unlike the truck engine, the source is stopped as soon as shouldPlay is false, although Wind
// still lowers the pitch by one step on that call.
void GamePlaySoundManager::PlayTankEngineSound(bool shouldPlay, float pitch) {
    if (engine::AudioSource* s = Wind(TankEngineAudioSource, shouldPlay, pitch)) StartOrStop(s, shouldPlay);
}

void GamePlaySoundManager::PlayThirdPersonWalkSound(bool shouldPlay, float pitch) {
    // Slow walking mutes the steps through the pitch and not by stopping the source: 0.4 becomes
    // 0, while 0.5 passes unchanged.
    float stepPitch = pitch >= kSilentWalkPitch ? pitch : 0.0f;
    if (engine::AudioSource* s = Wind(thirdPersonWalkAudioSource, shouldPlay, stepPitch)) StartOrStop(s, true);
}

// ---- loops and one-shots ----

void GamePlaySoundManager::PlayIndicatorSound(bool shouldPlay) { StartOrStop(IndicatorAudioSource, shouldPlay); }

void GamePlaySoundManager::PlaySpraySound(bool shouldPlay) {
    // Spray and hammer share the tools source, so each puts its own clip in place before using it.
    if (engine::AudioSource* s = ToolsAudioSource) s->clip = SprayClip;
    StartOrStop(ToolsAudioSource, shouldPlay);
}

void GamePlaySoundManager::PlayHammerSound(bool shouldPlay) {
    engine::AudioSource* s = ToolsAudioSource;
    if (s) s->clip = HammerClip;
    // The running repetition ends before any early return, so a call with shouldPlay false is what
    // stops the hammering, and two calls with true never leave two repetitions running.
    StopSequence(soundDelayRoutine);
    soundDelayRoutine = {};
    SoundManager* manager = Manager();
    if (!manager || !s || !shouldPlay) return;
    // The sequence gets a constant true and would repeat for ever by itself; the handle kept here
    // is the way to end it.
    soundDelayRoutine = StartSequence("Hammer", manager->AddDelayToSound(ToolsAudioSource, true, HammerClip));
}

void GamePlaySoundManager::PlayCraneOperateSound(bool shouldPlay) { StartOrStop(CraneOperatingAudioSource, shouldPlay); }
void GamePlaySoundManager::PlayTreeCuttingSound(bool shouldPlay) { StartOrStop(TreeCuttingAudioSource, shouldPlay); }
void GamePlaySoundManager::PlayBatFlyingSound(bool shouldPlay) { StartOrStop(batFlyingAudioSource, shouldPlay); }
void GamePlaySoundManager::ThirdPersonJump(bool shouldPlay) { StartOrStop(ThirdPersonJumpAudioSource, shouldPlay); }

// Plays the source's own clip as a one-shot, without the already-playing check of the loops, so
// each call sounds the horn anew.
void GamePlaySoundManager::PlayHorn() {
    if (engine::AudioSource* s = hornAudioSource)
        if (SoundManager* manager = Manager()) manager->playOneShot(s, s->clip);
}

void GamePlaySoundManager::PlayTransformationSound() {
    if (engine::AudioSource* s = transformationAudioSource)
        if (SoundManager* manager = Manager()) manager->playOneShot(s, s->clip);
}

} // namespace game
