/*
 * Exercises the mixer by itself, without an engine: start voices, render a chosen number of
 * frames, then compare the interleaved stereo output, voice state and position with exact values.
 * Starting a voice returns an id, which later calls use to change, move, query or stop it. The
 * clock moves only as frames are rendered, so starts and lengths can be checked to the sample.
 * Ramps serve where a test must know which clip sample is heard, constants where loudness or
 * length is enough.
 */
#include "engine/audio/Mixer.h"

#include "Sounds.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace engine;
using namespace audiotest;

namespace {

// Fields not set here keep their defaults, so the voice plays once, at normal speed and unpaused.
VoiceParams Gains(float left, float right) {
    VoiceParams p;
    p.gainLeft = left;
    p.gainRight = right;
    return p;
}

VoiceParams WithPitch(float pitch, bool loop = false) {
    VoiceParams p;
    p.pitch = pitch;
    p.loop = loop;
    return p;
}

} // namespace

struct GainCase {
    const char* name;
    float left, right;
};

// ctest lists the printed parameter beside each case: the name, not the bytes.
void PrintTo(const GainCase& c, std::ostream* os) { *os << c.name; }

class MixerGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(MixerGain, ScalesEachSideOfASine) {
    const GainCase c = GetParam();
    auto clip = Sine(2000, 440.0f);
    Mixer mixer;
    mixer.Start(clip, Gains(c.left, c.right));
    auto out = Render(mixer, 2000);
    // The check begins at the first frames, so a new voice must have its given gain from the start
    // and not fade in.
    for (int i = 0; i < 2000; ++i) {
        float s = clip->Sample(i);
        ASSERT_NEAR(out[2 * i], s * c.left, 1e-6f) << "frame " << i;
        ASSERT_NEAR(out[2 * i + 1], s * c.right, 1e-6f) << "frame " << i;
    }
}

// The last argument turns each row's name into the end of the test name, so names must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, MixerGain,
                         ::testing::Values(GainCase{"Unity", 1.0f, 1.0f}, GainCase{"Half", 0.5f, 0.5f},
                                           GainCase{"QuarterLeft", 0.25f, 1.0f},
                                           GainCase{"SilentLeft", 0.0f, 0.8f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mixer, VoicesAddUp) {
    Mixer mixer;
    mixer.Start(Constant(100, 0.25f), Gains(1, 1));
    // Left adds up to 0.25 + 0.5 = 0.75, right to 0.25 + 0.5 * 0.5 = 0.5.
    mixer.Start(Constant(100, 0.5f), Gains(1, 0.5f));
    auto out = Render(mixer, 100);
    EXPECT_FLOAT_EQ(out[0], 0.75f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
}

TEST(Mixer, StereoClipKeepsItsSides) {
    std::vector<float> s;
    for (int i = 0; i < 100; ++i)
        s.insert(s.end(), {1.0f, -0.5f});
    Mixer mixer;
    mixer.Start(AudioClip::FromSamples(s, 2, AudioClip::kMixerRate), Gains(0.5f, 1.0f));
    auto out = Render(mixer, 100);
    // Indices 10 and 11 are the left and right samples of frame 5. Each side is scaled by its own
    // gain and takes nothing from the other.
    EXPECT_FLOAT_EQ(out[10], 0.5f * kFullScale);
    EXPECT_FLOAT_EQ(out[11], -0.5f);
    EXPECT_EQ(SoundingFrames(out), 100);
}

struct PitchCase {
    const char* name;
    float pitch;
    int64_t frames; // how long a 1000-frame clip sounds
};

void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.name; }

class MixerPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(MixerPitch, ChangesHowLongAClipLasts) {
    Mixer mixer;
    auto id = mixer.Start(Constant(1000, 1.0f), WithPitch(GetParam().pitch));
    // The slowest case, pitch 0.5, sounds for 1000 / 0.5 = 2000 frames, so 5000 give every case
    // time to end.
    auto out = Render(mixer, 5000);
    EXPECT_EQ(SoundingFrames(out), GetParam().frames);
    EXPECT_EQ(FirstSound(out), 0);
    EXPECT_EQ(mixer.State(id), VoiceState::None);
}

INSTANTIATE_TEST_SUITE_P(Table, MixerPitch,
                         ::testing::Values(PitchCase{"Normal", 1.0f, 1000}, PitchCase{"Double", 2.0f, 500},
                                           PitchCase{"Quadruple", 4.0f, 250}, PitchCase{"Half", 0.5f, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mixer, PitchResamplesTheWaveform) {
    // A ramp played at double speed skips every other sample.
    auto clip = Ramp(1000);
    Mixer mixer;
    mixer.Start(clip, WithPitch(2.0f));
    auto out = Render(mixer, 500);
    for (int i = 0; i < 500; ++i)
        ASSERT_FLOAT_EQ(out[2 * i], clip->Sample(2 * i));
}

TEST(Mixer, PitchZeroHoldsThePositionInSilence) {
    auto clip = Ramp(1000);
    Mixer mixer;
    auto id = mixer.Start(clip, WithPitch(1.0f));
    Render(mixer, 100);
    mixer.Set(id, WithPitch(0.0f));
    auto silent = Render(mixer, 1000);
    EXPECT_EQ(SoundingFrames(silent), 0);
    EXPECT_EQ(mixer.State(id), VoiceState::Playing);
    // Position is in seconds and counts the 100 samples played before the change, none of the 1000
    // silent ones.
    EXPECT_DOUBLE_EQ(mixer.Position(id), 100.0 / Mixer::kRate);
    mixer.Set(id, WithPitch(1.0f));
    auto resumed = Render(mixer, 10);
    EXPECT_FLOAT_EQ(resumed[0], clip->Sample(100));
}

TEST(Mixer, NegativeOrNanPitchIsSilentNotBroken) {
    // NaN compares false with every number, so a plain check for a pitch below zero would let it
    // through.
    for (float pitch : {-1.0f, std::nanf("")}) {
        Mixer mixer;
        auto id = mixer.Start(Constant(100, 1.0f), WithPitch(pitch));
        auto out = Render(mixer, 512);
        EXPECT_EQ(SoundingFrames(out), 0) << pitch;
        EXPECT_DOUBLE_EQ(mixer.Position(id), 0.0) << pitch;
    }
}

TEST(Mixer, LoopingWrapsSeamlesslyAndNeverEnds) {
    auto clip = Ramp(100);
    Mixer mixer;
    auto id = mixer.Start(clip, WithPitch(1.0f, true));
    auto out = Render(mixer, 1050);
    for (int i = 0; i < 1050; ++i)
        ASSERT_FLOAT_EQ(out[2 * i], clip->Sample(i % 100));
    EXPECT_EQ(mixer.State(id), VoiceState::Playing);
    // 1050 frames are ten passes of 100 and 50 more; the position counts within the current pass
    // only.
    EXPECT_NEAR(mixer.Position(id), 50.0 / Mixer::kRate, 1e-9);

    // Switching looping off lets it play out to the end of the current pass.
    mixer.Set(id, WithPitch(1.0f, false));
    // Samples 50 to 99 of this pass are left, so 50 of the 200 frames sound and then the voice
    // ends.
    auto rest = Render(mixer, 200);
    EXPECT_EQ(SoundingFrames(rest), 50);
    EXPECT_EQ(mixer.State(id), VoiceState::None);
}

TEST(Mixer, MuteKeepsThePlayPositionMoving) {
    auto clip = Ramp(1000);
    Mixer mixer;
    auto id = mixer.Start(clip, Gains(0, 0));
    auto muted = Render(mixer, 300);
    EXPECT_EQ(SoundingFrames(muted), 0);
    EXPECT_DOUBLE_EQ(mixer.Position(id), 300.0 / Mixer::kRate);
    mixer.Set(id, Gains(1, 1));
    // The gain glides up from 0 here, so only the last frame is compared, once it has settled. 300
    // muted samples plus index 599 make clip sample 899.
    auto audible = Render(mixer, 600);
    // Back in from where the clip has got to, not from its start.
    EXPECT_FLOAT_EQ(audible[2 * 599], clip->Sample(899));
}

TEST(Mixer, GainChangesGlideInsteadOfJumping) {
    Mixer mixer;
    auto id = mixer.Start(Constant(48000, 1.0f, 1), Gains(0, 0));
    Render(mixer, 100);
    mixer.Set(id, Gains(1, 1));
    auto out = Render(mixer, 1000);
    // The clip is constant, so any step between neighbouring frames comes from the gain. Rising
    // from 0 to 1 over kGlideFrames frames allows steps of 1 / kGlideFrames at most, plus
    // rounding.
    float largest = 0.0f;
    for (int i = 1; i < 1000; ++i)
        largest = std::max(largest, std::abs(out[2 * i] - out[2 * (i - 1)]));
    EXPECT_LE(largest, 1.0f / Mixer::kGlideFrames + 1e-6f);
    EXPECT_FLOAT_EQ(out[2 * (Mixer::kGlideFrames + 10)], kFullScale);
}

class MixerSchedule : public ::testing::TestWithParam<int64_t> {};

TEST_P(MixerSchedule, FirstSampleLandsOnTheScheduledFrame) {
    const int64_t start = GetParam();
    Mixer mixer;
    auto id = mixer.Start(Constant(1000, 1.0f), Gains(1, 1), start);
    // Even a start at 0 stays scheduled until frames are rendered.
    EXPECT_EQ(mixer.State(id), VoiceState::Scheduled);
    auto out = Render(mixer, 8192, 512);
    EXPECT_EQ(FirstSound(out), start);
    EXPECT_EQ(SoundingFrames(out), 1000);
}

// 511, 512 and 513 lie around the 512 passed to Render, where a start placed in the wrong block
// would show. The latest start, 5000, still leaves room for all 1000 clip frames within 8192.
INSTANTIATE_TEST_SUITE_P(Table, MixerSchedule, ::testing::Values(0, 1, 511, 512, 513, 2047, 5000));

TEST(Mixer, ScheduleInThePastStartsAtOnce) {
    Mixer mixer;
    Render(mixer, 1024);
    mixer.Start(Constant(100, 1.0f), Gains(1, 1), 10);
    // The clock already stands at 1024, so sample 10 has gone by and the voice sounds from the
    // next frame mixed.
    auto out = Render(mixer, 512);
    EXPECT_EQ(FirstSound(out), 0);
}

TEST(Mixer, PendingStartCanBeMoved) {
    Mixer mixer;
    auto id = mixer.Start(Constant(100, 1.0f), Gains(1, 1), 3000);
    // The clip now runs from 700 to 800, so it is long over when the start is moved again below,
    // and must stay over.
    mixer.SetStartSample(id, 700);
    auto out = Render(mixer, 4096);
    EXPECT_EQ(FirstSound(out), 700);
    // Once begun, a new start time changes nothing.
    mixer.SetStartSample(id, 10);
    EXPECT_EQ(mixer.State(id), VoiceState::None);
}

TEST(Mixer, ClockCountsMixedFramesAndStandsStillWhileSuspended) {
    auto clip = Ramp(48000);
    Mixer mixer;
    auto id = mixer.Start(clip, Gains(1, 1));
    Render(mixer, 4800);
    EXPECT_EQ(mixer.SamplesMixed(), 4800);
    EXPECT_DOUBLE_EQ(mixer.DspTime(), 0.1);

    mixer.SetSuspended(true);
    // Rendering while suspended still yields frames, but silent ones that move neither clock nor
    // voice. That is why the count ends at 4810 and not at 14410.
    auto out = Render(mixer, 9600);
    EXPECT_EQ(SoundingFrames(out), 0);
    EXPECT_DOUBLE_EQ(mixer.DspTime(), 0.1);
    EXPECT_DOUBLE_EQ(mixer.Position(id), 0.1);

    mixer.SetSuspended(false);
    auto resumed = Render(mixer, 10);
    EXPECT_FLOAT_EQ(resumed[0], clip->Sample(4800));
    EXPECT_EQ(mixer.SamplesMixed(), 4810);
}

TEST(Mixer, PausedVoiceHoldsItsPlace) {
    auto clip = Ramp(1000);
    Mixer mixer;
    auto id = mixer.Start(clip, Gains(1, 1));
    Render(mixer, 200);
    VoiceParams paused = Gains(1, 1);
    paused.paused = true;
    mixer.Set(id, paused);
    EXPECT_EQ(mixer.State(id), VoiceState::Paused);
    EXPECT_EQ(SoundingFrames(Render(mixer, 500)), 0);
    // Set() replaces all the parameters, so passing a set without the paused flag is what resumes
    // the voice.
    mixer.Set(id, Gains(1, 1));
    EXPECT_FLOAT_EQ(Render(mixer, 1)[0], clip->Sample(200));
}

TEST(Mixer, StartOffsetAndSeek) {
    auto clip = Ramp(1000);
    Mixer mixer;
    // The offset is in seconds, here 500 samples, and with a start of -1 the voice sounds from the
    // first frame rendered.
    auto id = mixer.Start(clip, Gains(1, 1), -1, 500.0 / Mixer::kRate);
    EXPECT_FLOAT_EQ(Render(mixer, 1)[0], clip->Sample(500));
    mixer.Seek(id, 100.0 / Mixer::kRate);
    EXPECT_FLOAT_EQ(Render(mixer, 1)[0], clip->Sample(100));
    // A seek far past the end is accepted; the voice then ends as soon as a frame is rendered.
    mixer.Seek(id, 1e9);
    Render(mixer, 1);
    EXPECT_EQ(mixer.State(id), VoiceState::None);
}

TEST(Mixer, FinishedVoicesAreFreedOnlyWhenCollected) {
    auto clip = Constant(100, 1.0f);
    Mixer mixer;
    auto a = mixer.Start(clip, Gains(1, 1));
    auto b = mixer.Start(clip, Gains(1, 1), 100000);
    // The first voice ends within these 512 frames while the second still waits. An ended voice
    // reads as None at once but keeps its slot until Collect(), whereas Stop() frees a waiting one
    // directly.
    Render(mixer, 512);
    EXPECT_EQ(mixer.State(a), VoiceState::None);
    EXPECT_EQ(mixer.VoiceCount(), 2u);
    mixer.Collect();
    EXPECT_EQ(mixer.VoiceCount(), 1u);
    mixer.Stop(b);
    EXPECT_EQ(mixer.VoiceCount(), 0u);
    EXPECT_EQ(clip.use_count(), 1);
}

TEST(Mixer, NoClipNoVoice) {
    Mixer mixer;
    // 0 is the id for no voice, returned for a null or empty clip, and its state may still be
    // asked for.
    EXPECT_EQ(mixer.Start(nullptr, Gains(1, 1)), 0u);
    EXPECT_EQ(mixer.Start(AudioClip::FromSamples({}, 1, AudioClip::kMixerRate), Gains(1, 1)), 0u);
    EXPECT_EQ(mixer.State(0), VoiceState::None);
}

TEST(Mixer, AtTheVoiceLimitTheOldestOneShotMakesRoom) {
    Mixer mixer;
    auto clip = Constant(100, 0.001f);
    auto music = mixer.Start(clip, WithPitch(1.0f, true));
    std::vector<Mixer::VoiceId> shots;
    for (size_t i = 1; i < Mixer::kMaxVoices; ++i)
        shots.push_back(mixer.Start(clip, Gains(1, 1)));
    EXPECT_EQ(mixer.VoiceCount(), Mixer::kMaxVoices);
    // The first shot gives up its slot, while the loop is passed over although it is older.
    // Nothing has been rendered, so voices that remain still read as scheduled.
    auto extra = mixer.Start(clip, Gains(1, 1));
    EXPECT_NE(extra, 0u);
    EXPECT_EQ(mixer.VoiceCount(), Mixer::kMaxVoices);
    EXPECT_EQ(mixer.State(music), VoiceState::Scheduled); // the loop is kept
    EXPECT_EQ(mixer.State(shots.front()), VoiceState::None);
    EXPECT_EQ(mixer.State(shots[1]), VoiceState::Scheduled);

    // When loops hold every slot there is nothing to push out, so Start() refuses and returns 0.
    Mixer loops;
    for (size_t i = 0; i < Mixer::kMaxVoices; ++i)
        loops.Start(clip, WithPitch(1.0f, true));
    EXPECT_EQ(loops.Start(clip, Gains(1, 1)), 0u);
}

TEST(Mixer, AClipAtAnotherRateLoopsWithoutAClick) {
    // 50 whole cycles of 441 Hz at 22.05 kHz: the wrap must be as smooth as the rest of the wave,
    // which needs the samples beyond the end taken from the start.
    const int rate = 22050, frames = 2500;
    std::vector<float> s(frames);
    for (int i = 0; i < frames; ++i)
        s[static_cast<size_t>(i)] =
            0.8f * static_cast<float>(std::sin(2 * std::numbers::pi * 441.0 * i / rate));
    Mixer mixer;
    mixer.Start(AudioClip::FromSamples(s, 1, rate), WithPitch(1.0f, true));
    // 2500 frames at 22050 Hz become about 5442 at the output rate, so three passes take in two
    // wraps.
    auto out = Render(mixer, Mixer::kRate * frames / rate * 3);
    // The steepest step of the sine at the output rate, with room for rounding.
    const float steepest = 0.8f * static_cast<float>(2 * std::numbers::pi * 441.0 / Mixer::kRate) * 1.05f;
    // The limit is 0.8 * 2 * pi * 441 / 48000 * 1.05, about 0.0485. Left samples are compared,
    // each with the one a frame earlier.
    for (size_t i = 2; i < out.size(); i += 2)
        ASSERT_LE(std::abs(out[i] - out[i - 2]), steepest) << "frame " << i / 2;
}
