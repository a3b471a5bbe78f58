/*
 * Checks that WAV and Ogg Vorbis data decode to the right samples, that bad data gives a reason
 * instead of a clip, and that the shipped sounds are in order. Input is built in memory, read from
 * test data or taken from the content folder, then passed to AudioClip, either as bytes or by
 * path. Where playback matters, the clip goes through a Mixer and the rendered output is measured
 * by length, zero crossings and peak. The asset tests go through the content loader, which adds
 * caching and the place of an error to plain decoding.
 */
#include "engine/audio/AudioClip.h"

#include "Sounds.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/Fields.h"
#include "support/TestSupport.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>

using namespace engine;
using namespace audiotest;

namespace {

// A file that cannot be opened gives an empty vector and no error, so callers notice it through
// the size.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // An ofstream does not create missing folders, and the write would fail without a word.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A failed decode is recorded here but null is still returned, so callers stop with their own
// ASSERT before using the clip.
std::shared_ptr<AudioClip> DecodeOk(const std::vector<uint8_t>& bytes) {
    std::string error;
    auto clip = AudioClip::Decode(bytes, "test", error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

float Peak(const AudioClip& clip) {
    float p = 0.0f;
    for (float s : Samples(clip))
        p = std::max(p, std::abs(s));
    return p;
}

} // namespace

// format is the WAV format tag, 1 for integer PCM and 3 for float. tolerance is in sample units,
// where full scale is 1.
struct WavCase {
    const char* name;
    int bits, format;
    float tolerance;
};

// ctest lists the printed parameter beside each case: the name, not the bytes.
void PrintTo(const WavCase& c, std::ostream* os) { *os << c.name; }

class WavEncodings : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavEncodings, DecodeToTheSameSamples) {
    const auto& c = GetParam();
    std::vector<float> stereo;
    // The left channel is a sine and the right a constant, so swapped or mixed channels would show
    // up. 480 frames at the mixer rate are expected to last 0.01 s.
    for (int i = 0; i < 480; ++i)
        stereo.insert(stereo.end(), {std::sin(i * 0.1f) * 0.9f, -0.25f});
    auto clip = DecodeOk(Wav(stereo, 2, AudioClip::kMixerRate, c.bits, c.format));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frames(), 480);
    EXPECT_EQ(clip->frequency(), AudioClip::kMixerRate);
    EXPECT_FLOAT_EQ(clip->length(), 0.01f);
    for (size_t i = 0; i < stereo.size(); ++i)
        ASSERT_NEAR(Samples(*clip)[i], stereo[i], c.tolerance) << c.name;
}

// The tolerance follows the size of a step in the encoding: two steps of 1/128 for 8 bits and two
// of 1/32768 for 16. The wider encodings must agree to within one 16-bit step.
INSTANTIATE_TEST_SUITE_P(Table, WavEncodings,
                         ::testing::Values(WavCase{"pcm8", 8, 1, 2.0f / 128},
                                           WavCase{"pcm16", 16, 1, 2.0f / 32768},
                                           WavCase{"pcm24", 24, 1, 1.0f / 32768},
                                           WavCase{"float32", 32, 3, 1.0f / 32768}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioClip, OtherRatesKeepTheirRateAndPlayAtTheirPitch) {
    const int rate = 22050;
    // Half a second at 22050 Hz is 11025 frames.
    std::vector<float> s(static_cast<size_t>(rate / 2));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * i / rate));
    auto clip = DecodeOk(Wav(s, 1, rate));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frequency(), rate);
    EXPECT_EQ(clip->frames(), rate / 2);
    EXPECT_NEAR(clip->length(), 0.5f, 1e-4f);

    // Mixed at the output rate: still 1 kHz for half a second, 1000 zero crossings, as loud.
    Mixer mixer;
    auto id = mixer.Start(clip, {});
    // The extra 64 frames let the voice run out, so that its state is None when it is checked.
    // They are silent and do not count as sounding.
    auto out = Render(mixer, Mixer::kRate / 2 + 64);
    EXPECT_EQ(mixer.State(id), VoiceState::None);
    EXPECT_NEAR(SoundingFrames(out), Mixer::kRate / 2, 3);
    // A sine crosses zero twice in a cycle, so 1000 Hz for 0.5 s gives 1000 crossings. Playing the
    // frames without conversion to the output rate would change both the pitch and the duration.
    EXPECT_NEAR(ZeroCrossings(out, 2, 0), 1000, 2);
    float peak = 0;
    for (float v : out)
        peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.5f, 0.01f);
}

TEST(AudioClip, ExtensibleWavIsReadByItsSubFormat) {
    auto bytes = Wav({0.5f, -0.5f, 0.25f}, 1, AudioClip::kMixerRate, 16, 1);
    // Rewrite the format chunk as WAVE_FORMAT_EXTENSIBLE with a PCM sub-format.
    std::vector<uint8_t> fmt(bytes.begin() + 20, bytes.begin() + 36);
    fmt[0] = 0xFE;
    fmt[1] = 0xFF;
    std::vector<uint8_t> ext = {22, 0, 16, 0, 3,    0, 0, 0,    1, 0,    0,    0,
                                0,  0, 16, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    fmt.insert(fmt.end(), ext.begin(), ext.end());
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + 12);
    // The chunk size grows to 40: the 16 original bytes and the 24 added above. A wrong size would
    // make the decoder look for the data chunk in the wrong place.
    out.insert(out.end(), {'f', 'm', 't', ' ', 40, 0, 0, 0});
    out.insert(out.end(), fmt.begin(), fmt.end());
    out.insert(out.end(), bytes.begin() + 36, bytes.end());
    auto clip = DecodeOk(out);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), 3);
    EXPECT_NEAR(clip->Sample(1), -0.5f, 1e-4f);
}

TEST(AudioClip, OggVorbisMonoAndStereo) {
    std::string error;
    auto mono = AudioClip::LoadFile(DataPath("tone_mono.ogg"), error);
    ASSERT_TRUE(mono) << error;
    EXPECT_EQ(mono->channels(), 1);
    EXPECT_NEAR(mono->length(), 0.25f, 0.005f);
    EXPECT_NEAR(Peak(*mono), 0.5f, 0.1f);
    // The 440 Hz tone should give 2 * 440 * 0.25 = 220 crossings. Vorbis is lossy, so counts,
    // lengths and peaks are compared with some room.
    EXPECT_NEAR(ZeroCrossings(Samples(*mono), 1, 0), 2 * 440 * 0.25, 6);

    auto stereo = AudioClip::LoadFile(DataPath("tone_stereo.ogg"), error);
    ASSERT_TRUE(stereo) << error;
    EXPECT_EQ(stereo->channels(), 2);
    EXPECT_NEAR(stereo->length(), 0.2f, 0.005f);
    EXPECT_NEAR(ZeroCrossings(Samples(*stereo), 2, 0), 2 * 440 * 0.2, 6);
    // The right channel holds 880 Hz, an octave above the left, so channels in the wrong order
    // would fail: 352 crossings here against 176 there.
    EXPECT_NEAR(ZeroCrossings(Samples(*stereo), 2, 1), 2 * 880 * 0.2, 8);
}

struct BadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
};

// Overwrites bytes in place and keeps the length, so at plus the size of with has to fit inside b.
std::vector<uint8_t> Patched(std::vector<uint8_t> b, size_t at, std::vector<uint8_t> with) {
    std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
}

std::vector<BadCase> BadFiles() {
    // The patches below rely on the fixed header layout of this file: the format tag is at byte
    // 20, channels at 22, the sample rate at 24, block alignment at 32 and the data size at 40,
    // with samples from 44 on.
    const auto good = Wav({0.1f, 0.2f, 0.3f, 0.4f}, 1, 44100);
    auto ogg = ReadBytes(DataPath("tone_mono.ogg"));
    std::vector<uint8_t> riffOnly = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    // Cut at 36, the file ends where the data chunk would begin. Cut at 28, it ends halfway
    // through the 16 bytes of format data.
    std::vector<uint8_t> noData(good.begin(), good.begin() + 36);
    std::vector<uint8_t> cutFormat(good.begin(), good.begin() + 28);
    return {
        {"empty", {}, "empty"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "neither a WAV nor an Ogg Vorbis"},
        {"riff_not_wave", Patched(good, 8, {'A', 'V', 'I', ' '}), "not a RIFF/WAVE"},
        {"no_chunks", riffOnly, "no format chunk"},
        {"cut_format", cutFormat, "format chunk is truncated"},
        {"no_data", noData, "no data chunk"},
        {"adpcm", Patched(good, 20, {2, 0}), "unsupported WAV encoding"},
        {"six_channels", Patched(good, 22, {6, 0}), "6 channels"},
        {"zero_rate", Patched(good, 24, {0, 0, 0, 0}), "sample rate"},
        {"bad_alignment", Patched(good, 32, {3, 0}), "block alignment"},
        {"no_samples", Patched(std::vector<uint8_t>(good.begin(), good.begin() + 44), 40, {0, 0, 0, 0}),
         "no samples"},
        {"ogg_garbage", {'O', 'g', 'g', 'S', 1, 2, 3, 4, 5, 6, 7, 8}, "Ogg Vorbis"},
        {"ogg_truncated", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 120), "Ogg Vorbis"},
    };
}

TEST(AudioClip, BadDataIsAnErrorWithAReason) {
    for (const BadCase& c : BadFiles()) {
        std::string error;
        auto clip = AudioClip::Decode(c.bytes, c.name, error);
        EXPECT_FALSE(clip) << c.name;
        // The reason has to match too, so a file that is refused for some other mistake does not
        // pass.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(AudioClip, RandomDamageNeverCrashes) {
    // Flip bytes of valid files (headers included) and decode: an error or a clip, nothing worse.
    const std::vector<std::vector<uint8_t>> originals = {Wav(std::vector<float>(64, 0.5f), 2, 22050),
                                                         ReadBytes(DataPath("tone_mono.ogg"))};
    // A fixed seed makes the damage the same in each run, so the round number in a failure leads
    // back to the same bytes. The unsigned arithmetic wraps without undefined behaviour.
    uint32_t state = 12345;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (const auto& original : originals) {
        for (int round = 0; round < 150; ++round) {
            auto bytes = original;
            // Even rounds stay within the first 64 bytes, where the headers are, and odd rounds
            // can hit the whole file. Spread evenly, most of the damage to the long file would
            // land in its audio data.
            const size_t span = round % 2 ? bytes.size() : std::min<size_t>(bytes.size(), 64);
            for (int k = 0; k < 4; ++k)
                bytes[next() % span] = static_cast<uint8_t>(next() >> 24);
            // One round in five is also cut to a random length below the current one, which can be
            // 0.
            if (round % 5 == 0) bytes.resize(next() % bytes.size());
            std::string error;
            auto clip = AudioClip::Decode(bytes, "damaged", error);
            if (clip) {
                // Whatever decoded must play: whole frames at a rate the mixer can step through.
                ASSERT_EQ(clip->pcm().size(), static_cast<size_t>(clip->frames() * clip->channels()))
                    << round;
                Mixer mixer;
                mixer.Start(clip, {});
                // Resampling between full-scale samples may overshoot by a quarter, no more.
                for (float v : Render(mixer, 256))
                    ASSERT_TRUE(std::isfinite(v) && std::abs(v) <= 1.25f) << round;
            } else {
                // Without a clip the error text is the caller's sole information, so it may not be
                // empty.
                EXPECT_FALSE(error.empty()) << round << " size " << bytes.size();
            }
        }
    }
}

TEST(AudioClip, MissingFileNamesThePath) {
    std::string error;
    EXPECT_FALSE(AudioClip::LoadFile("/nonexistent/boom.wav", error));
    EXPECT_NE(error.find("/nonexistent/boom.wav"), std::string::npos) << error;
}

// Sets up a small content folder with one good and one broken sound and an engine that reads from
// it. The folder is declared before the engine and so is removed after the engine is destroyed.
// ctx takes the address of errors and therefore has to come after it.
class ClipAsset : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(dir / "sounds/beep.wav", Wav(std::vector<float>(100, 0.5f), 1, 22050));
        // Five bytes that start like a RIFF file but end before the WAVE tag.
        WriteBytes(dir / "sounds/bad.wav", {'R', 'I', 'F', 'F', 'x'});
        test::WriteFile(dir / "build.json", R"({"scenes": []})");
        auto library = std::make_unique<ContentLibrary>(dir.path());
        engine.SetSceneSource(std::move(library));
    }
    std::shared_ptr<AudioClip> Load(const std::string& path) {
        return AssetLoader<AudioClip>::Load(path, ctx);
    }

    test::TempDir dir;
    Engine engine;
    std::vector<std::string> errors;
    ReadContext ctx{"scenes/test.json", &errors};
};

TEST_F(ClipAsset, EachFileLoadsOnce) {
    auto a = Load("sounds/beep.wav");
    ASSERT_TRUE(a) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(a->path, "sounds/beep.wav");
    EXPECT_NEAR(a->length(), 100.0f / 22050, 1e-4f);
    // With the file gone, the second load can succeed only from memory, and it must return the
    // same clip object without reporting an error.
    std::filesystem::remove(dir / "sounds/beep.wav");
    EXPECT_EQ(Load("sounds/beep.wav"), a);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ClipAsset, ProblemsAreReportedWithTheirPlace) {
    struct Case {
        const char* path;
        const char* reason;
    };
    // A folder whose name looks like a sound file exists on disk, so a plain check for existence
    // would let it through.
    std::filesystem::create_directories(dir / "sounds/folder.wav");
    for (Case c : {Case{"sounds/bad.wav", "not a RIFF/WAVE"}, Case{"sounds/none.wav", "no such file"},
                   Case{"sounds/folder.wav", "a folder, not a file"},
                   Case{"../outside.wav", "stay inside the content folder"}}) {
        // The list is emptied for each path, so the count of one below also catches a problem that
        // is reported twice.
        errors.clear();
        EXPECT_FALSE(Load(c.path)) << c.path;
        ASSERT_EQ(errors.size(), 1u) << c.path;
        // The message names the file that refers to the sound as well as the reason, so the broken
        // reference can be found.
        EXPECT_NE(errors[0].find("scenes/test.json"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
}

TEST_F(ClipAsset, AudioSourceClipIsAuthoredAsAPath) {
    auto* source = GameObject::Create("speaker")->AddComponent<AudioSource>();
    const FieldInfo* field = TypeOf<AudioSource>().FindField("clip");
    ASSERT_TRUE(field);
    // Reading the field from a JSON string loads the clip, and writing it gives the same string
    // back. This works because the clip remembers the path it was loaded from.
    field->read(*source, Json("sounds/beep.wav"), ctx);
    ASSERT_TRUE(source->clip);
    EXPECT_EQ(source->clip->path, "sounds/beep.wav");
    EXPECT_EQ(field->write(*source), Json("sounds/beep.wav"));
}

TEST(ShippedSounds, AllDecodeAndTheLoopsAreSeamless) {
    const auto folder = test::SourceDir() / "content/sounds";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".wav") continue;
        ++count;
        std::string error;
        auto clip = AudioClip::LoadFile(entry.path(), error);
        ASSERT_TRUE(clip) << error;
        // These lower limits catch a sound that decodes without error but is practically empty or
        // silent.
        EXPECT_GT(clip->length(), 0.05f) << entry.path();
        EXPECT_GT(Peak(*clip), 0.3f) << entry.path();
        if (entry.path().stem().string().ends_with("_loop")) {
            // Wrapping from the last sample to the first must be no bigger a step than the sound
            // takes anywhere else, or the loop clicks.
            const auto s = Samples(*clip);
            float largest = 0.0f;
            for (size_t i = 1; i < s.size(); ++i)
                largest = std::max(largest, std::abs(s[i] - s[i - 1]));
            EXPECT_LE(std::abs(s.front() - s.back()), largest) << entry.path();
        }
    }
    // A folder with no WAV files would skip the loop and pass without having checked anything.
    EXPECT_GT(count, 0);
}

TEST(ShippedSounds, AreWhatTheGeneratorMakes) {
    // Stale or hand-edited sounds show up here; a rounding step of difference is allowed so that
    // another compiler's floating point does not fail the build.
    test::TempDir out;
    std::string log;
    const auto tool = test::BinaryDir() / "tools/sfxgen/sfxgen";
    // The generator takes its output folder as an argument, so it writes to the temporary folder
    // and leaves the shipped sounds alone.
    ASSERT_EQ(test::RunCommand(tool.string() + " " + out.path().string(), log), 0) << log;
    const auto shipped = test::SourceDir() / "content/sounds";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
        if (entry.path().extension() != ".wav") continue;
        const auto name = entry.path().filename();
        auto made = ReadBytes(entry.path().string());
        // A sound missing from the content folder reads as an empty vector, so the size comparison
        // that follows reports it.
        auto kept = ReadBytes((shipped / name).string());
        ASSERT_EQ(made.size(), kept.size()) << name << " is missing or stale; run sfxgen";
        // Samples start after the 44-byte header, two bytes each with the low byte first. The cast
        // to int16_t brings back the sign: bytes FF FF make 65535, which becomes -1.
        for (size_t i = 44; i + 1 < made.size(); i += 2) {
            int a = static_cast<int16_t>(made[i] | (made[i + 1] << 8));
            int b = static_cast<int16_t>(kept[i] | (kept[i + 1] << 8));
            ASSERT_LE(std::abs(a - b), 2) << name << " differs at byte " << i << "; run sfxgen";
        }
        ++compared;
    }
    // Guards against a generator that succeeds but writes few files or none, since the loop visits
    // just what it produced.
    EXPECT_GT(compared, 20);
    // The README is text with no rounding involved, so it has to match exactly.
    EXPECT_EQ(test::ReadFile(out / "README.md"), test::ReadFile(shipped / "README.md"));
}
