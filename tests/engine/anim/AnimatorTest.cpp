/*
 * Checks the Animator state machine: transitions, parameters, IK passes, controller parsing and
 * loading from content files. Tests parse a controller from JSON, put it on an object and step an
 * Engine, then read the current state and the x position. The states in the shared controller hold
 * different x values, so the pose shows which state is in effect and how far a fade has gone.
 * Parameter changes take effect on the next tick, which is why a tick follows before the state is
 * checked.
 */
#include "engine/anim/Animator.h"

#include "AnimTestSupport.h"
#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/ReadContext.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {

// The 0.2 s fade from Idle to Walk takes two ticks at this step, and the 0.5 s Jump clip takes
// five.
constexpr double kDt = 0.1;

// Idle <-> Walk on the bool "Walking"; from anywhere to Jump on the trigger "Jump"; Jump back to
// Idle once it has played. Idle holds x = 0, Walk x = 10, Jump x = 20.
const char* kController = R"({
  "parameters": [{"name": "Walking", "type": "Bool"}, {"name": "Jump", "type": "Trigger"},
                 {"name": "Speed", "type": "Float", "default": 1}, {"name": "Lives", "type": "Int", "default": 3}],
  "layers": [{"name": "Base", "ikPass": true, "defaultState": "Idle",
    "states": [
      {"name": "Idle", "loop": true, "clip": {"tracks": [{"property": "position", "keys": [[0, [0, 0, 0]], [1, [0, 0, 0]]]}]}},
      {"name": "Walk", "loop": true, "speedParameter": "Speed",
       "clip": {"tracks": [{"property": "position", "keys": [[0, [10, 0, 0]], [1, [10, 0, 0]]]}]}},
      {"name": "Jump", "clip": {"tracks": [{"property": "position", "keys": [[0, [20, 0, 0]], [0.5, [20, 0, 0]]]}]}}],
    "transitions": [
      {"from": "Idle", "to": "Walk", "duration": 0.2, "conditions": [{"parameter": "Walking", "mode": "If"}]},
      {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Walking", "mode": "IfNot"}]},
      {"from": "Any", "to": "Jump", "conditions": [{"parameter": "Jump", "mode": "If"}]},
      {"from": "Jump", "to": "Idle"}]}]})";

// Problems end up in errors, so a caller that needs a valid controller has to check that it is
// empty.
std::shared_ptr<AnimatorController> Controller(const char* text, std::vector<std::string>& errors) {
    ReadContext ctx("controller.json", &errors);
    return AnimatorController::FromJson(nlohmann::json::parse(text), ctx);
}

// The controller is assigned while the object is inactive, so the Animator already has its states
// and default parameters when it is activated.
Animator* Character(std::shared_ptr<AnimatorController> controller) {
    GameObject* o = GameObject::Create("Npc");
    o->SetActive(false);
    auto* a = o->AddComponent<Animator>();
    a->controller = std::move(controller);
    o->SetActive(true);
    return a;
}

std::string State(const Animator* a) { return a->GetCurrentAnimatorStateInfo(0).name; }
float X(const Animator* a) { return a->transform().localPosition().x; }

} // namespace

TEST(Animator, TransitionsOnBoolsAndTriggers) {
    Engine e;
    std::vector<std::string> errors;
    auto controller = Controller(kController, errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    Animator* a = Character(controller);
    e.Tick(kDt);
    EXPECT_EQ(State(a), "Idle");

    // A bool starts a 0.2 s cross-fade; the pose blends across it.
    a->SetBool("Walking", true);
    e.Tick(kDt);
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_EQ(a->GetNextAnimatorStateInfo(0).name, "Walk");
    // After one of the fade's two ticks both states weigh 0.5, so x is halfway between 0 and 10.
    EXPECT_NEAR(X(a), 5.0f, 1e-3f);
    e.Tick(kDt);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_EQ(State(a), "Walk");
    EXPECT_NEAR(X(a), 10.0f, 1e-3f);

    // A trigger is used up by the transition that takes it.
    a->SetTrigger("Jump");
    EXPECT_TRUE(a->GetBool("Jump"));
    // The transition from Any has no duration, so a single tick changes the state and x goes
    // straight to 20 with no blending.
    e.Tick(kDt);
    EXPECT_EQ(State(a), "Jump");
    EXPECT_FALSE(a->GetBool("Jump"));
    EXPECT_NEAR(X(a), 20.0f, 1e-3f);
    // The transition out of Jump has no condition and waits for the clip to play through. Three
    // ticks are too few for 0.5 s, and two more are enough.
    e.RunFrames(3, kDt);
    EXPECT_EQ(State(a), "Jump"); // waits for its exit time
    e.RunFrames(2, kDt);
    EXPECT_EQ(State(a), "Idle");
    EXPECT_TRUE(a->GetBool("Walking"));
    e.Tick(kDt);
    EXPECT_TRUE(a->IsInTransition(0)); // still walking: straight back toward Walk

    // Clearing the bool leaves Walk at once (no fade given).
    e.RunFrames(3, kDt);
    // The fade back to Walk has to be finished first, so that the next step tests leaving Walk and
    // not breaking off a transition.
    ASSERT_EQ(State(a), "Walk");
    a->SetBool("Walking", false);
    e.Tick(kDt);
    EXPECT_EQ(State(a), "Idle");
    EXPECT_NEAR(X(a), 0.0f, 1e-3f);
}

TEST(Animator, ParametersStateSpeedAndPlay) {
    Engine e;
    std::vector<std::string> errors;
    Animator* a = Character(Controller(kController, errors));
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1.0f);
    EXPECT_EQ(a->GetInteger("Lives"), 3);
    a->SetInteger("Lives", 2);
    EXPECT_EQ(a->GetInteger("Lives"), 2);

    a->SetBool("Walking", true); // else Walk leaves for Idle at once
    a->Play("Walk");
    a->SetFloat("Speed", 2.0f);
    // Walk reads its speed from the Speed parameter: two ticks at speed 2 advance 0.4 s of a 1 s
    // clip. At speed -1 the next tick takes 0.1 off again and leaves 0.3.
    e.RunFrames(2, kDt);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-4f);
    a->SetFloat("Speed", -1.0f);
    e.Tick(kDt);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-4f);

    LogCapture log;
    // Mistakes in use are logged and otherwise ignored: a setter of the wrong type leaves the
    // value as it was, and an unknown parameter or state changes nothing.
    a->SetFloat("Walking", 1.0f); // a bool, not a float
    a->SetBool("Flying", true);
    a->SetBool("Flying", true);
    a->Play("Swim");
    EXPECT_TRUE(a->GetBool("Walking"));
    EXPECT_TRUE(log.Contains("'Walking'"));
    EXPECT_TRUE(log.Contains("'Flying'"));
    EXPECT_TRUE(log.Contains("'Swim'"));
    // The first and the last match are at the same place, so the two identical SetBool calls above
    // logged the name a single time.
    EXPECT_EQ(log.Text().find("'Flying'"), log.Text().rfind("'Flying'")); // once
}

TEST(Animator, IkPassCallsEveryComponentWithItsLayer) {
    Engine e;
    std::vector<std::string> errors;
    Animator* a = Character(Controller(kController, errors));
    auto* probe = a->gameObject().AddComponent<animtest::IkProbe>();
    // The Base layer has ikPass set, so each tick calls OnAnimatorIK once with layer index 0.
    e.RunFrames(2, kDt);
    EXPECT_EQ(probe->layers, (std::vector<int>{0, 0}));
    // The goals set during the pass can still be read after the tick. The right hand was not given
    // a weight and stays at 0.
    EXPECT_EQ(a->GetIKPosition(AvatarIKGoal::LeftHand), Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(a->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0.75f);
    EXPECT_FLOAT_EQ(a->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.0f);
    EXPECT_EQ(a->lookAtPosition(), Vector3(0, 1, 5));
    EXPECT_FLOAT_EQ(a->lookAtWeight(), 1.0f); // weights are clamped to 0..1
    // A disabled component gets no IK call, so the list keeps its two entries after another tick.
    probe->SetEnabled(false);
    e.Tick(kDt);
    EXPECT_EQ(probe->layers.size(), 2u);
    // Switched off and on, the machine starts over.
    a->SetBool("Walking", true);
    e.RunFrames(3, kDt);
    // Deactivating drops the state and the parameters. Without the reset the machine would come
    // back in Walk with Walking still true.
    a->gameObject().SetActive(false);
    a->gameObject().SetActive(true);
    EXPECT_EQ(State(a), "Idle");
    EXPECT_FALSE(a->GetBool("Walking"));
}

TEST(AnimatorController, BadContentIsReported) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The texts cover names that point to nothing (a state, a parameter), a condition mode that
    // does not suit its parameter's type, an unknown type, a wrong JSON shape and an unknown
    // field. An error inside an inline clip has to reach the same error list.
    const std::vector<Case> cases = {
        {R"({"layers": [{"states": [{"name": "A"}], "defaultState": "B"}]})", "no state 'B'"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "C"}]}]})",
         "no state 'C'"},
        {R"({"parameters": [{"name": "p", "type": "Bool"}], "layers": [{"states": [{"name": "A"}],
            "transitions": [{"to": "A", "conditions": [{"parameter": "q"}]}]}]})",
         "no parameter 'q'"},
        {R"({"parameters": [{"name": "p", "type": "Float"}], "layers": [{"states": [{"name": "A"}],
            "transitions": [{"to": "A", "conditions": [{"parameter": "p", "mode": "If"}]}]}]})",
         "does not apply"},
        {R"({"parameters": [{"name": "p", "type": "Vector"}], "layers": []})", "parameter type"},
        {R"({"layers": [{"states": [{"name": "A", "clip": {"tracks": 3}}]}]})", "expected a list"},
        {R"({"states": []})", "unknown controller field"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        Controller(c.json, errors);
        // ASSERT is needed because the next line reads errors[0], which would be out of bounds in
        // an empty list.
        ASSERT_FALSE(errors.empty()) << c.json;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
}

// Clips and controllers come from content files by path, or inline in a scene.
TEST(AnimContent, ScenesLoadClipsAndControllers) {
    test::TempDir dir;
    // The scene list gives the index used below: scene 0 is scenes/a.json.
    test::WriteFile(dir / "build.json", R"({"scenes": ["scenes/a.json"]})");
    test::WriteFile(dir / "anim/slide.json",
                    R"({"tracks": [{"property": "position", "keys": [[0, [0, 0, 0]], [1, [10, 0, 0]]]}]})");
    test::WriteFile(dir / "anim/npc.json", kController);
    // Door and Npc name asset files by path, while Panel holds its clip inline in a list. Panel
    // has playAutomatically off, so it stays still until a message starts it.
    test::WriteFile(dir / "scenes/a.json", R"({"objects": [
        {"name": "Door", "components": [{"type": "Animation", "fields": {"clip": "anim/slide.json"}}]},
        {"name": "Panel", "components": [{"type": "Animation", "fields": {"clips": [
            {"name": "Flash", "tracks": [{"property": "active", "keys": [[0, true], [0.3, false]]}]}],
            "playAutomatically": false}}]},
        {"name": "Npc", "components": [{"type": "Animator", "fields": {"controller": "anim/npc.json"}}]}]})");
    Engine engine;
    // The scene source has to be set before LoadSceneNow, which gets the scene from it by index.
    engine.SetSceneSource(std::make_unique<ContentLibrary>(dir.path()));
    LogCapture log;
    ASSERT_TRUE(engine.LoadSceneNow(0));
    EXPECT_EQ(log.ErrorCount(), 0) << log.Text();
    auto* door = GameObject::Find("Door")->GetComponent<Animation>();
    EXPECT_TRUE(door->IsPlaying("slide")); // named after its file
    // Door began playing on load, so five ticks are half of its 1 s slide from 0 to 10.
    engine.RunFrames(5, kDt);
    EXPECT_NEAR(door->transform().localPosition().x, 5.0f, 1e-3f);
    auto* panel = GameObject::Find("Panel")->GetComponent<Animation>();
    EXPECT_FALSE(panel->IsPlaying());
    // The message calls Play by name with a string argument, the way content can start a clip
    // without knowing the component's type.
    EXPECT_TRUE(panel->gameObject().SendMessage("Play", std::string("Flash")));
    // The third tick reaches the key at 0.3 that turns the panel off.
    engine.RunFrames(3, kDt);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    auto* npc = GameObject::Find("Npc")->GetComponent<Animator>();
    EXPECT_TRUE(npc->HasParameter("Walking"));
    // The trigger is set by message too, and the next tick takes the transition from Any.
    npc->gameObject().SendMessage("SetTrigger", std::string("Jump"));
    engine.Tick(kDt);
    EXPECT_EQ(npc->GetCurrentAnimatorStateInfo(0).name, "Jump");
}

TEST(AnimContent, MissingAndEscapingPathsAreReported) {
    test::TempDir dir;
    test::WriteFile(dir / "build.json", R"({"scenes": ["scenes/a.json"]})");
    // A points to a file that does not exist and B to a path outside the content folder. Both have
    // to end up as log entries.
    test::WriteFile(dir / "scenes/a.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Animation", "fields": {"clip": "anim/none.json"}}]},
        {"name": "B", "components": [{"type": "Animator", "fields": {"controller": "../outside.json"}}]}]})");
    Engine engine;
    engine.SetSceneSource(std::make_unique<ContentLibrary>(dir.path()));
    LogCapture log;
    engine.LoadSceneNow(0);
    // Ticking afterwards shows that components left without their clip or controller do not stop
    // the engine.
    engine.RunFrames(2, kDt);
    EXPECT_TRUE(log.Contains("anim/none.json")) << log.Text();
    EXPECT_TRUE(log.Contains("outside.json")) << log.Text();
    // The path alone would not tell an author where to look, so the message also names the object
    // that refers to it.
    EXPECT_TRUE(log.Contains("object 'A'")) << log.Text();
}
