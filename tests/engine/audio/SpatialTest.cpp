/*
 * Checks how distance, direction, blend and pan turn into left and right levels. Two tables drive
 * the parameterised tests: one feeds DistanceAttenuation directly, the other places a source
 * around a listener and compares only which side is louder. The plain tests then call SpatialGains
 * for exact levels, changing one SpatialSettings object between calls, and finish with NaN,
 * infinite and out-of-range input that must still give levels from 0 to 1.
 */
#include "engine/audio/Spatial.h"

#include <cctype>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace engine;

// One row of the rolloff table. The name doubles as the test's suffix, so it must be unique and
// made of letters and digits.
struct AttenuationCase {
    const char* name;
    AudioRolloffMode mode;
    float min, max, distance, expected;
};

// ctest lists the printed parameter beside each case: the name, not the bytes.
void PrintTo(const AttenuationCase& c, std::ostream* os) { *os << c.name; }

class Attenuation : public ::testing::TestWithParam<AttenuationCase> {};

TEST_P(Attenuation, FollowsTheRolloff) {
    const auto& c = GetParam();
    // The tolerance absorbs float rounding in quotients such as 3/30; the message adds the
    // distances, which the case name does not give in numbers.
    EXPECT_NEAR(DistanceAttenuation(c.distance, c.min, c.max, c.mode), c.expected, 1e-6f)
        << "distance " << c.distance << " between " << c.min << " and " << c.max;
}

constexpr auto Log = AudioRolloffMode::Logarithmic;
constexpr auto Lin = AudioRolloffMode::Linear;

// Worked rows: LogTenTimesMin is 3/30 = 0.1, LogAtMax is 1/500 = 0.002, and LinHalfway is (11 - 6)
// / (11 - 1) = 0.5. When the maximum lies below the minimum, the linear rows step from 1 to 0 and
// the logarithmic row stays at 1.
INSTANTIATE_TEST_SUITE_P(Table, Attenuation,
                         ::testing::Values(
                             // Logarithmic: full inside the minimum, min/d beyond, held at the maximum.
                             AttenuationCase{"LogInsideMin", Log, 1, 500, 0.5f, 1.0f},
                             AttenuationCase{"LogAtMin", Log, 1, 500, 1, 1.0f},
                             AttenuationCase{"LogTwiceMin", Log, 1, 500, 2, 0.5f},
                             AttenuationCase{"LogTenTimesMin", Log, 3, 500, 30, 0.1f},
                             AttenuationCase{"LogAtMax", Log, 1, 500, 500, 0.002f},
                             AttenuationCase{"LogBeyondMax", Log, 1, 500, 5000, 0.002f},
                             // Linear: full at the minimum, silent at and beyond the maximum.
                             AttenuationCase{"LinAtMin", Lin, 1, 11, 1, 1.0f},
                             AttenuationCase{"LinHalfway", Lin, 1, 11, 6, 0.5f},
                             AttenuationCase{"LinAtMax", Lin, 1, 11, 11, 0.0f},
                             AttenuationCase{"LinBeyondMax", Lin, 1, 11, 50, 0.0f},
                             // Degenerate distances give a level, never a division by zero.
                             AttenuationCase{"LogZeroMinAtZero", Log, 0, 500, 0, 1.0f},
                             AttenuationCase{"LogZeroMinFurther", Log, 0, 500, 5, 0.0f},
                             AttenuationCase{"LinMaxBelowMinNear", Lin, 5, 2, 3, 1.0f},
                             AttenuationCase{"LinMaxBelowMinFar", Lin, 5, 2, 6, 0.0f},
                             AttenuationCase{"LinMinEqualsMax", Lin, 4, 4, 4.5f, 0.0f},
                             AttenuationCase{"LogMaxBelowMin", Log, 2, 1, 10, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// One row of the panning table. Positions can be read as offsets from the listener, because the
// test keeps it at the origin.
struct PanCase {
    const char* name;
    Vector3 source;
    Vector3 listenerRight;
    int louder; // -1 left, 0 balanced, 1 right
};

void PrintTo(const PanCase& c, std::ostream* os) { *os << c.name; }

class Panning : public ::testing::TestWithParam<PanCase> {};

TEST_P(Panning, FollowsTheListenersRightAxis) {
    const auto& c = GetParam();
    ListenerPose pose{Vector3::Zero(), c.listenerRight};
    SpatialSettings s;
    // Fully positioned, so the balance comes from the source's place and not from the flat part of
    // the mix.
    s.spatialBlend = 1.0f;
    StereoGains g = SpatialGains(1.0f, c.source, pose, s);
    // Reduces the two gains to a sign. Differences within 1e-6 count as balanced, so rounding
    // cannot make a source straight ahead lean to one side.
    const int louder = g.right > g.left + 1e-6f ? 1 : (g.left > g.right + 1e-6f ? -1 : 0);
    EXPECT_EQ(louder, c.louder) << c.name;
}

// The sign follows the source's offset along the right axis. For the unnormalised row, (-2, 0, 1)
// dot (4, 0, 0) is -8, so the left is louder although the axis has length 4. Ahead, behind and
// above all give 0 and stay balanced.
INSTANTIATE_TEST_SUITE_P(
    Table, Panning,
    ::testing::Values(PanCase{"right", {5, 0, 0}, {1, 0, 0}, 1}, PanCase{"left", {-5, 0, 0}, {1, 0, 0}, -1},
                      PanCase{"ahead", {0, 0, 5}, {1, 0, 0}, 0}, PanCase{"behind", {0, 0, -5}, {1, 0, 0}, 0},
                      PanCase{"above", {0, 5, 0}, {1, 0, 0}, 0},
                      PanCase{"turned round", {5, 0, 0}, {-1, 0, 0}, -1},
                      PanCase{"front right", {3, 0, 3}, {1, 0, 0}, 1},
                      PanCase{"unnormalised axis", {-2, 0, 1}, {4, 0, 0}, -1},
                      PanCase{"on the listener", {0, 0, 0}, {1, 0, 0}, 0}),
    [](const auto& info) {
        // "turned round" -> "TurnedRound": test names take letters and digits only.
        std::string out;
        bool upper = true;
        for (const char* p = info.param.name; *p; ++p) {
            if (*p == ' ') {
                upper = true;
            } else {
                // toupper needs a value in unsigned char range; a plain char may be negative,
                // which is undefined behaviour.
                out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
                upper = false;
            }
        }
        return out;
    });

TEST(SpatialGains, HardSideSilencesTheOtherAndCentreKeepsFullLevel) {
    SpatialSettings s;
    s.spatialBlend = 1.0f;
    // Half a unit away still plays at full level under the default distances, so these numbers
    // show panning alone.
    StereoGains right = SpatialGains(1.0f, {0.5f, 0, 0}, {}, s);
    EXPECT_FLOAT_EQ(right.left, 0.0f);
    EXPECT_FLOAT_EQ(right.right, 1.0f);
    // A centred source gets the whole volume on both sides, 0.8 and 0.8, with no equal-power
    // reduction.
    StereoGains ahead = SpatialGains(0.8f, {0, 0, 0.5f}, {}, s);
    EXPECT_FLOAT_EQ(ahead.left, 0.8f);
    EXPECT_FLOAT_EQ(ahead.right, 0.8f);
}

TEST(SpatialGains, BlendMixesFlatAndPositioned) {
    SpatialSettings s;
    // The rolloff mode stays at its default, and the expected 0.1 is the logarithmic 1/10; a
    // linear fall from 1 to 100 would give about 0.91.
    s.minDistance = 1;
    s.maxDistance = 100;
    const Vector3 far{0, 0, 10}; // positioned level 0.1
    s.spatialBlend = 0.0f;
    EXPECT_FLOAT_EQ(SpatialGains(1.0f, far, {}, s).left, 1.0f);
    s.spatialBlend = 0.5f;
    // Halfway between flat and positioned: 0.5 * 1 + 0.5 * 0.1 = 0.55.
    EXPECT_FLOAT_EQ(SpatialGains(1.0f, far, {}, s).left, 0.55f);
    s.spatialBlend = 1.0f;
    EXPECT_FLOAT_EQ(SpatialGains(1.0f, far, {}, s).left, 0.1f);
}

TEST(SpatialGains, StereoPanSteersTheFlatPart) {
    SpatialSettings s;
    s.panStereo = 1.0f;
    StereoGains g = SpatialGains(1.0f, {}, {}, s);
    EXPECT_FLOAT_EQ(g.left, 0.0f);
    EXPECT_FLOAT_EQ(g.right, 1.0f);
    // Pan only lowers the far side: at -0.5 the left stays at 1 and the right drops to 1 - 0.5.
    s.panStereo = -0.5f;
    g = SpatialGains(1.0f, {}, {}, s);
    EXPECT_FLOAT_EQ(g.left, 1.0f);
    EXPECT_FLOAT_EQ(g.right, 0.5f);
}

TEST(SpatialGains, BadNumbersGiveFiniteLevels) {
    const float nan = std::nanf(""), inf = INFINITY;
    SpatialSettings s{nan, nan, inf, nan, AudioRolloffMode::Linear};
    for (Vector3 p : {Vector3{nan, 0, 0}, Vector3{inf, 0, 0}, Vector3{1, 2, 3}}) {
        // The volumes cover NaN, below range, above range and one ordinary value, each crossed
        // with every position and blend, so a bad number is also tried beside good ones.
        for (float volume : {nan, -1.0f, 2.0f, 0.5f}) {
            for (float blend : {nan, 1.0f, 0.0f}) {
                s.spatialBlend = blend;
                StereoGains g = SpatialGains(volume, p, {}, s);
                EXPECT_TRUE(std::isfinite(g.left) && g.left >= 0.0f && g.left <= 1.0f);
                EXPECT_TRUE(std::isfinite(g.right) && g.right >= 0.0f && g.right <= 1.0f);
            }
        }
    }
}
