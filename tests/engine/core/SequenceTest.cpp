/*
 * Tests coroutine sequences that a component starts and the engine resumes frame by frame. A
 * sequence runs at once to its first wait, then goes on inside later ticks, so the tests start
 * one, run a known number of frames and compare what it wrote. The coroutines write through
 * references or pointers to the test's locals, which must live as long as the sequence may run.
 * One table-driven suite covers the kinds of wait; the fixture tests cover stopping, nesting,
 * failure and cleanup.
 */
#include "Probe.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

using namespace engine;
using test::Journal;
using test::MakeProbe;
using test::Probe;

namespace {

// Frames of 0.1 s; a physics step is 0.02 s.
constexpr double kFrame = 0.1;

struct WaitCase {
    const char* name;
    std::function<Sequence(int&)> make;
    float timeScale;
    int expectedFrame; // frame on which the step after the wait ran; -1: never within 30 frames
};

// ctest lists the printed parameter beside each case: the name, not the bytes.
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

// The awaitable is taken by value, so it lives in the coroutine's own frame while suspended.
// resumedAt is a reference and stays -1 until the wait completes.
Sequence After(int& resumedAt, auto awaitable) {
    co_await awaitable;
    resumedAt = static_cast<int>(Time::FrameCount());
}

class WaitKinds : public ::testing::TestWithParam<WaitCase> {};

// The sequence starts after frame 1, so a wait of one frame resumes on frame 2. The time scale is
// set after that first tick, which therefore runs at the engine's starting scale.
TEST_P(WaitKinds, ResumeOnTheExpectedFrame) {
    const WaitCase& c = GetParam();
    Engine engine;
    Probe* host = MakeProbe("host");
    engine.Tick(kFrame); // frame 1
    Time::SetTimeScale(c.timeScale);
    int resumedAt = -1;
    host->StartSequence(c.make(resumedAt));
    EXPECT_EQ(resumedAt, -1) << "a wait never completes in the frame it starts";
    // Leaves as soon as the step has run. A wait that never completes uses up all 30 ticks and
    // keeps -1, which is what the paused cases expect.
    for (int i = 0; i < 30 && resumedAt < 0; ++i)
        engine.Tick(kFrame);
    EXPECT_EQ(resumedAt, c.expectedFrame);
}

// At 0.1 s a frame, 0.5 s takes five frames after frame 1, hence 6. At half speed each frame adds
// 0.05 s, so ten frames are needed, hence 11. Real time ignores the pause: 0.3 s is three frames,
// hence 4. A zero wait still costs one frame, even when paused, while a physics step never comes
// at scale 0.
INSTANTIATE_TEST_SUITE_P(
    Sequences, WaitKinds,
    ::testing::Values(
        WaitCase{"SecondsScaled", [](int& r) { return After(r, WaitSeconds(0.5)); }, 1.0f, 6},
        WaitCase{"SecondsPaused", [](int& r) { return After(r, WaitSeconds(0.5)); }, 0.0f, -1},
        WaitCase{"SecondsHalfSpeed", [](int& r) { return After(r, WaitSeconds(0.5)); }, 0.5f, 11},
        WaitCase{"ZeroSecondsPaused", [](int& r) { return After(r, WaitSeconds(0)); }, 0.0f, 2},
        WaitCase{"NextFrame", [](int& r) { return After(r, NextFrame()); }, 1.0f, 2},
        WaitCase{"NextFramePaused", [](int& r) { return After(r, NextFrame()); }, 0.0f, 2},
        WaitCase{"RealtimePaused", [](int& r) { return After(r, WaitRealtime(0.3)); }, 0.0f, 4},
        WaitCase{"EndOfFrame", [](int& r) { return After(r, EndOfFrame()); }, 1.0f, 2},
        WaitCase{"PhysicsStep", [](int& r) { return After(r, NextPhysicsStep()); }, 1.0f, 2},
        WaitCase{"PhysicsStepPaused", [](int& r) { return After(r, NextPhysicsStep()); }, 0.0f, -1},
        WaitCase{"UntilPolledEachFrame",
                 [](int& r) { return After(r, WaitUntil([] { return Time::FrameCount() >= 4; })); }, 0.0f,
                 4}),
    [](const auto& info) { return std::string(info.param.name); });

class Sequences : public ::testing::Test {
protected:
    // The journal is shared by the whole process, so lines from an earlier test would otherwise
    // show up in this one.
    void SetUp() override { Journal().clear(); }
    Engine engine;
};

// Writes one line per frame, so the size of out tells how often the sequence was resumed. With n =
// 2 it writes "step 0" at the start, "step 1" in the next frame and "done" in the one after.
Sequence Steps(std::vector<std::string>& out, int n) {
    for (int i = 0; i < n; ++i) {
        out.push_back("step " + std::to_string(i));
        co_await NextFrame();
    }
    out.push_back("done");
}

TEST_F(Sequences, RunsAtOnceUpToTheFirstWait) {
    Probe* host = MakeProbe("host");
    std::vector<std::string> out;
    host->StartSequence(Steps(out, 2));
    EXPECT_EQ(out, (std::vector<std::string>{"step 0"}));
    engine.RunFrames(3);
    EXPECT_EQ(out, (std::vector<std::string>{"step 0", "step 1", "done"}));
}

// Each list must keep just the "step 0" written at the start. Two sequences share one name here,
// so starting the second does not replace the first, and one stop by name ends both.
TEST_F(Sequences, StopByHandleByNameAndAll) {
    Probe* host = MakeProbe("host");
    std::vector<std::string> a, b, c;
    SequenceHandle ha = host->StartSequence(Steps(a, 5));
    host->StartSequence("named", Steps(b, 5));
    host->StartSequence("named", Steps(c, 5));
    EXPECT_TRUE(host->IsRunning(ha));
    host->StopSequence(ha);
    EXPECT_FALSE(host->IsRunning(ha));
    host->StopSequence("named"); // every sequence of that name
    engine.RunFrames(3);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 1u);
    EXPECT_EQ(c.size(), 1u);
    std::vector<std::string> d;
    host->StartSequence(Steps(d, 5));
    host->StopAllSequences();
    engine.RunFrames(2);
    EXPECT_EQ(d.size(), 1u);
}

TEST_F(Sequences, DeactivationStopsThemButDisablingDoesNot) {
    Probe* host = MakeProbe("host");
    std::vector<std::string> kept, stopped;
    host->StartSequence(Steps(kept, 3));
    host->SetEnabled(false);
    // Three steps need three resumes to reach "done"; the fourth frame is spare. They come
    // although the component is disabled, because its object is still active.
    engine.RunFrames(4);
    EXPECT_EQ(kept.back(), "done");
    host->SetEnabled(true);
    host->StartSequence(Steps(stopped, 3));
    host->gameObject().SetActive(false);
    host->gameObject().SetActive(true);
    engine.RunFrames(4);
    EXPECT_EQ(stopped, (std::vector<std::string>{"step 0"})) << "not resumed on reactivation";
}

// A refused start must not run the body even up to its first wait, so out stays empty, the handle
// tests false and the reason is logged.
TEST_F(Sequences, StartingOnAnInactiveObjectIsRefused) {
    Probe* host = MakeProbe("host", nullptr, false);
    LogCapture log;
    std::vector<std::string> out;
    SequenceHandle h = host->StartSequence(Steps(out, 1));
    EXPECT_FALSE(h);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.Contains("not active"));
}

Sequence Inner(std::vector<std::string>& out) {
    out.push_back("inner start");
    co_await NextFrame();
    out.push_back("inner end");
}

Sequence Outer(std::vector<std::string>& out) {
    out.push_back("outer start");
    co_await Inner(out);
    out.push_back("outer end");
}

// Starting the outer sequence runs straight into the inner one with no frame between. When the
// inner one ends, the outer goes on in that same frame, so a single tick yields both end lines.
TEST_F(Sequences, AwaitingASequenceRunsItInside) {
    Probe* host = MakeProbe("host");
    std::vector<std::string> out;
    host->StartSequence(Outer(out));
    EXPECT_EQ(out, (std::vector<std::string>{"outer start", "inner start"}));
    engine.RunFrames(1);
    EXPECT_EQ(out, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
}

Sequence Throws() {
    co_await NextFrame();
    throw std::runtime_error("bad content");
}

// The exception is thrown on the first resume, inside the tick. It must not escape RunFrames; the
// log carries the sequence's name and the exception's text.
TEST_F(Sequences, AFailingSequenceIsLoggedAndEnds) {
    Probe* host = MakeProbe("host");
    LogCapture log;
    host->StartSequence("risky", Throws());
    engine.RunFrames(2);
    EXPECT_TRUE(log.Contains("sequence 'risky'"));
    EXPECT_TRUE(log.Contains("bad content"));
}

TEST_F(Sequences, StartedByOperationName) {
    Probe* host = MakeProbe("host");
    // Drops the lines that creating the probe wrote, so the list below begins with the sequence.
    Journal().clear();
    SequenceHandle h = host->StartSequence(std::string("Blink"));
    EXPECT_TRUE(h);
    engine.RunFrames(1);
    // "Blink on" precedes Start because a sequence begins inside StartSequence, before the first
    // frame. "Blink off" pins the resume point: after Update and before LateUpdate.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"host.Blink on", "host.Start", "host.Update",
                                                   "host.Blink off", "host.LateUpdate"}));
    LogCapture log;
    EXPECT_FALSE(host->StartSequence(std::string("Ping"))) << "Ping is not a sequence";
    EXPECT_TRUE(log.Contains("no sequence 'Ping'"));
}

// Counts how often a coroutine frame holding it is torn down, whether the body ran to its end or
// was destroyed while suspended.
struct Guard {
    int* destroyed;
    ~Guard() { ++*destroyed; }
};

Sequence GuardedInner(int* destroyed) {
    Guard g{destroyed};
    co_await NextFrame();
    co_await NextFrame();
}

Sequence GuardedOuter(int* destroyed) {
    co_await GuardedInner(destroyed);
    co_await WaitUntil([] { return false; });
}

// First the child is suspended at its first wait when deactivation stops the pair, giving 1. The
// second run lets the child finish after two frames, giving 2, and then stops the parent alone. A
// count of 3 would mean the finished child's frame was destroyed again.
TEST_F(Sequences, StoppingWhileAwaitingAChildFreesEachFrameOnce) {
    Probe* host = MakeProbe("host");
    int destroyed = 0;
    host->StartSequence(GuardedOuter(&destroyed));
    host->gameObject().SetActive(false);
    EXPECT_EQ(destroyed, 1);
    host->gameObject().SetActive(true);
    host->StartSequence(GuardedOuter(&destroyed));
    engine.RunFrames(3); // past the child, waiting on the predicate
    EXPECT_EQ(destroyed, 2);
    host->StopAllSequences();
    engine.RunFrames(1);
    EXPECT_EQ(destroyed, 2);
}

// Without the destroy, three frames would carry the list on to "step 3".
TEST_F(Sequences, DestroyingTheHostEndsItsSequences) {
    Probe* host = MakeProbe("host");
    std::vector<std::string> out;
    host->StartSequence(Steps(out, 5));
    Destroy(&host->gameObject());
    engine.RunFrames(3);
    // It still runs in the frame of the destroy, which happens at the end of that frame.
    EXPECT_EQ(out, (std::vector<std::string>{"step 0", "step 1"}));
}

} // namespace
