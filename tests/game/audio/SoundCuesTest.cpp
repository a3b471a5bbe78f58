/*
 * Checks which clip each game sound plays, on which source and how loudly, by looking at the
 * voices in the mixer. The fixture gives every source its own clip and registers it with the sound
 * manager, so a voice can be traced back to its cue by its clip alone. A table of cues drives the
 * tests for volume and muting. Level completion, engine pitch and the hammer's repetition have
 * tests of their own. A cue is called first and a frame is usually run after it, so that volume
 * and pitch have reached the voice when it is read.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "game/audio/GamePlaySoundManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/PrefKeys.h"
#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace engine;
using game::GamePlaySoundManager;
using game::SoundManager;

namespace {

using Clip = std::shared_ptr<AudioClip>;

// 4800 samples at 48000 a second make a clip of 0.1 s. Each call returns a separate object, and
// the tests tell clips apart by pointer, so two clips with the same name would still differ.
Clip MakeClip(const std::string& name) { return AudioClip::FromSamples(std::vector<float>(4800, 0.1f), 1, 48000, name); }

// What the mixer plays from one clip: the voices a listener would hear.
std::vector<Mixer::VoiceInfo> VoicesOf(const Clip& clip) {
    // The result is a copy of the voices at this moment. It has to be fetched again after another
    // frame or cue.
    std::vector<Mixer::VoiceInfo> out;
    for (const Mixer::VoiceInfo& v : AudioSystem::Get().mixer().Voices())
        if (v.clip == clip) out.push_back(v);
    return out;
}

// The gain of a plain 2D voice at this volume.
float Gain(float volume) { return SpatialGains(volume, Vector3::Zero(), ListenerPose{}, SpatialSettings{}).left; }

// The cue manager on a sound manager, every source with its own clip at volume 0.6, the sound
// setting at 0.5, and one music source.
class SoundCues : public ::testing::Test {
protected:
    SoundCues() {
        // The settings are written before the managers are created, so these find 0.5 and 1.0 in
        // place from the start.
        Prefs::Open(store_.path());
        Prefs::SetFloat(game::PrefKeys::SoundVolume, 0.5f);
        Prefs::SetFloat(game::PrefKeys::MusicVolume, 1.0f);
        GameObject* o = GameObject::Create("Sound");
        manager_ = o->AddComponent<SoundManager>();
        cues_ = o->AddComponent<GamePlaySoundManager>();
        manager_->gamePlaySoundManager = cues_;
        // Goes through the manager's source fields by member pointer. A new source field has to be
        // added to this list, or it stays empty and unregistered and its cue cannot be tested.
        for (Ref<AudioSource> GamePlaySoundManager::*field : {&GamePlaySoundManager::LevelProgressionAudioSource, &GamePlaySoundManager::IndicatorAudioSource,
                            &GamePlaySoundManager::ToolsAudioSource, &GamePlaySoundManager::TruckEngineAudioSource,
                            &GamePlaySoundManager::CraneOperatingAudioSource, &GamePlaySoundManager::TreeCuttingAudioSource,
                            &GamePlaySoundManager::TankEngineAudioSource, &GamePlaySoundManager::batFlyingAudioSource,
                            &GamePlaySoundManager::hornAudioSource, &GamePlaySoundManager::transformationAudioSource,
                            &GamePlaySoundManager::thirdPersonWalkAudioSource,
                            &GamePlaySoundManager::ThirdPersonJumpAudioSource}) {
            AudioSource* s = Source("Source " + std::to_string(sources_.size()));
            // Registering puts the source under the sound setting and under MuteSounds. The music
            // source is registered separately below because it follows the music setting.
            cues_->*field = s;
            manager_->AddNewAudioSource(s);
        }
        music_ = Source("Music");
        manager_->AddNewMusicAudioSource(music_);
        cues_->AchievementSound = MakeClip("achievement");
        cues_->LevelFailClip = MakeClip("fail");
        cues_->TimesUpClip = MakeClip("times up");
        cues_->HammerClip = MakeClip("hammer");
        cues_->SprayClip = MakeClip("spray");
        cues_->LevelCompleteClips = {MakeClip("complete")};
        // One frame lets the components start before a test plays anything.
        engine_.RunFrames(1);
    }
    // The body runs before the members are destroyed, so Prefs is closed while its temporary
    // directory still exists.
    ~SoundCues() override { Prefs::Close(); }

    AudioSource* Source(const std::string& name) {
        auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
        // Nothing may sound by itself, since the tests count voices.
        s->playOnAwake = false;
        s->clip = MakeClip(name);
        // At the sound setting of 0.5 this gives 0.3, the value the volume test expects.
        s->volume = 0.6f;
        sources_.push_back(s);
        return s;
    }

    // Declared before the engine, so the directory is removed after the engine is gone.
    test::TempDir store_;
    Engine engine_;
    SoundManager* manager_ = nullptr;
    GamePlaySoundManager* cues_ = nullptr;
    AudioSource* music_ = nullptr;
    std::vector<AudioSource*> sources_;
};

struct Cue {
    const char* name;
    std::function<void(GamePlaySoundManager&)> play;
    // The source is named by its field and looked up on the manager when the test runs, so the
    // table can be built before any manager exists.
    Ref<AudioSource> GamePlaySoundManager::*source;
    // The clip that sounds: the cue's own clip, or null for the source's clip.
    Clip GamePlaySoundManager::*clip;
    // These cues silence other sources and make their own audible again, so the mute test leaves
    // them out.
    bool endOfLevel;
};

using G = GamePlaySoundManager;
// Level completion is not in the table because it picks from a list and has no single clip to
// name. It has its own tests below. For cues that take a switch, the table passes true.
const std::vector<Cue>& Cues() {
    static const std::vector<Cue> cues = {
        {"achievement", [](G& g) { g.SetAchievementSound(); }, &G::LevelProgressionAudioSource, &G::AchievementSound, false},
        {"level failed", [](G& g) { g.SetLevelFailSound(); }, &G::LevelProgressionAudioSource, &G::LevelFailClip, true},
        {"time up", [](G& g) { g.SetTimesUpSound(); }, &G::LevelProgressionAudioSource, &G::TimesUpClip, true},
        {"spray", [](G& g) { g.PlaySpraySound(true); }, &G::ToolsAudioSource, &G::SprayClip, false},
        {"hammer", [](G& g) { g.PlayHammerSound(true); }, &G::ToolsAudioSource, &G::HammerClip, false},
        {"indicator", [](G& g) { g.PlayIndicatorSound(true); }, &G::IndicatorAudioSource, nullptr, false},
        {"truck engine", [](G& g) { g.PlayTruckEngineSound(true, 0.8f); }, &G::TruckEngineAudioSource, nullptr, false},
        {"tank engine", [](G& g) { g.PlayTankEngineSound(true, 0.8f); }, &G::TankEngineAudioSource, nullptr, false},
        {"walking", [](G& g) { g.PlayThirdPersonWalkSound(true, 0.9f); }, &G::thirdPersonWalkAudioSource, nullptr, false},
        {"crane", [](G& g) { g.PlayCraneOperateSound(true); }, &G::CraneOperatingAudioSource, nullptr, false},
        {"tree cutting", [](G& g) { g.PlayTreeCuttingSound(true); }, &G::TreeCuttingAudioSource, nullptr, false},
        {"bat", [](G& g) { g.PlayBatFlyingSound(true); }, &G::batFlyingAudioSource, nullptr, false},
        {"jump", [](G& g) { g.ThirdPersonJump(true); }, &G::ThirdPersonJumpAudioSource, nullptr, false},
        {"horn", [](G& g) { g.PlayHorn(); }, &G::hornAudioSource, nullptr, false},
        {"transformation", [](G& g) { g.PlayTransformationSound(); }, &G::transformationAudioSource, nullptr, false},
    };
    return cues;
}

Clip SoundingClip(GamePlaySoundManager& g, const Cue& c) {
    // Without a clip of its own, a cue is expected to play whatever clip its source holds, which
    // the fixture made unique.
    return c.clip ? g.*c.clip : (g.*c.source)->clip;
}

TEST_F(SoundCues, EachCuePlaysOnItsSourceAtTheSoundSetting) {
    for (const Cue& c : Cues()) {
        SCOPED_TRACE(c.name);
        c.play(*cues_);
        engine_.RunFrames(1);
        std::vector<Mixer::VoiceInfo> voices = VoicesOf(SoundingClip(*cues_, c));
        // The count is asserted because the next lines read the first voice. More than one voice
        // would mean that the cue played twice.
        ASSERT_EQ(voices.size(), 1u);
        EXPECT_EQ(voices[0].state, VoiceState::Playing);
        EXPECT_NEAR(voices[0].params.gainLeft, Gain(0.3f), 1e-5f) << "setting 0.5 x the source's 0.6";
        EXPECT_TRUE((cues_->*c.source)->isPlaying());
        // Clears up for the next cue. Voices are stopped in the mixer and on the sources, and
        // muting is undone because the end-of-level cues leave other sources muted, which would
        // give the next cue a gain of 0.
        AudioSystem::Get().mixer().StopAll();
        for (AudioSource* s : sources_)
            s->Stop();
        manager_->MuteSounds(false);
        manager_->MuteMusicSounds(false);
        engine_.RunFrames(1);
    }
}

TEST_F(SoundCues, MutedSourcesStaySilent) {
    for (const Cue& c : Cues()) {
        if (c.endOfLevel) continue; // those unmute their own source on purpose
        SCOPED_TRACE(c.name);
        manager_->MuteSounds(true);
        c.play(*cues_);
        engine_.RunFrames(1);
        // A muted cue may have no voice at all or a voice with zero gain. Both pass, as the loop
        // then has nothing to check or checks for silence.
        for (const Mixer::VoiceInfo& v : VoicesOf(SoundingClip(*cues_, c))) {
            EXPECT_EQ(v.params.gainLeft, 0.0f);
            EXPECT_EQ(v.params.gainRight, 0.0f);
        }
        for (AudioSource* s : sources_)
            s->Stop();
        engine_.RunFrames(1);
    }
}

TEST_F(SoundCues, TheEndOfALevelLeavesOnlyTheProgressionSourceAudible) {
    // Music and truck engine start first, so there is something to silence when the level ends.
    music_->Play();
    cues_->PlayTruckEngineSound(true, 0.8f);
    cues_->SetLevelCompleteSound();
    engine_.RunFrames(1);
    ASSERT_EQ(VoicesOf(cues_->LevelCompleteClips[0]).size(), 1u);
    EXPECT_GT(VoicesOf(cues_->LevelCompleteClips[0])[0].params.gainLeft, 0.0f);
    // Reading the first voice relies on the music still having one: its volume goes to zero but it
    // is not stopped. The same holds for the truck engine below.
    EXPECT_EQ(VoicesOf(music_->clip)[0].params.gainLeft, 0.0f);
    EXPECT_EQ(VoicesOf(cues_->TruckEngineAudioSource->clip)[0].params.gainLeft, 0.0f);
}

TEST_F(SoundCues, LevelCompletePicksEachClipOfItsList) {
    cues_->LevelCompleteClips = {MakeClip("a"), MakeClip("b"), MakeClip("c")};
    std::map<const AudioClip*, int> heard;
    // With three clips and an even choice, each should come about 100 times in 300. The limit of
    // 50 is far enough below that for chance not to fail the test.
    for (int i = 0; i < 300; ++i) {
        cues_->SetLevelCompleteSound();
        for (const Mixer::VoiceInfo& v : AudioSystem::Get().mixer().Voices())
            ++heard[v.clip.get()];
        // Stopping and collecting after each round leaves the mixer empty, so the next round
        // counts just the voice it started.
        AudioSystem::Get().mixer().StopAll();
        AudioSystem::Get().mixer().Collect();
    }
    for (const Clip& c : cues_->LevelCompleteClips)
        EXPECT_GT(heard[c.get()], 50) << c->path;
}

TEST_F(SoundCues, AnEmptyLevelCompleteListDoesNothing) {
    music_->Play();
    cues_->LevelCompleteClips.clear();
    cues_->SetLevelCompleteSound();
    engine_.RunFrames(1);
    // The one voice left is the music. Its gain is checked as well, because muting the other
    // sources before looking at the list would silence it and leave nothing in its place.
    ASSERT_EQ(AudioSystem::Get().mixer().Voices().size(), 1u);
    EXPECT_GT(VoicesOf(music_->clip)[0].params.gainLeft, 0.0f) << "the music is not muted";
}

TEST_F(SoundCues, EnginesWindDownWhileNotDriven) {
    AudioSource* truck = cues_->TruckEngineAudioSource;
    cues_->PlayTruckEngineSound(true, 0.8f);
    // Ten calls with false bring the pitch from 0.8 down to 0.7, and the 0.9 passed with them is
    // not taken over. No frame runs between them, so the drop goes with the calls and not with
    // time.
    for (int i = 0; i < 10; ++i)
        cues_->PlayTruckEngineSound(false, 0.9f);
    engine_.RunFrames(1);
    ASSERT_EQ(VoicesOf(truck->clip).size(), 1u);
    EXPECT_NEAR(VoicesOf(truck->clip)[0].params.pitch, 0.7f, 1e-4f);

    // 0.4 is too slow to be heard: the voice stays in the mixer with a pitch of 0, whereas the
    // tank engine below loses its voice altogether.
    cues_->PlayThirdPersonWalkSound(true, 0.4f);
    engine_.RunFrames(1);
    ASSERT_EQ(VoicesOf(cues_->thirdPersonWalkAudioSource->clip).size(), 1u);
    EXPECT_EQ(VoicesOf(cues_->thirdPersonWalkAudioSource->clip)[0].params.pitch, 0.0f) << "slow steps are silent";

    cues_->PlayTankEngineSound(true, 0.8f);
    cues_->PlayTankEngineSound(false, 0.8f);
    engine_.RunFrames(1);
    EXPECT_TRUE(VoicesOf(cues_->TankEngineAudioSource->clip).empty()) << "the tank engine stops";
}

TEST_F(SoundCues, TheHammerRepeatsOnceASecondAndRestartsAsOne) {
    cues_->PlayHammerSound(true);
    // The second call comes while the first repetition is running and must replace it. If both ran
    // on, two strikes would sound a second later.
    cues_->PlayHammerSound(true);
    engine_.RunFrames(61);
    // Collecting drops the voices that have finished, so the count covers those still sounding.
    AudioSystem::Get().mixer().Collect();
    // The first strikes (0.1 s) have played out; a second later one repetition strikes again.
    EXPECT_EQ(VoicesOf(cues_->HammerClip).size(), 1u) << "one repetition, not two";
    cues_->PlayHammerSound(false);
    // Long enough for two more strikes, so an empty list shows that the repetition has stopped and
    // not merely that the last strike has faded.
    engine_.RunFrames(130);
    AudioSystem::Get().mixer().Collect();
    EXPECT_TRUE(VoicesOf(cues_->HammerClip).empty());
}

} // namespace
