/*
 * Checks calls made by name, both delayed and immediate. Each test puts a Probe in the fixture's
 * engine, schedules or calls an operation, steps time through Frames, and reads the Probe's ping
 * count or the journal. Refused calls must return false, and a LogCapture shows what they
 * reported.
 */
#include "Probe.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

using namespace engine;
using test::MakeProbe;
using test::Probe;

namespace {

class DelayedCalls : public ::testing::Test {
protected:
    Engine engine;
    // Steps of 0.1 s let delays be read as frame counts: 0.3 s is due on the third frame.
    void Frames(int n) { engine.RunFrames(n, 0.1); }
};

TEST_F(DelayedCalls, RunOnceAfterTheirDelay) {
    Probe* p = MakeProbe("p");
    ASSERT_TRUE(p->Invoke("Ping", 0.3f));
    EXPECT_TRUE(p->IsInvoking("Ping"));
    Frames(2);
    EXPECT_EQ(p->pings, 0);
    Frames(1);
    EXPECT_EQ(p->pings, 1);
    Frames(5);
    EXPECT_EQ(p->pings, 1);
    EXPECT_FALSE(p->IsInvoking());
}

TEST_F(DelayedCalls, ZeroDelayRunsOnTheNextFrame) {
    Probe* p = MakeProbe("p");
    p->Invoke("Ping", 0.0f);
    EXPECT_EQ(p->pings, 0);
    Frames(1);
    EXPECT_EQ(p->pings, 1);
}

TEST_F(DelayedCalls, RepeatingRunsNowAndThenEveryRate) {
    Probe* p = MakeProbe("p");
    // With no first delay and a 0.3 s rate, pings land on frames 1, 4 and 7.
    p->InvokeRepeating("Ping", 0.0f, 0.3f);
    Frames(1);
    EXPECT_EQ(p->pings, 1);
    Frames(3);
    EXPECT_EQ(p->pings, 2);
    Frames(3);
    EXPECT_EQ(p->pings, 3);
    p->CancelInvoke("Ping");
    Frames(5);
    EXPECT_EQ(p->pings, 3);
}

TEST_F(DelayedCalls, FrozenWhilePaused) {
    Probe* p = MakeProbe("p");
    p->Invoke("Ping", 0.2f);
    // Frames keep running but scaled time stands still, so the full 0.2 s is still owed after ten
    // of them.
    Time::SetTimeScale(0);
    Frames(10);
    EXPECT_EQ(p->pings, 0);
    Time::SetTimeScale(1);
    Frames(2);
    EXPECT_EQ(p->pings, 1);
}

TEST_F(DelayedCalls, SurviveDeactivationAndDieWithTheObject) {
    Probe* p = MakeProbe("p");
    p->Invoke("Ping", 0.1f);
    // Deactivation does not cancel a pending call; destroying the object, as with q below, does.
    p->gameObject().SetActive(false);
    Frames(2);
    EXPECT_EQ(p->pings, 1);

    Probe* q = MakeProbe("q");
    q->Invoke("Ping", 0.2f);
    Destroy(&q->gameObject());
    Frames(4); // must not touch the freed component
    EXPECT_EQ(engine.FindObjectOfType<Probe>(true), p);
}

TEST_F(DelayedCalls, UnknownOrArgumentTakingNamesAreErrors) {
    Probe* p = MakeProbe("p");
    LogCapture log;
    EXPECT_FALSE(p->Invoke("NoSuchThing", 0.1f));
    // PingWith exists but needs an argument, which Invoke cannot supply, so it is refused like an
    // unknown name.
    EXPECT_FALSE(p->Invoke("PingWith", 0.1f));
    EXPECT_TRUE(log.Contains("has no operation 'NoSuchThing'"));
    EXPECT_EQ(log.ErrorCount(), 2);
    Frames(3);
}

TEST_F(DelayedCalls, OperationsByNameCheckTheirArgument) {
    Probe* p = MakeProbe("p");
    test::Journal().clear();
    EXPECT_TRUE(p->CallOperation("PingWith", 4));
    EXPECT_TRUE(p->CallOperation("PingWith", 2.0f)); // numbers convert
    LogCapture log;
    EXPECT_FALSE(p->CallOperation("PingWith", std::string("x")));
    EXPECT_FALSE(p->CallOperation("Missing"));
    EXPECT_TRUE(log.Contains("does not take string"));
    EXPECT_EQ(test::Journal(), (std::vector<std::string>{"p.Ping(4)", "p.Ping(2)"}));
}

} // namespace
