/*
 * Checks curves, clip parsing and the Animation component by stepping an Engine in fixed ticks and
 * reading the pose back from the Transform. Most tests build clips in code or from JSON, attach
 * them to an object, start playback and compare x with a value worked out from the elapsed time.
 * An Engine has to exist before objects are created and ticked, so each playback test begins with
 * one. Playback state such as time, weight, speed and layer is read and set through the
 * AnimationState that the component returns for a clip name.
 */
#include "engine/anim/Animation.h"

#include "AnimTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/serialize/ReadContext.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;
using animtest::Glow;
using animtest::SlideClip;

namespace {

// At 0.1 s a tick, a 1 s clip takes ten ticks, and the default slide moves x by 1 in each.
constexpr double kDt = 0.1;

// Problems are collected in errors instead of being thrown, under the name clip.json, which the
// messages are expected to repeat. Text that is not JSON at all still throws from the parser.
std::shared_ptr<AnimationClip> Parse(const char* text, std::vector<std::string>& errors) {
    ReadContext ctx("clip.json", &errors);
    return AnimationClip::FromJson(nlohmann::json::parse(text), ctx);
}

// An object with an Animation holding the given clips, not playing anything yet.
Animation* Animated(std::vector<std::shared_ptr<AnimationClip>> clips, const char* name = "Animated") {
    GameObject* o = GameObject::Create(name);
    // The object is inactive while it is set up, so activation happens after the clips and
    // playAutomatically have their final values. Adding the component to an active object could
    // start it with the defaults.
    o->SetActive(false);
    auto* a = o->AddComponent<Animation>();
    a->playAutomatically = false;
    a->clips = std::move(clips);
    o->SetActive(true);
    return a;
}

float X(const Animation* a) { return a->transform().localPosition().x; }

} // namespace

TEST(AnimationCurve, LinearAndStepKeys) {
    // Outside the keys both curves hold the nearest end value. At t = 2 the linear curve is
    // halfway from 10 down to 0 and gives 5, and at 2.9 it gives 10 * 0.1 / 2 = 0.5. The step
    // curve keeps 10 until the key at 3 is reached.
    AnimationCurve linear({{0, 0}, {1, 10}, {3, 0}});
    AnimationCurve step({{0, 0}, {1, 10}, {3, 0}}, Interpolation::Step);
    struct Case {
        float t, linear, step;
    };
    for (const Case& c : {Case{-1, 0, 0}, Case{0, 0, 0}, Case{0.25f, 2.5f, 0}, Case{1, 10, 10},
                          Case{2, 5, 10}, Case{2.9f, 0.5f, 10}, Case{3, 0, 0}, Case{9, 0, 0}}) {
        EXPECT_NEAR(linear.Evaluate(c.t), c.linear, 1e-5f) << c.t;
        EXPECT_NEAR(step.Evaluate(c.t), c.step, 1e-5f) << c.t;
    }
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0.0f);
    AnimationCurve added;
    // AddKey has to keep the keys sorted: t = 1 is then midway between (0, 0) and (2, 4), which
    // gives 2.
    added.AddKey(2, 4);
    added.AddKey(0, 0); // out of order
    EXPECT_FLOAT_EQ(added.Evaluate(1), 2.0f);
}

TEST(Animation, SamplesLinearKeysAsTimeGoes) {
    Engine e;
    Animation* a = Animated({SlideClip("Slide", 1.0f, 10.0f)});
    ASSERT_TRUE(a->Play("Slide"));
    for (int frame = 1; frame <= 9; ++frame) {
        e.Tick(kDt);
        EXPECT_NEAR(X(a), frame * 1.0f, 1e-4f) << frame;
        EXPECT_TRUE(a->IsPlaying("Slide"));
    }
    EXPECT_NEAR((*a)["Slide"]->normalizedTime(), 0.9f, 1e-5f);
    // The last frame lands on the end; a clip played once then stops and keeps its last pose.
    e.Tick(kDt);
    EXPECT_NEAR(X(a), 10.0f, 1e-4f);
    EXPECT_FALSE(a->IsPlaying());
    // Stopping rewinds the time to 0 but does not apply the pose at 0, so x stays at 10 while the
    // state is ready to start again.
    EXPECT_FLOAT_EQ((*a)["Slide"]->time, 0.0f);
    e.Tick(kDt);
    EXPECT_NEAR(X(a), 10.0f, 1e-4f);
}

TEST(Animation, WrapModes) {
    Engine e;
    struct Case {
        WrapMode mode;
        float atTime; // after 1.3 s of a 1 s clip
        bool playing;
    };
    // After 1.3 s, Loop has wrapped to 0.3 and gives 3, while PingPong is on its way back at 2 -
    // 1.3 = 0.7 and gives 7. The two clamping cases both show 10 and differ in whether the clip
    // still counts as playing.
    for (const Case& c : {Case{WrapMode::Loop, 3.0f, true}, Case{WrapMode::PingPong, 7.0f, true},
                          Case{WrapMode::ClampForever, 10.0f, true}, Case{WrapMode::Once, 10.0f, false}}) {
        Animation* a = Animated({SlideClip("Slide")});
        a->wrapMode = c.mode;
        a->Play("Slide");
        e.RunFrames(13, kDt);
        EXPECT_NEAR(X(a), c.atTime, 1e-3f) << static_cast<int>(c.mode);
        EXPECT_EQ(a->IsPlaying(), c.playing) << static_cast<int>(c.mode);
    }
    // Clamped states run on past the end: normalised time goes beyond 1.
    Animation* a = Animated({SlideClip("Slide")});
    (*a)["Slide"]->wrapMode = WrapMode::ClampForever;
    a->Play("Slide");
    e.RunFrames(15, kDt);
    EXPECT_NEAR((*a)["Slide"]->normalizedTime(), 1.5f, 1e-4f);
}

// A door played backward right after it opened must be seen to close, not jump shut.
TEST(Animation, NegativeSpeedFromTimeZeroStartsAtTheEnd) {
    Engine e;
    Animation* door = Animated({SlideClip("DoorOpen", 1.0f, 10.0f)});
    AnimationState* s = (*door)["DoorOpen"];
    s->speed = 1;
    door->Play("DoorOpen");
    // Two ticks more than the clip needs, so it has stopped and rewound its time to 0 while the
    // pose is still open.
    e.RunFrames(12, kDt);
    ASSERT_FALSE(door->IsPlaying());
    ASSERT_FLOAT_EQ(s->time, 0.0f);
    ASSERT_NEAR(X(door), 10.0f, 1e-4f);

    s->speed = -1;
    door->Play("DoorOpen");
    // Play moves a state with negative speed from time 0 to the clip's end. Left at 0, the clip
    // would already be finished and the door would snap to x = 0.
    EXPECT_FLOAT_EQ(s->time, 1.0f);
    e.Tick(kDt);
    EXPECT_NEAR(X(door), 9.0f, 1e-4f);
    e.RunFrames(4, kDt);
    EXPECT_NEAR(X(door), 5.0f, 1e-4f);
    EXPECT_NEAR(s->normalizedTime(), 0.5f, 1e-4f);
    // From 0.5 the time runs backward past 0 on the sixth tick. The pose must stop at the first
    // key and the clip must end there.
    e.RunFrames(6, kDt);
    EXPECT_NEAR(X(door), 0.0f, 1e-4f);
    EXPECT_FALSE(door->IsPlaying());

    // Mid-way it simply turns around.
    s->speed = 1;
    door->Play("DoorOpen");
    e.RunFrames(3, kDt);
    s->speed = -1;
    // The time is 0.3 here, not 0, so Play keeps it and the next tick goes back to 0.2, where x is
    // 2.
    door->Play("DoorOpen");
    e.Tick(kDt);
    EXPECT_NEAR(X(door), 2.0f, 1e-4f);
}

TEST(Animation, CrossFadeMovesTheWeightsOverTheFade) {
    Engine e;
    auto stay = SlideClip("Low", 1.0f, 0.0f); // holds x = 0
    auto high = SlideClip("High", 1.0f, 0.0f);
    // curves[0] is the x curve of the position track. Constant curves make x depend on the weights
    // alone.
    high->tracks[0].curves[0] = AnimationCurve({{0, 8}, {1, 8}}); // holds x = 8
    Animation* a = Animated({stay, high});
    a->wrapMode = WrapMode::Loop;
    a->Play("Low");
    e.Tick(kDt);
    a->CrossFade("High", 0.4f);
    // A 0.4 s fade adds 0.1 / 0.4 = 0.25 to the weight in each tick. Low holds 0, so x is 8 times
    // the weight of High: 2, 4, 6, then 8.
    const std::vector<float> highWeights = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (size_t i = 0; i < highWeights.size(); ++i) {
        e.Tick(kDt);
        float w = highWeights[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_NEAR((*a)["High"]->weight, w, 1e-4f);
        EXPECT_NEAR((*a)["Low"]->weight, 1.0f - w, 1e-4f);
        EXPECT_NEAR(X(a), 8.0f * w, 1e-3f);
    }
    // Faded out, the old state has stopped.
    EXPECT_FALSE(a->IsPlaying("Low"));
    EXPECT_TRUE(a->IsPlaying("High"));

    // Play stops the others of its layer at once; StopAll reaches other layers too.
    (*a)["Low"]->layer = 1;
    a->Blend("Low", 1.0f, 0.0f);
    e.Tick(kDt);
    EXPECT_NEAR(X(a), 0.0f, 1e-3f); // the higher layer takes the whole weight
    // Low is on layer 1 and High on layer 0, so a Play limited to its own layer would leave Low
    // running.
    a->Play("High", PlayMode::StopAll);
    EXPECT_FALSE(a->IsPlaying("Low"));
}

TEST(Animation, LayersShareTheWeightTheHigherOneLeaves) {
    Engine e;
    auto base = SlideClip("Base", 1.0f, 0.0f);
    auto top = SlideClip("Top");
    top->tracks[0].curves[0] = AnimationCurve({{0, 10}, {1, 10}});
    Animation* a = Animated({base, top});
    a->wrapMode = WrapMode::Loop;
    (*a)["Top"]->layer = 1;
    a->Play("Base");
    // Top takes 0.3 on the higher layer and leaves 0.7 for Base, so x = 0.3 * 10 + 0.7 * 0 = 3.
    a->Blend("Top", 0.3f, 0.0f);
    e.Tick(kDt);
    EXPECT_NEAR(X(a), 3.0f, 1e-3f);
}

TEST(Animation, ClipEndsByDeactivatingItsOwnObject) {
    Engine e;
    std::vector<std::string> errors;
    auto blink = Parse(R"({"name": "Blink", "tracks": [
        {"property": "active", "keys": [[0, true], [0.5, false]]},
        {"property": "scale", "keys": [[0, [1, 1, 1]], [0.5, [2, 2, 2]]]}]})",
                       errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    GameObject* panel = GameObject::Create("BlinkPanel");
    panel->SetActive(false);
    auto* a = panel->AddComponent<Animation>();
    a->clip = blink;
    panel->SetActive(true); // plays on activation
    EXPECT_TRUE(a->IsPlaying("Blink"));
    e.RunFrames(4, kDt);
    EXPECT_TRUE(panel->activeSelf());
    // The fifth tick reaches the keys at 0.5. The scale must arrive at 2 in the same frame that
    // switches the object off, so deactivation may not cut the rest of the pose short.
    e.Tick(kDt);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_NEAR(panel->transform().localScale().x, 2.0f, 1e-4f);
    e.RunFrames(3, kDt);

    // Shown again, it flashes again from the start.
    panel->SetActive(true);
    EXPECT_TRUE(a->IsPlaying("Blink"));
    // 0.1 s into a 0.5 s clip is a fifth of the way, so the scale is 1.2. A clip that carried on
    // from its old time would show a larger value or hide the panel at once.
    e.Tick(kDt);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_NEAR(panel->transform().localScale().x, 1.2f, 1e-4f);
    e.RunFrames(4, kDt);
    EXPECT_FALSE(panel->activeSelf());
}

TEST(Animation, FloatPropertiesChildrenAndRotation) {
    Engine e;
    std::vector<std::string> errors;
    // Three ways to reach a value are covered: reflected fields (intensity, lit), a registered
    // getter and setter (brightness), and a path to a child. Halfway, intensity is 2, brightness
    // is 1 + 2 * 0.5 = 2 and the hinge is at 45 degrees, while lit is still false.
    auto clip = Parse(R"({"name": "Glow", "tracks": [
        {"component": "Glow", "property": "intensity", "keys": [[0, 0], [1, 4]]},
        {"component": "Glow", "property": "brightness", "keys": [[0, 1], [1, 3]]},
        {"component": "Glow", "property": "lit", "keys": [[0, 0], [1, 1]]},
        {"path": "Hinge", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]}]})",
                      errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    GameObject* o = GameObject::Create("Lamp");
    o->SetActive(false);
    auto* glow = o->AddComponent<Glow>();
    // The track's path is relative to the animated object, so the hinge has to be its child and
    // carry this name.
    GameObject* hinge = GameObject::Create("Hinge", &o->transform());
    auto* a = o->AddComponent<Animation>();
    a->clip = clip;
    o->SetActive(true);
    e.RunFrames(5, kDt);
    EXPECT_NEAR(glow->intensity, 2.0f, 1e-4f);
    EXPECT_NEAR(glow->brightness(), 2.0f, 1e-4f);
    EXPECT_FALSE(glow->lit);
    EXPECT_NEAR(hinge->transform().localEulerAngles().y, 45.0f, 1e-2f);
    e.RunFrames(5, kDt);
    EXPECT_TRUE(glow->lit);
    EXPECT_NEAR(hinge->transform().localEulerAngles().y, 90.0f, 1e-2f);
}

TEST(Animation, EventsCallOperationsWhenPassed) {
    Engine e;
    auto clip = SlideClip("Flash", 1.0f);
    clip->AddEvent(0.0f, "Flash", 1.0f);
    clip->AddEvent(0.55f, "Flash", 2.0f);
    clip->AddEvent(1.0f, "Flash", 3.0f);
    Animation* a = Animated({clip});
    auto* glow = a->gameObject().AddComponent<Glow>();
    a->Play("Flash");
    e.Tick(kDt);
    EXPECT_EQ(glow->events, 1); // the one at the start
    // Five more ticks bring the time to 0.6, past the event at 0.55, although no tick lands on it.
    // An event fires when its time lies within the step.
    e.RunFrames(5, kDt);
    EXPECT_EQ(glow->events, 2);
    EXPECT_FLOAT_EQ(glow->lastArg, 2.0f);
    e.RunFrames(4, kDt);
    EXPECT_EQ(glow->events, 3);
    // The clip has ended and rewound to 0, and that must not fire the start event again.
    e.RunFrames(3, kDt);
    EXPECT_EQ(glow->events, 3);

    // Looping passes them again each lap.
    (*a)["Flash"]->wrapMode = WrapMode::Loop;
    a->Play("Flash");
    // 25 ticks are two and a half laps. The start event fires three times, the one at 0.55 twice
    // and the one at the end twice, which makes 7.
    e.RunFrames(25, kDt);
    EXPECT_EQ(glow->events, 3 + 7);
}

TEST(Animation, UnknownClipsAndMissingTargetsAreReportedNotFatal) {
    Engine e;
    LogCapture log;
    auto clip = SlideClip("Slide");
    // One track names a child that does not exist and the other a component the object lacks. Play
    // still succeeds, since targets that cannot be found are logged and skipped.
    clip->tracks[0].path = "Nowhere";
    clip->AddFloatTrack("Glow", "intensity");
    Animation* a = Animated({clip});
    EXPECT_FALSE(a->Play("Missing"));
    EXPECT_TRUE(a->Play("Slide"));
    e.RunFrames(3, kDt);
    EXPECT_TRUE(log.Contains("'Missing'"));
    EXPECT_TRUE(log.Contains("Nowhere"));
    EXPECT_TRUE(log.Contains("has no Glow"));
    EXPECT_EQ(a->GetState("Missing"), nullptr);
    EXPECT_FALSE(a->Play()); // no default clip
}

TEST(AnimationClip, BadContentIsReportedWithWhere) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each text has one mistake, and the message is a part of the first error it must give. The
    // misspelt names are the input under test.
    const std::vector<Case> cases = {
        {R"({"tracks": [{"property": "positon", "keys": []}]})", "unknown property 'positon'"},
        {R"({"tracks": [{"component": "Nope", "property": "x", "keys": []}]})",
         "unknown component type 'Nope'"},
        {R"({"tracks": [{"property": "position", "keys": [[0, [1, 2]]]}]})", "keys"},
        {R"({"tracks": [{"property": "position", "keys": [{"t": 0}]}]})", "a key is"},
        {R"({"wrapMode": "Forever"})", "wrapMode"},
        {R"({"length": -1})", "negative"},
        {R"({"events": [{"time": 1}]})", "an event is"},
        {R"({"speed": 2})", "unknown clip field"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        auto clip = Parse(c.json, errors);
        // A clip comes back even when its content is bad, so errors is what tells the caller about
        // failure.
        ASSERT_TRUE(clip) << c.json;
        ASSERT_FALSE(errors.empty()) << c.json;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("clip.json"), std::string::npos) << errors[0];
    }
    std::vector<std::string> errors;
    auto clip =
        Parse(R"({"name": "Ok", "tracks": [{"property": "position", "keys": [[0, [0,0,0]], [2, [1,1,1]]]}],
                          "events": [{"time": 2.5, "function": "Done", "arg": "x"}]})",
              errors);
    EXPECT_TRUE(errors.empty());
    // The last key is at 2 and the event at 2.5. The length covers the later one, or the event
    // would never be reached.
    EXPECT_FLOAT_EQ(clip->length, 2.5f);
    EXPECT_EQ(clip->events[0].argument.AsString(), "x");
}
