/*
 * Tests the engine clock: scaled and real time, fixed physics steps, the cap on long frames and
 * the smoothed delta. Time is read through static calls, so each test builds an Engine first and
 * then drives it with chosen frame lengths.
 */
#include "engine/core/Time.h"

#include "Probe.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class FixedCounter : public Behaviour {
    CONVOY_COMPONENT(FixedCounter, Behaviour)
public:
    int steps = 0;
    float stepDelta = 0;
    void FixedUpdate() override {
        ++steps;
        // Read inside the hook, where DeltaTime must give the fixed step, not the length of the
        // 0.1 s frame.
        stepDelta = Time::DeltaTime();
    }
};

TEST(Time, ScaledAndRealClocks) {
    Engine engine;
    engine.RunFrames(10, 0.1);
    EXPECT_NEAR(Time::Now(), 1.0, 1e-5);
    EXPECT_NEAR(Time::UnscaledTime(), 1.0, 1e-5);
    EXPECT_EQ(Time::FrameCount(), 10u);
    Time::SetTimeScale(0.5f);
    engine.Tick(0.1);
    EXPECT_NEAR(Time::DeltaTime(), 0.05, 1e-6);
    EXPECT_NEAR(Time::UnscaledDeltaTime(), 0.1, 1e-6);
    Time::SetTimeScale(0);
    engine.RunFrames(5, 0.1);
    // One second, plus one 0.1 s frame at half speed, plus nothing while paused. Real time also
    // counts the five paused frames: 1.0 + 0.1 + 0.5 = 1.6.
    EXPECT_NEAR(Time::Now(), 1.05, 1e-5);
    EXPECT_NEAR(Time::UnscaledTime(), 1.6, 1e-5);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
}

TEST(Time, FixedStepsFollowScaledTimeAndReportTheirLength) {
    Engine engine;
    auto* c = GameObject::Create("c")->AddComponent<FixedCounter>();
    engine.RunFrames(10, 0.1); // 1 s of 0.02 s steps
    EXPECT_EQ(c->steps, 50);
    EXPECT_FLOAT_EQ(c->stepDelta, 0.02f);
    Time::SetTimeScale(0);
    engine.RunFrames(10, 0.1);
    EXPECT_EQ(c->steps, 50) << "physics is paused with the clock";
}

TEST(Time, LongFramesAreCappedSoPhysicsDoesNotSpiral) {
    Engine engine;
    auto* c = GameObject::Create("c")->AddComponent<FixedCounter>();
    engine.Tick(5.0);
    EXPECT_LE(Time::DeltaTime(), Time::MaximumDeltaTime());
    // Uncapped, 5 s would need 250 steps of 0.02 s; 17 steps cover 0.34 s.
    EXPECT_LE(c->steps, 17);
}

TEST(Time, SmoothedDeltaFollowsTheFrameDelta) {
    Engine engine;
    engine.RunFrames(50, 0.02);
    EXPECT_NEAR(Time::SmoothDeltaTime(), 0.02, 1e-4);
    engine.RunFrames(50, 0.04);
    EXPECT_NEAR(Time::SmoothDeltaTime(), 0.04, 1e-4);
}

TEST(Time, ZeroOrNegativeFixedStepIsKeptPositive) {
    Engine engine;
    Time::SetFixedDeltaTime(0);
    EXPECT_GT(Time::FixedDeltaTime(), 0);
    // A step of zero would never use up the frame's time.
    engine.Tick(0.1); // must not hang
}

} // namespace
