/*
 * Runs audio sources and listeners inside a real engine and checks what reaches the mixer. A test
 * puts sources on new game objects, steps the engine by fixed frames, then reads back play state,
 * time, voice count or the recorded stereo output. The fixed step makes the amount mixed exact, so
 * results can be compared in samples. The audio system is reached through static calls but goes
 * with the engine, and each test has its own engine, so clock and voices start afresh.
 */
#include "engine/audio/AudioSource.h"

#include "Sounds.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace engine;
using namespace audiotest;

namespace {

constexpr double kFrame = 1.0 / 60.0; // 800 mixed frames

class Sources : public ::testing::Test {
protected:
    // A source on its own object whose clip is set before it first becomes active.
    AudioSource* MakeSource(std::shared_ptr<AudioClip> clip, bool playOnAwake = true, Vector3 at = {}) {
        GameObject* o = GameObject::Create("speaker");
        // An active object could start play on awake as soon as the component is added, before the
        // clip and flag below are set. So the object is off while it is built and switched on
        // last.
        o->SetActive(false);
        o->transform().SetPosition(at);
        auto* s = o->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        s->playOnAwake = playOnAwake;
        o->SetActive(true);
        return s;
    }
    // Records everything mixed from now on.
    void Listen() {
        AudioSystem::Get().SetTap([this](const float* stereo, int frames) {
            heard.insert(heard.end(), stereo, stereo + 2 * frames);
        });
    }
    AudioListener* MakeListener(const std::string& name, Vector3 at = {},
                                Quaternion rotation = Quaternion::Identity()) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPositionAndRotation(at, rotation);
        return o->AddComponent<AudioListener>();
    }
    // Channel 0 is left and 1 is right; the step of 2 skips the other side. Absolute values are
    // added because positive and negative samples would cancel out.
    float Sum(int channel) const {
        float s = 0.0f;
        for (size_t i = static_cast<size_t>(channel); i < heard.size(); i += 2)
            s += std::abs(heard[i]);
        return s;
    }

    std::vector<float> heard; // outlives the engine, whose tap writes to it
    Engine engine;
};

} // namespace

TEST_F(Sources, PlayOnAwakeStartsAndTheClipEndsOnItsOwn) {
    // 12000 samples last 15 frames of 800. Ten frames reach sample 8000; six more make 12800, past
    // the end, and by then the ended voice has left the mixer as well.
    AudioSource* s = MakeSource(Constant(12000, 0.5f)); // 0.25 s
    EXPECT_TRUE(s->isPlaying());
    engine.RunFrames(10, kFrame);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 8000.0f / Mixer::kRate, 1e-6f);
    engine.RunFrames(6, kFrame);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(AudioSystem::Get().mixer().VoiceCount(), 0u);
}

TEST_F(Sources, StopPlayAndLoop) {
    AudioSource* s = MakeSource(Constant(4800, 0.5f), false);
    EXPECT_FALSE(s->isPlaying());
    s->loop = true;
    s->Play();
    // One pass is 4800 samples or 6 frames, so 60 frames go round ten times. The time must stay
    // within one pass instead of growing to a full second.
    engine.RunFrames(60, kFrame);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_LT(s->time(), s->clip->length());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    engine.RunFrames(1, kFrame);
    EXPECT_EQ(AudioSystem::Get().mixer().VoiceCount(), 0u);
}

TEST_F(Sources, PlayAgainRestartsFromTheBeginning) {
    AudioSource* s = MakeSource(Constant(48000, 0.5f));
    engine.RunFrames(30, kFrame);
    // The clip is still sounding here, halfway through. Play() has to replace that voice rather
    // than add a second, hence the count of 1.
    s->Play();
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    EXPECT_EQ(AudioSystem::Get().mixer().VoiceCount(), 1u);
}

TEST_F(Sources, DisablingStopsAndEnablingPlaysOnAwakeAgain) {
    AudioSource* s = MakeSource(Constant(48000, 0.5f));
    engine.RunFrames(20, kFrame);
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    engine.RunFrames(1, kFrame);
    EXPECT_EQ(AudioSystem::Get().mixer().VoiceCount(), 0u);
    // Enabling again sets off play on awake once more, from the beginning and not from where the
    // source was stopped.
    s->SetEnabled(true);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    s->gameObject().SetActive(false);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Sources, DestroyedSourceIsDroppedByTheMixer) {
    AudioSource* s = MakeSource(Constant(48000, 0.5f));
    // The one-shot has a voice of its own beside the clip's, so two voices must go with the
    // object.
    s->PlayOneShot(Constant(48000, 0.5f));
    engine.RunFrames(2, kFrame);
    EXPECT_EQ(AudioSystem::Get().mixer().VoiceCount(), 2u);
    Destroy(&s->gameObject());
    engine.RunFrames(1, kFrame);
    EXPECT_EQ(AudioSystem::Get().mixer().VoiceCount(), 0u);
    engine.RunFrames(2, kFrame); // nothing left pointing at it
}

TEST_F(Sources, PlayingNeedsAnEnabledSourceAndAClip) {
    LogCapture log;
    AudioSource* s = MakeSource(nullptr);
    EXPECT_FALSE(s->isPlaying()); // play on awake without a clip stays quiet
    s->Play();
    EXPECT_TRUE(log.Contains("has no clip")) << log.Text();
    s->clip = Constant(100, 1.0f);
    s->SetEnabled(false);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log.Contains("not active and enabled")) << log.Text();
}

TEST_F(Sources, PauseHoldsTimeAndUnPauseContinues) {
    AudioSource* s = MakeSource(Constant(48000, 0.5f));
    // 15 frames are 0.25 s. The 30 paused frames add nothing, so 15 more after UnPause() end at
    // 0.5 s, not at 1 s.
    engine.RunFrames(15, kFrame);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    const float at = s->time();
    engine.RunFrames(30, kFrame);
    EXPECT_FLOAT_EQ(s->time(), at);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    engine.RunFrames(15, kFrame);
    EXPECT_NEAR(s->time(), 0.5f, 1e-5f);
}

TEST_F(Sources, PitchZeroIsSilentAndHoldsThePosition) {
    Listen();
    AudioSource* s = MakeSource(Constant(48000, 0.5f));
    engine.RunFrames(6, kFrame);
    s->pitch = 0.0f;
    engine.RunFrames(1, kFrame); // takes effect from the next mixed frame
    const float at = s->time();
    heard.clear();
    engine.RunFrames(30, kFrame);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), at);
    EXPECT_EQ(SoundingFrames(heard), 0);
}

TEST_F(Sources, VolumeAndMuteReachTheMix) {
    Listen();
    AudioSource* s = MakeSource(Constant(96000, 1.0f));
    s->volume = 0.5f;
    engine.RunFrames(3, kFrame);
    EXPECT_FLOAT_EQ(heard.back(), 0.5f * kFullScale);
    s->mute = true;
    // Gain changes glide, so these two frames let the sound fade out fully. Without them the
    // fading tail would be recorded and counted as sounding frames.
    engine.RunFrames(2, kFrame);
    const float before = s->time();
    heard.clear();
    engine.RunFrames(10, kFrame);
    EXPECT_EQ(SoundingFrames(heard), 0);
    EXPECT_NEAR(s->time() - before, 10 * 800.0f / Mixer::kRate, 1e-5f);
}

TEST_F(Sources, TheClockFollowsRealTimeNotTheTimeScale) {
    // This first use adds the system, so it has to come before the frames that are to be counted.
    AudioSettings::DspTime(); // the system starts with the clock at 0
    Time::SetTimeScale(0.0f);
    engine.RunFrames(30, kFrame);
    EXPECT_DOUBLE_EQ(AudioSettings::DspTime(), 0.5);
    Time::SetTimeScale(1.0f);
    // Each step of 0.013 s is 624 samples; seven add 4368 to the earlier 24000, which makes 28368.
    engine.RunFrames(7, 0.013);
    // Rounded as a running total: no drift from per-frame rounding.
    EXPECT_EQ(AudioSystem::Get().mixer().SamplesMixed(), 24000 + std::llround(7 * 0.013 * 48000));
}

TEST_F(Sources, ClockFreezesWhileSuspended) {
    AudioSource* s = MakeSource(Constant(96000, 0.5f));
    engine.RunFrames(6, kFrame);
    const double clock = AudioSettings::DspTime();
    const float at = s->time();
    AudioSettings::Suspend(true);
    EXPECT_TRUE(AudioSettings::IsSuspended());
    // Half a second passes here without moving the clock; the 3 frames after resuming add only
    // their own 0.05 s.
    engine.RunFrames(30, kFrame);
    EXPECT_EQ(AudioSettings::DspTime(), clock);
    EXPECT_FLOAT_EQ(s->time(), at);
    AudioSettings::Suspend(false);
    engine.RunFrames(3, kFrame);
    // Suspended time is not made up afterwards.
    EXPECT_DOUBLE_EQ(AudioSettings::DspTime(), clock + 0.05);
}

TEST_F(Sources, ScheduledPlayStartsOnItsSample) {
    Listen();
    AudioSource* s = MakeSource(Constant(2400, 1.0f), false);
    engine.RunFrames(3, kFrame);
    const int64_t heardFrom = AudioSystem::Get().mixer().SamplesMixed();
    heard.clear();
    // The clock reads 0.05 s after 2400 samples, so the start is at 0.1734 s, which rounds to
    // sample 8323. That is 323 samples into an engine frame, so a start moved to a frame edge
    // would fail.
    const double at = AudioSettings::DspTime() + 0.1234;
    s->PlayScheduled(at);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    engine.RunFrames(20, kFrame);
    EXPECT_EQ(heardFrom + FirstSound(heard), std::llround(at * Mixer::kRate));

    // Moving a pending start.
    heard.clear();
    const int64_t from2 = AudioSystem::Get().mixer().SamplesMixed();
    s->PlayScheduled(AudioSettings::DspTime() + 1.0);
    const double moved = AudioSettings::DspTime() + 0.05;
    // The first schedule lies 48000 samples ahead, beyond the 8000 mixed below, so sound is heard
    // only if the move worked. It is expected 2400 samples after from2.
    s->SetScheduledStartTime(moved);
    engine.RunFrames(10, kFrame);
    EXPECT_EQ(from2 + FirstSound(heard), std::llround(moved * Mixer::kRate));
}

TEST_F(Sources, OneShotsPlayOverTheClipAndStopWithIt) {
    AudioSource* s = MakeSource(nullptr, false);
    s->PlayOneShot(Constant(4800, 0.5f), 0.5f);
    s->PlayOneShot(Constant(4800, 0.5f));
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(AudioSystem::Get().mixer().VoiceCount(), 2u);
    // Seven frames mix 5600 samples, enough for both shots of 4800 to end. With no clip set,
    // isPlaying() depends on the shots alone.
    engine.RunFrames(7, kFrame);
    EXPECT_FALSE(s->isPlaying());
    s->PlayOneShot(Constant(48000, 0.5f));
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(AudioSystem::Get().mixer().VoiceCount(), 0u);
}

TEST_F(Sources, OneShotVolumeScaleApplies) {
    Listen();
    AudioSource* s = MakeSource(nullptr, false);
    s->volume = 0.5f;
    s->PlayOneShot(Constant(4800, 1.0f), 0.5f);
    engine.RunFrames(1, kFrame);
    // Source volume and shot scale multiply: 0.5 * 0.5 = 0.25. This is the very first sample, so a
    // new voice must begin at its gain instead of gliding up to it.
    EXPECT_FLOAT_EQ(heard[0], 0.25f * kFullScale);
}

TEST_F(Sources, PlayClipAtPointRemovesItsObjectWhenDone) {
    AudioSource* s = AudioSource::PlayClipAtPoint(Constant(4800, 0.5f), {3, 0, 0}, 0.7f);
    ASSERT_TRUE(s);
    // The Ref turns false once the object is destroyed, so it can still be tested then; the plain
    // pointer s must not be used after that.
    Ref<GameObject> object = &s->gameObject();
    EXPECT_EQ(object->name(), "One shot audio");
    EXPECT_FLOAT_EQ(s->spatialBlend, 1.0f);
    EXPECT_TRUE(s->isPlaying());
    // The clip lasts 6 frames, so the object must still exist after the fifth and be gone after
    // the seventh.
    engine.RunFrames(5, kFrame);
    EXPECT_TRUE(object);
    engine.RunFrames(2, kFrame);
    EXPECT_FALSE(object);
    EXPECT_EQ(AudioSystem::Get().mixer().VoiceCount(), 0u);
    EXPECT_FALSE(AudioSource::PlayClipAtPoint(nullptr, {}, 1.0f));
}

TEST_F(Sources, PositionedSoundPansTowardItsSide) {
    Listen();
    // The listener faces +z, so its right is +x; turned round, +x is on its left.
    struct Case {
        Vector3 source;
        Quaternion facing;
        bool louderRight;
    };
    for (Case c :
         {Case{{5, 0, 0}, Quaternion::Identity(), true}, Case{{-5, 0, 0}, Quaternion::Identity(), false},
          Case{{5, 0, 0}, Quaternion::Euler(0, 180, 0), false}}) {
        AudioListener* l = MakeListener("ears", {}, c.facing);
        AudioSource* s = MakeSource(Constant(48000, 1.0f), false, c.source);
        s->spatialBlend = 1.0f;
        s->Play();
        heard.clear();
        engine.RunFrames(2, kFrame);
        EXPECT_EQ(Sum(1) > Sum(0), c.louderRight) << c.source.x;
        // A silent mix would otherwise pass the two cases that expect the right side not to be
        // louder.
        EXPECT_GT(Sum(0) + Sum(1), 0.0f);
        Destroy(&s->gameObject());
        Destroy(&l->gameObject());
        // Lets the destroyed pair go, so the next case is heard by its own listener and has no
        // second source in the mix.
        engine.RunFrames(1, kFrame);
    }
}

TEST_F(Sources, PositionedSoundFadesWithDistanceAsItMoves) {
    Listen();
    MakeListener("ears");
    AudioSource* s = MakeSource(Constant(96000, 1.0f), false, {0, 0, 1});
    s->spatialBlend = 1.0f;
    s->rolloffMode = AudioRolloffMode::Linear;
    s->minDistance = 1;
    s->maxDistance = 11;
    s->Play();
    engine.RunFrames(2, kFrame);
    EXPECT_FLOAT_EQ(heard.back(), kFullScale);
    // Linear rolloff goes from full at distance 1 to nothing at 11, so distance 6 gives (11 - 6) /
    // (11 - 1) = 0.5.
    s->transform().SetPosition({0, 0, 6});
    engine.RunFrames(2, kFrame);
    EXPECT_FLOAT_EQ(heard.back(), 0.5f * kFullScale);
}

TEST_F(Sources, MostRecentlyEnabledListenerWinsWithAWarning) {
    LogCapture log;
    AudioListener* car = MakeListener("car camera");
    EXPECT_EQ(AudioSystem::Get().activeListener(), car);
    EXPECT_FALSE(log.Contains("two audio listeners"));
    // The first listener is still enabled, which is what brings the warning. The pose follows the
    // newcomer, hence y = 2 below.
    AudioListener* fps = MakeListener("fps camera", {1, 2, 3});
    EXPECT_EQ(AudioSystem::Get().activeListener(), fps);
    EXPECT_TRUE(log.Contains("two audio listeners")) << log.Text();
    EXPECT_FLOAT_EQ(AudioSystem::Get().listenerPose().position.y, 2.0f);
    fps->SetEnabled(false);
    EXPECT_EQ(AudioSystem::Get().activeListener(), car);
    fps->SetEnabled(true);
    EXPECT_EQ(AudioSystem::Get().activeListener(), fps);
    Destroy(&fps->gameObject());
    engine.RunFrames(1, kFrame);
    EXPECT_EQ(AudioSystem::Get().activeListener(), car);
    car->gameObject().SetActive(false);
    EXPECT_EQ(AudioSystem::Get().activeListener(), nullptr);
}

TEST_F(Sources, SystemIsAddedOnFirstUseAndSilentByDefault) {
    // Find() only looks and adds nothing, while a source that starts playing brings the system in.
    EXPECT_EQ(AudioSystem::Find(), nullptr);
    MakeSource(Constant(100, 1.0f));
    ASSERT_NE(AudioSystem::Find(), nullptr);
    EXPECT_EQ(AudioSystem::Find()->output(), AudioOutput::Silent);
}

TEST(AudioOutputs, DummyDriverFallsBackToTheRepeatableSilentOutput) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The fixture is not used here because the system must be added by hand, asking for a device,
    // before any first use adds a silent one.
    Engine engine;
    LogCapture log;
    auto& system = engine.AddSystem<AudioSystem>(AudioOutput::Device);
    EXPECT_EQ(system.output(), AudioOutput::Silent);
    EXPECT_TRUE(log.Contains("running silent")) << log.Text();
    // Engine steps still drive the clock after the fallback, so 6 frames give 0.1 s.
    engine.RunFrames(6, kFrame);
    EXPECT_DOUBLE_EQ(AudioSettings::DspTime(), 0.1);
    ::unsetenv("SDL_AUDIODRIVER");
}
