/*
 * Checks volumes, muting and fades, first on a sound manager built in code and then through the
 * settings panel of the main menu. A registered source plays at the stored setting times its own
 * full volume, and the expected numbers here are mostly that product. The settings live in Prefs,
 * so a test that needs a certain value stores it before the source is registered or the scene is
 * loaded. In the menu part a slider writes its setting and the registered sources follow it.
 */
#include "FrontendTest.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Slider.h"
#include "game/audio/AddSliderToSoundManager.h"
#include "game/audio/AddSourceToSoundManager.h"
#include "game/audio/AudioFade.h"
#include "game/audio/SoundManager.h"
#include "game/core/PrefKeys.h"

using namespace engine;
using game::SoundManager;
namespace PrefKeys = game::PrefKeys;

namespace {

// A sound manager built in code, with a few sources beside it.
class Sound : public ::testing::Test {
protected:
    // The store is a fresh folder opened before the manager exists, so no volume is stored yet.
    // The manager writes its defaults in the first frame, which leaves a test room to store its
    // own values before that.
    Sound() {
        Prefs::Open(store_.path());
        GameObject* o = GameObject::Create("Sound");
        manager_ = o->AddComponent<SoundManager>();
    }
    ~Sound() override { Prefs::Close(); }

    // One second of mono sound at 48 kHz, looped so that it does not run out during a test. It
    // does not start by itself, so a playing source was started by the manager or the test.
    AudioSource* Source(const std::string& name, float volume = 1.0f) {
        GameObject* o = GameObject::Create(name);
        auto* s = o->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->loop = true;
        s->clip = AudioClip::FromSamples(std::vector<float>(48000, 0.1f), 1, 48000, name);
        s->volume = volume;
        return s;
    }
    void Frames(int n) { engine_.RunFrames(n); }

    test::TempDir store_;
    Engine engine_;
    SoundManager* manager_ = nullptr;
};

TEST_F(Sound, AFreshInstallStartsAtFullVolume) {
    EXPECT_FALSE(Prefs::HasKey(PrefKeys::SoundVolume));
    Frames(1);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::SoundVolume), 1.0f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::MusicVolume), 1.0f);
}

TEST_F(Sound, StoredSettingsAreKept) {
    Prefs::SetFloat(PrefKeys::SoundVolume, 0.25f);
    // Zero is a stored choice and must not be taken for a missing key, which would become 1.
    Prefs::SetFloat(PrefKeys::MusicVolume, 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(SoundManager::SoundVolume(), 0.25f);
    EXPECT_FLOAT_EQ(SoundManager::MusicVolume(), 0.0f);
}

TEST_F(Sound, ASourcePlaysAtTheSettingTimesItsOwnVolume) {
    Prefs::SetFloat(PrefKeys::SoundVolume, 0.5f);
    Prefs::SetFloat(PrefKeys::MusicVolume, 0.8f);
    AudioSource* effect = Source("Effect", 0.6f);
    AudioSource* music = Source("Music", 0.5f);
    manager_->AddNewAudioSource(effect);
    manager_->AddNewMusicAudioSource(music);
    // Registering applies the setting at once, with no frame run: 0.5 * 0.6 = 0.3 for the effect
    // and 0.8 * 0.5 = 0.4 for the music.
    EXPECT_FLOAT_EQ(effect->volume, 0.3f);
    EXPECT_FLOAT_EQ(music->volume, 0.4f);
    EXPECT_FLOAT_EQ(manager_->GetMaxMusicVolume(music), 0.4f);
    EXPECT_FLOAT_EQ(manager_->GetMaxMusicVolume(effect), 0.8f) << "not music: the setting alone";
}

TEST_F(Sound, RegisteringASourceTwiceKeepsItsFirstFullVolume) {
    Prefs::SetFloat(PrefKeys::SoundVolume, 0.5f);
    AudioSource* effect = Source("Effect", 0.6f);
    manager_->AddNewAudioSource(effect);
    // By now the volume is 0.3. Taking that as the full volume would give 0.5 * 0.3 = 0.15, so the
    // second call must keep the first 0.6.
    manager_->AddNewAudioSource(effect);
    ASSERT_EQ(manager_->_AudioSources.size(), 1u);
    EXPECT_FLOAT_EQ(manager_->_AudioSources[0].maxVolume, 0.6f);
    EXPECT_FLOAT_EQ(effect->volume, 0.3f);
    EXPECT_TRUE(manager_->VerifySoundSourceExists(effect));
    EXPECT_FALSE(manager_->VerifyMusicSourceExists(effect));
}

TEST_F(Sound, MutingOneSourceGivesTheOthersTheOpposite) {
    AudioSource* a = Source("A");
    AudioSource* b = Source("B");
    AudioSource* c = Source("C");
    for (AudioSource* s : {a, b, c})
        manager_->AddNewMusicAudioSource(s);
    // One call sets the whole list: the given source gets the flag and the others its opposite.
    manager_->MuteMusic(a, true);
    EXPECT_TRUE(a->mute);
    EXPECT_FALSE(b->mute);
    EXPECT_FALSE(c->mute);
    manager_->MuteMusic(a, false);
    EXPECT_FALSE(a->mute);
    EXPECT_TRUE(b->mute);
    EXPECT_TRUE(c->mute);
    manager_->MuteMusicSounds(false);
    EXPECT_FALSE(b->mute);
}

TEST_F(Sound, ADestroyedSourceIsSkipped) {
    AudioSource* a = Source("A");
    AudioSource* b = Source("B", 0.5f);
    manager_->AddNewAudioSource(a);
    manager_->AddNewAudioSource(b);
    Destroy(&a->gameObject());
    Frames(1);
    Prefs::SetFloat(PrefKeys::SoundVolume, 0.5f);
    // Both calls have to pass over the destroyed source, which was registered first, and still
    // reach the second: 0.5 * 0.5 = 0.25.
    manager_->SetAudio();
    manager_->MuteSounds(true);
    EXPECT_FLOAT_EQ(b->volume, 0.25f);
    EXPECT_TRUE(b->mute);
}

TEST_F(Sound, StartingASourceThatPlaysDoesNotRestartIt) {
    AudioSource* s = Source("Engine");
    manager_->PlaySound(s, true);
    // Thirty frames are half a second of a one-second clip, so the time has not wrapped when it is
    // compared again.
    Frames(30);
    float t = s->time();
    ASSERT_GT(t, 0.0f);
    manager_->PlaySound(s, true);
    Frames(1);
    EXPECT_GT(s->time(), t);
    manager_->PlaySound(s, false);
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
    manager_->PlaySound(nullptr, true);
}

TEST_F(Sound, FadingOutStopsTheMusicAndGivesItBackItsVolume) {
    Prefs::SetFloat(PrefKeys::MusicVolume, 0.5f);
    AudioSource* music = Source("Music", 1.0f);
    manager_->AddNewMusicAudioSource(music);
    Frames(1);
    // Registering set the volume to 0.5, so the fade is given its full starting volume by hand.
    music->volume = 1.0f;
    music->Play();
    manager_->StartSequence(game::AudioFade::FadeOut(music, 5.0f));
    // Rate 5 from full volume: a twelfth a frame at 60 frames a second, the first step at once, so
    // silent and stopped after 0.2 s.
    Frames(8);
    EXPECT_TRUE(music->isPlaying());
    // Nine steps are done, one at the start and one in each of the 8 frames: 1 - 9/12 = 0.25. Once
    // stopped, the volume becomes setting times full volume, 0.5 * 1.0, not the 1.0 the fade began
    // with.
    EXPECT_NEAR(music->volume, 0.25f, 0.01f);
    Frames(6);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume, 0.5f);
}

TEST_F(Sound, FadingInStartsTheMusicAndRisesToItsVolume) {
    Prefs::SetFloat(PrefKeys::MusicVolume, 0.8f);
    AudioSource* music = Source("Music", 0.5f);
    manager_->AddNewMusicAudioSource(music);
    Frames(1);
    // The manager starts registered music in its first frame, so it is stopped and silenced again
    // to let the fade begin from nothing.
    music->Stop();
    music->volume = 0.0f;
    manager_->StartSequence(game::AudioFade::FadeIn(music, 5.0f));
    // Holds before another frame runs, because the sequence does its first part as soon as it is
    // started.
    EXPECT_TRUE(music->isPlaying());
    Frames(3);
    EXPECT_GT(music->volume, 0.0f);
    EXPECT_LT(music->volume, 0.4f);
    Frames(10);
    EXPECT_FLOAT_EQ(music->volume, 0.4f);
}

// The music registered in the scene starts by the manager's fade-in at its set volume.
TEST_F(Sound, TheSceneMusicStartsWithTheManager) {
    Prefs::SetFloat(PrefKeys::MusicVolume, 0.5f);
    AudioSource* music = Source("Music", 0.6f);
    // Put straight into the list, without the volume that AddNewMusicAudioSource applies, so the
    // manager itself must reach 0.5 * 0.6 = 0.3.
    manager_->_MusicAudioSources.push_back({music, 0.6f});
    Frames(1);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume, 0.3f);
}

TEST_F(Sound, SourcesAddedByTheHelperFollowTheirSetting) {
    Prefs::SetFloat(PrefKeys::SoundVolume, 0.5f);
    Prefs::SetFloat(PrefKeys::MusicVolume, 0.25f);
    GameObject* o = GameObject::Create("Radio");
    // Inactive while it is built, so that both sources and the music flag are in place when the
    // helper wakes. The two settings differ, so 0.25 shows that the music one was used.
    o->SetActive(false);
    auto* first = o->AddComponent<AudioSource>();
    auto* second = o->AddComponent<AudioSource>();
    auto* helper = o->AddComponent<game::AddSourceToSoundManager>();
    helper->isMusic = true;
    o->SetActive(true);
    Frames(1);
    EXPECT_TRUE(manager_->VerifyMusicSourceExists(first));
    EXPECT_TRUE(manager_->VerifyMusicSourceExists(second));
    EXPECT_FLOAT_EQ(first->volume, 0.25f);
    EXPECT_EQ(helper->m_audiosources.size(), 2u);
}

// The settings panel of the main menu: its sliders and on/off buttons.
class SoundSettings : public frontendtest::FrontendTest {
protected:
    static constexpr const char* kSound = "Canvas/SettingScreen/Box/Sound";
    static constexpr const char* kMusic = "Canvas/SettingScreen/Box/Music";
    // Settings a test wants to see must be stored before this call, because loading the scene
    // reads them.
    void Open() {
        Load(kMainMenu);
        Press("Canvas/MainMenuScreen/Settings");
    }
    Slider& SliderOf(const std::string& row) const { return Get<Slider>(row + "/Slider"); }
    AudioSource& Click() const { return Get<AudioSource>("Sound/Click"); }
    AudioSource& Music() const { return Get<AudioSource>("Sound/Music"); }
};

TEST_F(SoundSettings, TheSlidersShowTheStoredSettings) {
    Prefs::SetFloat(PrefKeys::SoundVolume, 0.3f);
    Prefs::SetFloat(PrefKeys::MusicVolume, 1.0f);
    Open();
    EXPECT_FLOAT_EQ(SliderOf(kSound).value(), 0.3f);
    EXPECT_FLOAT_EQ(SliderOf(kMusic).value(), 1.0f);
    EXPECT_TRUE(Active(std::string(kSound) + "/Off"));
    EXPECT_FALSE(Active(std::string(kSound) + "/On"));
    EXPECT_TRUE(Active(std::string(kMusic) + "/On"));
    EXPECT_FALSE(Active(std::string(kMusic) + "/Off"));
    EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::SoundVolume), 0.3f);
}

TEST_F(SoundSettings, MovingASliderStoresAndAppliesTheSetting) {
    Open();
    // The full volume comes from the scene, so it is read from the manager. The first entry of
    // each list is taken to be the click and the music source.
    float clickFull = Get<SoundManager>("Sound")._AudioSources[0].maxVolume;
    SliderOf(kSound).SetValue(0.4f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::SoundVolume), 0.4f);
    EXPECT_FLOAT_EQ(Click().volume, 0.4f * clickFull);
    SliderOf(kMusic).SetValue(0.5f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::MusicVolume), 0.5f);
    EXPECT_FLOAT_EQ(Music().volume, 0.5f * Get<SoundManager>("Sound")._MusicAudioSources[0].maxVolume);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::SoundVolume), 0.4f) << "each slider writes its own setting";
}

// Only a full setting counts as on: 0.99 shows the off indicator.
TEST_F(SoundSettings, TheIndicatorsShowOnOnlyAtFullVolume) {
    struct Case {
        float value;
        bool on;
    };
    Open();
    auto& link = Get<game::AddSliderToSoundManager>(std::string(kSound) + "/Slider");
    // The full value sits between lower ones, so the indicator has to switch on and then off
    // again.
    for (Case c : {Case{0.99f, false}, Case{1.0f, true}, Case{0.0f, false}, Case{0.5f, false}}) {
        link.SetValue(c.value);
        EXPECT_EQ(Active(std::string(kSound) + "/On"), c.on) << c.value;
        EXPECT_EQ(Active(std::string(kSound) + "/Off"), !c.on) << c.value;
        EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::SoundVolume), c.value);
    }
}

TEST_F(SoundSettings, TheOnAndOffButtonsSetTheSliderToAnEnd) {
    Open();
    // The indicators are the buttons: pressing the one that shows on takes the volume to 0, and
    // pressing off brings back 1.
    Press(std::string(kMusic) + "/On");
    EXPECT_FLOAT_EQ(SliderOf(kMusic).value(), 0.0f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::MusicVolume), 0.0f);
    EXPECT_FLOAT_EQ(Music().volume, 0.0f);
    EXPECT_TRUE(Active(std::string(kMusic) + "/Off"));
    Press(std::string(kMusic) + "/Off");
    EXPECT_FLOAT_EQ(SliderOf(kMusic).value(), 1.0f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::MusicVolume), 1.0f);
    EXPECT_TRUE(Active(std::string(kMusic) + "/On"));
    Press(std::string(kSound) + "/On");
    EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::SoundVolume), 0.0f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::MusicVolume), 1.0f);
}

TEST_F(SoundSettings, MenuButtonsClickAndTheMenuMusicPlays) {
    Load(kMainMenu);
    Frames(20);
    EXPECT_TRUE(Music().isPlaying());
    // The click must be silent before the press, or the last check would prove nothing.
    EXPECT_FALSE(Click().isPlaying());
    Press("Canvas/MainMenuScreen/Settings");
    EXPECT_TRUE(Click().isPlaying());
}

} // namespace
