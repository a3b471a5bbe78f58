/*
 * Keeps registered effect and music sources at their own full volume times a setting from the
 * preference store. Awake publishes the manager, and Start writes missing settings before applying
 * them. A slider change stores the setting first, then SetAudio or SetMusic recomputes the whole
 * register from the store. Mutes are a separate flag on each source and survive volume changes.
 * Music fades run as sequences on this component and find their target volume through the
 * published instance.
 */
#include "game/audio/SoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Slider.h"
#include "game/audio/AddSliderToSoundManager.h"
#include "game/audio/AudioFade.h"
#include "game/audio/GamePlaySoundManager.h"
#include "game/core/PrefKeys.h"

namespace game {

CONVOY_REGISTER(SoundManager)

namespace {
// Volume units per second of the menu and level music fades.
constexpr float kMusicFadeRate = 5.0f;

// Gives null both for a missing object and for one without a Slider, so callers need a single
// check.
engine::Slider* SliderOf(engine::GameObject* object) {
    return object ? object->GetComponent<engine::Slider>() : nullptr;
}
} // namespace

void SoundConfig::Reflect(engine::RecordBuilder<SoundConfig>& r) {
    r.Field("m_AudioSource", &SoundConfig::m_AudioSource);
    r.Field("maxVolume", &SoundConfig::maxVolume);
}

void SoundManager::Reflect(engine::TypeBuilder<SoundManager>& t) {
    t.Field("_AudioSources", &SoundManager::_AudioSources);
    t.Field("_MusicAudioSources", &SoundManager::_MusicAudioSources);
    t.Field("SoundsSlider", &SoundManager::SoundsSlider);
    t.Field("MusicSlider", &SoundManager::MusicSlider);
    t.Field("ButtonClickAudioSource", &SoundManager::ButtonClickAudioSource);
    t.Operation("AddNewAudioSource", &SoundManager::AddNewAudioSource);
    t.Operation("AddNewMusicAudioSource", &SoundManager::AddNewMusicAudioSource);
    t.Operation("SetAudio", &SoundManager::SetAudio);
    t.Operation("SetMusic", &SoundManager::SetMusic);
    t.Operation("SetMaxMusicVolume", &SoundManager::SetMaxMusicVolume);
    t.Operation("MuteSounds", &SoundManager::MuteSounds);
    t.Operation("MuteMusicSounds", &SoundManager::MuteMusicSounds);
    t.Operation("OnSoundValueChanged", &SoundManager::OnSoundValueChanged);
    t.Operation("OnMusicValueChanged", &SoundManager::OnMusicValueChanged);
    t.Operation("TurnOnSounds", &SoundManager::TurnOnSounds);
    t.Operation("TurnOffSounds", &SoundManager::TurnOffSounds);
    t.Operation("TurnOnMusic", &SoundManager::TurnOnMusic);
    t.Operation("TurnOffMusic", &SoundManager::TurnOffMusic);
    t.Operation("PlayButtonClickSound", &SoundManager::PlayButtonClickSound);
    t.Operation("FadeInMusic", &SoundManager::FadeInMusic);
    t.Operation("FadeOutMusic", &SoundManager::FadeOutMusic);
}

float SoundManager::SoundVolume() { return engine::Prefs::GetFloat(PrefKeys::SoundVolume); }
float SoundManager::MusicVolume() { return engine::Prefs::GetFloat(PrefKeys::MusicVolume); }

// Tests for the key and not for the value, because a stored 0 is a player who turned the sound off
// and must not be reset to 1.
void SoundManager::WriteDefaultVolumes() {
    if (!engine::Prefs::HasKey(PrefKeys::SoundVolume)) engine::Prefs::SetFloat(PrefKeys::SoundVolume, 1.0f);
    if (!engine::Prefs::HasKey(PrefKeys::MusicVolume)) engine::Prefs::SetFloat(PrefKeys::MusicVolume, 1.0f);
}

// The cue component is linked even in a manager that does not become the instance. Once the first
// manager is gone, the next one to awake takes its place.
void SoundManager::Awake() {
    gamePlaySoundManager = GetComponent<GamePlaySoundManager>();
    if (!instance) instance = this;
}

void SoundManager::Start() {
    // Has to come first: a missing key reads as 0, and the two calls below would then silence
    // every registered source.
    WriteDefaultVolumes();
    SetAudio();
    SetMusic();
    // The sliders are set without their event, since the value comes from the store and needs no
    // writing back.
    if (engine::Slider* s = SliderOf(SoundsSlider)) s->SetValueWithoutNotify(SoundVolume());
    if (engine::Slider* s = SliderOf(MusicSlider)) s->SetValueWithoutNotify(MusicVolume());
    FadeInMusic();
}

// ---- registers ----

const SoundConfig* SoundManager::Entry(const std::vector<SoundConfig>& list,
                                       const engine::AudioSource* source) {
    // An entry whose source is gone holds an empty reference, so a null argument would otherwise
    // match it.
    if (!source) return nullptr;
    for (const SoundConfig& c : list)
        if (c.m_AudioSource.get() == source) return &c;
    return nullptr;
}

void SoundManager::AddNewAudioSource(engine::AudioSource* source) {
    if (!source) return;
    // The volume is recorded before SetAudio scales it. At setting 0.5 a source at 0.8 is stored
    // with 0.8 and plays at 0.4; recording it again would take 0.4 as full volume and play it at
    // 0.2, which the Entry check prevents.
    if (!Entry(_AudioSources, source)) _AudioSources.push_back({source, source->volume});
    SetAudio();
}

// Registering sets the volume but does not start the source; FadeInMusic starts only those in the
// register when it runs.
void SoundManager::AddNewMusicAudioSource(engine::AudioSource* source) {
    if (!source) return;
    if (!Entry(_MusicAudioSources, source)) _MusicAudioSources.push_back({source, source->volume});
    SetMusic();
}

bool SoundManager::VerifySoundSourceExists(engine::AudioSource* source) const {
    return Entry(_AudioSources, source) != nullptr;
}

bool SoundManager::VerifyMusicSourceExists(engine::AudioSource* source) const {
    return Entry(_MusicAudioSources, source) != nullptr;
}

// Computes from the recorded full volume and not from the current one, so repeated calls do not
// compound. Entries whose source is gone are skipped but stay in the list.
void SoundManager::SetAudio() {
    float setting = SoundVolume();
    for (const SoundConfig& c : _AudioSources)
        if (engine::AudioSource* s = c.m_AudioSource) s->volume = setting * c.maxVolume;
}

void SoundManager::SetMusic() {
    float setting = MusicVolume();
    for (const SoundConfig& c : _MusicAudioSources)
        if (engine::AudioSource* s = c.m_AudioSource) s->volume = setting * c.maxVolume;
}

// A null or unregistered source is left as it is.
void SoundManager::SetMaxMusicVolume(engine::AudioSource* source) {
    if (const SoundConfig* c = Entry(_MusicAudioSources, source))
        source->volume = c->maxVolume * MusicVolume();
}

// A registered source with full volume 0.6 at setting 0.5 gives 0.3; an unregistered one counts as
// having full volume 1 and gives 0.5.
float SoundManager::GetMaxMusicVolume(engine::AudioSource* source) const {
    const SoundConfig* c = Entry(_MusicAudioSources, source);
    return c ? c->maxVolume * MusicVolume() : MusicVolume();
}

// ---- mutes ----

void SoundManager::MuteSounds(bool shouldMute) {
    // Leaves the volume alone, so a setting changed while muted is heard as soon as the mute is
    // lifted.
    for (const SoundConfig& c : _AudioSources)
        if (engine::AudioSource* s = c.m_AudioSource) s->mute = shouldMute;
}

void SoundManager::MuteMusicSounds(bool shouldMute) {
    for (const SoundConfig& c : _MusicAudioSources)
        if (engine::AudioSource* s = c.m_AudioSource) s->mute = shouldMute;
}

// Passing false solos the source, and passing true silences it while unmuting the rest, including
// those muted earlier. If the source is null or not in this register, every live entry gets the
// opposite flag.
void SoundManager::MuteSound(engine::AudioSource* source, bool shouldMute) {
    for (const SoundConfig& c : _AudioSources)
        if (engine::AudioSource* s = c.m_AudioSource) s->mute = s == source ? shouldMute : !shouldMute;
}

void SoundManager::MuteMusic(engine::AudioSource* source, bool shouldMute) {
    for (const SoundConfig& c : _MusicAudioSources)
        if (engine::AudioSource* s = c.m_AudioSource) s->mute = s == source ? shouldMute : !shouldMute;
}

// ---- playback ----

void SoundManager::playOneShot(engine::AudioSource* source, std::shared_ptr<engine::AudioClip> clip) {
    // A missing clip is ignored here, so cues can pass on an unassigned one.
    if (source && clip) source->PlayOneShot(std::move(clip));
}

void SoundManager::PlaySound(engine::AudioSource* source, bool shouldPlay) {
    if (!source) return;
    if (shouldPlay) {
        if (!source->isPlaying()) source->Play();
    } else {
        source->Stop();
    }
}

// Source and clip are taken by value because the sequence outlives the call that made it. The flag
// is a copy too, so once true the loop runs until its starter stops the sequence. The wait counts
// from strike to strike, so a clip longer than a second overlaps the next.
engine::Sequence SoundManager::AddDelayToSound(engine::Ref<engine::AudioSource> source, bool shouldPlay,
                                               std::shared_ptr<engine::AudioClip> clip) {
    while (shouldPlay) {
        playOneShot(source, clip);
        co_await engine::WaitSeconds(1.0);
    }
}

void SoundManager::SetObjectActive(engine::GameObject* object, bool shouldBeActive) {
    if (object) object->SetActive(shouldBeActive);
}

void SoundManager::PlayButtonClickSound() {
    if (engine::AudioSource* s = ButtonClickAudioSource) s->Play();
}

// Each source gets its own sequence, so one that disappears ends only its own fade.
void SoundManager::FadeInMusic() {
    for (const SoundConfig& c : _MusicAudioSources)
        if (c.m_AudioSource) StartSequence(AudioFade::FadeIn(c.m_AudioSource, kMusicFadeRate));
}

// All sources fall at the same rate, so quieter ones finish first: at 5 units per second 0.5 takes
// 0.1 s and 1.0 takes 0.2 s.
void SoundManager::FadeOutMusic() {
    for (const SoundConfig& c : _MusicAudioSources)
        if (c.m_AudioSource) StartSequence(AudioFade::FadeOut(c.m_AudioSource, kMusicFadeRate));
}

// ---- settings ----

void SoundManager::OnSoundValueChanged() {
    engine::Slider* s = SliderOf(SoundsSlider);
    if (!s) return;
    // Stored before SetAudio, which reads the setting from the store and not from the slider.
    engine::Prefs::SetFloat(PrefKeys::SoundVolume, s->value());
    SetAudio();
}

void SoundManager::OnMusicValueChanged() {
    engine::Slider* s = SliderOf(MusicSlider);
    if (!s) return;
    engine::Prefs::SetFloat(PrefKeys::MusicVolume, s->value());
    SetMusic();
}

// The on/off buttons move the slider without its own event, apply the value once, and bring the
// slider's indicators along.
void SoundManager::SetSoundsSlider(float value) {
    engine::Slider* s = SliderOf(SoundsSlider);
    if (!s) return;
    // The slider moves first because OnSoundValueChanged reads the value back from it; the
    // indicators follow last, once the setting is stored.
    s->SetValueWithoutNotify(value);
    OnSoundValueChanged();
    if (auto* link = s->GetComponent<AddSliderToSoundManager>()) link->LockButtons();
}

// Without a shown music slider the on and off calls change nothing, not even the stored setting.
void SoundManager::SetMusicSlider(float value) {
    engine::Slider* s = SliderOf(MusicSlider);
    if (!s) return;
    s->SetValueWithoutNotify(value);
    OnMusicValueChanged();
    if (auto* link = s->GetComponent<AddSliderToSoundManager>()) link->LockButtons();
}

} // namespace game
