/*
 * Checks that events written in content call operations on other objects. BoundContent writes a
 * small scene around the button components a test supplies; the test validates or loads it, then
 * taps, presses, sets a value or invokes the event directly. Calls that reach the Receiver are
 * kept as text in its calls list, so one comparison covers the operation, its argument and the
 * order. ClickBinding writes the JSON of a single binding that targets that Receiver.
 */
#include "UITest.h"
#include "engine/core/Log.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "support/TestSupport.h"

#include <nlohmann/json.hpp>

using namespace engine;
using test::Center;
using test::Receiver;

namespace {

// A content folder with one scene: a canvas holding a "Play" button and a "Panel", and a "Game"
// object with a Receiver. The button's components are given by the test.
class BoundContent {
public:
    // The text is spliced in right after the Image entry of the component list, so it must be
    // empty or begin with a comma. The object "play" has a fixed size of 200 by 80, which gives
    // taps something to hit.
    explicit BoundContent(const std::string& buttonComponents) {
        test::WriteFile(dir_ / "build.json", R"({"scenes": ["scenes/ui.json"]})");
        test::WriteFile(dir_ / "scenes/ui.json", R"({"objects": [
          {"id": "game", "name": "Game", "components": [{"type": "Receiver"}]},
          {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"id": "panel", "name": "Panel", "components": [{"type": "RectTransform"}]},
            {"id": "play", "name": "Play", "components": [
              {"type": "RectTransform", "fields": {"sizeDelta": [200, 80]}},
              {"type": "Image"})" + buttonComponents +
                                                     R"(]}]}]})");
    }
    const std::filesystem::path& root() const { return dir_.path(); }
    std::vector<std::string> Validate() const { return ContentLibrary::Validate(root()); }
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this function: the
    // calling test carries on.
    void Load(Engine& engine) const {
        engine.SetSceneSource(std::make_unique<ContentLibrary>(root()));
        ASSERT_TRUE(engine.LoadSceneNow(0));
    }

private:
    test::TempDir dir_;
};

// The argument is raw JSON, so a string brings its own quotes: "\"gold\"" and not "gold". An empty
// arg leaves the key out altogether, which is different from passing "null", an explicit argument
// that means no object.
std::string ClickBinding(const std::string& operation, const std::string& arg) {
    std::string b =
        R"({"target": {"ref": "game"}, "component": "Receiver", "operation": ")" + operation + "\"";
    if (!arg.empty()) b += ", \"arg\": " + arg;
    return b + "}";
}

// One kind of argument, as written in content and as the Receiver records it.
struct ArgCase {
    const char* kind;
    const char* operation;
    const char* arg; // JSON, empty for none
    // The expected entry in Receiver::calls, with references shown by object name and not by id.
    const char* call;
};

// ctest lists the printed parameter beside each case: the kind, not the bytes.
void PrintTo(const ArgCase& c, std::ostream* os) { *os << c.kind; }

// UITest is already a fixture, so the parameter is mixed in through WithParamInterface in place of
// TestWithParam.
class ClickArguments : public test::UITest, public ::testing::WithParamInterface<ArgCase> {};

// Takes the whole path for each kind: content text, validation, load, a tap on the screen and the
// call on the Receiver.
TEST_P(ClickArguments, ReachTheBoundOperation) {
    const ArgCase& c = GetParam();
    BoundContent content(R"(, {"type": "Button", "fields": {"onClick": [)" +
                         ClickBinding(c.operation, c.arg) + "]}}");
    // Comes first so that a mistake in the content shows up as its own message and not merely as a
    // call that never arrived.
    EXPECT_EQ(content.Validate(), std::vector<std::string>{});
    content.Load(engine);
    auto* receiver = GameObject::Find("Game")->GetComponent<Receiver>();
    Frame();
    Tap({640, 360});
    EXPECT_EQ(receiver->calls, std::vector<std::string>{c.call});
}

// WholeNumberToFloat shows that a JSON integer is accepted where a float is wanted. A reference to
// an object needs just an id, while one to a component also names the type, as in
// Chosen(Button@Play).
INSTANTIATE_TEST_SUITE_P(
    EachKind, ClickArguments,
    ::testing::Values(ArgCase{"None", "Ping", "", "Ping"},
                      ArgCase{"Bool", "SetFlag", "true", "SetFlag(true)"},
                      ArgCase{"Int", "SetCount", "3", "SetCount(3)"},
                      ArgCase{"Float", "SetAmount", "2.5", "SetAmount(2.5)"},
                      ArgCase{"WholeNumberToFloat", "SetAmount", "4", "SetAmount(4)"},
                      ArgCase{"String", "SetLabel", "\"gold\"", "SetLabel(gold)"},
                      ArgCase{"Object", "SetTarget", R"({"ref": "panel"})", "SetTarget(Panel)"},
                      ArgCase{"NoObject", "SetTarget", "null", "SetTarget(none)"},
                      ArgCase{"Component", "Chosen", R"({"ref": "play", "component": "Button"})",
                              "Chosen(Button@Play)"}),
    [](const auto& info) { return std::string(info.param.kind); });

class Bindings : public test::UITest {};

// "GameObject" in place of a component type addresses the target object itself, which needs no
// component that offers the operation.
TEST_F(Bindings, ObjectTargetsSwitchPanels) {
    BoundContent content(R"(, {"type": "Button", "fields": {"onClick": [
        {"target": {"ref": "panel"}, "component": "GameObject", "operation": "SetActive", "arg": false}]}})");
    EXPECT_EQ(content.Validate(), std::vector<std::string>{});
    content.Load(engine);
    GameObject* panel = GameObject::Find("Canvas/Panel");
    ASSERT_NE(panel, nullptr);
    Frame();
    Tap({640, 360});
    EXPECT_FALSE(panel->activeSelf());
}

// Every row has one mistake in an otherwise valid binding and must yield exactly one error that
// names the scene file, the button's path and the component.
TEST_F(Bindings, ContentMistakesAreReportedPreciselyAtLoad) {
    struct Case {
        const char* what;
        std::string binding;
        // A part of the expected message, not all of it: the row for the unknown operation stops
        // after 'SetFlag', so the Receiver can gain operations without changing this test.
        std::string message;
    };
    const Case cases[] = {
        {"unknown type", R"({"target": {"ref": "game"}, "component": "Nope", "operation": "Ping"})",
         "field 'onClick[0].component': unknown component type 'Nope'"},
        {"unknown operation", ClickBinding("Explode", ""),
         "field 'onClick[0].operation': 'Receiver' has no operation 'Explode' (it has 'Ping', 'SetFlag'"},
        {"wrong argument kind", ClickBinding("SetFlag", "\"yes\""),
         "'Receiver.SetFlag' does not take string"},
        {"missing argument", ClickBinding("SetFlag", ""), "'Receiver.SetFlag' needs an argument"},
        {"argument nobody takes", ClickBinding("Ping", "1"), "'Receiver.Ping' takes no argument"},
        {"dangling target", R"({"target": {"ref": "ghost"}, "component": "Receiver", "operation": "Ping"})",
         "field 'onClick[0].target': no object with id 'ghost'"},
        {"target without the component",
         R"({"target": {"ref": "panel"}, "component": "Receiver", "operation": "Ping"})",
         "'Canvas/Panel' (id 'panel') has no Receiver"},
        {"missing key", R"({"target": {"ref": "game"}, "component": "Receiver"})",
         "a binding needs \"operation\""},
        {"unknown key",
         R"({"target": {"ref": "game"}, "component": "Receiver", "operation": "Ping", "when": 1})",
         "unknown key 'when' in a binding"},
        {"object target misuse",
         R"({"target": {"ref": "panel"}, "component": "GameObject", "operation": "Destroy"})",
         "a GameObject target offers only 'SetActive'"},
    };
    for (const Case& c : cases) {
        // Adds the row's name to any failure below, which would otherwise not tell the rows apart.
        SCOPED_TRACE(c.what);
        BoundContent content(R"(, {"type": "Button", "fields": {"onClick": [)" + c.binding + "]}}");
        std::vector<std::string> errors = content.Validate();
        // Has to be an ASSERT, since errors[0] is read next. The count also catches one mistake
        // being reported twice.
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        EXPECT_NE(errors[0].find("scenes/ui.json: object 'Canvas/Play', component 'Button'"),
                  std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
}

// Three bindings on one event show the rule: without "arg" the operation receives the event's
// value, a written "arg" replaces it, and an operation without a parameter ignores it.
TEST_F(Bindings, ValueEventsPassTheirValueUnlessTheBindingHasOne) {
    BoundContent content(R"(, {"type": "Slider", "fields": {"minValue": 0, "maxValue": 10, "onValueChanged": [
        {"target": {"ref": "game"}, "component": "Receiver", "operation": "SetAmount"},
        {"target": {"ref": "game"}, "component": "Receiver", "operation": "SetAmount", "arg": 1.5},
        {"target": {"ref": "game"}, "component": "Receiver", "operation": "Ping"}]}})");
    EXPECT_EQ(content.Validate(), std::vector<std::string>{});
    content.Load(engine);
    auto* receiver = GameObject::Find("Game")->GetComponent<Receiver>();
    auto* slider = GameObject::Find("Canvas/Play")->GetComponent<Slider>();
    // Lies inside the range of 0 to 10, so it is not clamped, and is exact in binary, so it prints
    // as 7.25. Setting the value from code is enough to raise the event.
    slider->SetValue(7.25f);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"SetAmount(7.25)", "SetAmount(1.5)", "Ping"}));
}

TEST_F(Bindings, CodeListenersRunAfterTheBoundOnesAndCanBeRemoved) {
    BoundContent content(R"(, {"type": "Button", "fields": {"onClick": [)" + ClickBinding("Ping", "") +
                         "]}}");
    content.Load(engine);
    auto* receiver = GameObject::Find("Game")->GetComponent<Receiver>();
    auto* button = GameObject::Find("Canvas/Play")->GetComponent<Button>();
    // The returned id is the handle by which this one listener can be removed again.
    int id = button->onClick.AddListener([&] { receiver->calls.push_back("code"); });
    button->onClick.Invoke(); // as if pressed
    button->onClick.RemoveListener(id);
    button->onClick.Invoke();
    // The first call gives "Ping" and then "code"; the second, after the removal, gives "Ping"
    // alone.
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Ping", "code", "Ping"}));
    button->onClick.RemoveAllListeners();
    button->onClick.Invoke();
    // Three earlier entries and one more "Ping": RemoveAllListeners drops what code added and
    // leaves the bindings from content.
    EXPECT_EQ(receiver->calls.size(), 4u) << "authored bindings stay";
}

// The target exists at load, so the binding resolves; it is destroyed afterwards, and a press must
// then log an error that names the event, the button and the lost operation.
TEST_F(Bindings, ATargetGoneAtCallTimeIsLoggedClearly) {
    BoundContent content(R"(, {"type": "Button", "fields": {"onClick": [)" + ClickBinding("Ping", "") +
                         "]}}");
    content.Load(engine);
    Destroy(GameObject::Find("Game"));
    Frame();
    // Begins after the destruction, so the text holds only what the press logs.
    LogCapture log;
    GameObject::Find("Canvas/Play")->GetComponent<Button>()->Press();
    EXPECT_TRUE(log.Contains("'Button.onClick' on 'Canvas/Play': the target of 'Receiver.Ping' is gone"))
        << log.Text();
}

// The structure survives the round trip but the ids do not: references come back as names or paths
// from the scene root, "game" as "Game" and "panel" as "Canvas/Panel".
TEST_F(Bindings, WrittenBackAsTheyWereAuthored) {
    BoundContent content(R"(, {"type": "Button", "fields": {"onClick": [)" +
                         ClickBinding("SetTarget", R"({"ref": "panel"})") + "]}}");
    content.Load(engine);
    auto* button = GameObject::Find("Canvas/Play")->GetComponent<Button>();
    const FieldInfo* field = button->GetType().FindField("onClick");
    ASSERT_NE(field, nullptr);
    // The field's own writer gives a JSON list with one entry for each binding.
    nlohmann::json written = field->write(*button);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["operation"], "SetTarget");
    EXPECT_EQ(written[0]["component"], "Receiver");
    EXPECT_EQ(written[0]["target"], nlohmann::json({{"ref", "Game"}}));
    EXPECT_EQ(written[0]["arg"], nlohmann::json({{"ref", "Canvas/Panel"}}));
}

} // namespace
