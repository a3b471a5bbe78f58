/*
 * Loads JSON scenes and templates into live objects and checks both the results and the wording of
 * the errors. A test writes a small content folder, then gives its path to
 * ContentLibrary::Validate, which returns a list of messages, or to an engine as its scene source,
 * which logs errors and loads what it can. Scenes are chosen by their position in build.json, so
 * the files must be written before the load. The last tests follow switches between scenes, at the
 * end of a frame and in the background.
 */
#include "Widgets.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "support/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace engine;
using test::Gadget;

namespace {

// A content folder written for one test: build.json plus the files given.
class ContentDir {
public:
    // The order of `scenes` gives the build indices. A listed scene is not created here, so a test
    // may leave one out to see it reported.
    explicit ContentDir(std::vector<std::string> scenes = {"scenes/a.json"}) {
        // A braced list of string-first pairs becomes a JSON object, so the layers come out as
        // {"8": "Player"}. Scenes may then use the layer by name and the tag Van.
        nlohmann::json build = {{"scenes", scenes}, {"layers", {{"8", "Player"}}}, {"tags", {"Van"}}};
        test::WriteFile(dir_ / "build.json", build.dump(2));
    }
    void Write(const std::string& path, const std::string& text) { test::WriteFile(dir_ / path, text); }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    test::TempDir dir_;
};

// Searches the current engine's objects for the full path from the root, such as "B/Crate 1/Lid".
// Inactive objects are found too, which the tests rely on; with no match the result is null.
GameObject* Object(const std::string& path) {
    for (const auto& o : Engine::Current().objects())
        if (o->Path() == path) return o.get();
    return nullptr;
}

TEST(Content, EveryFieldKindLoads) {
    ContentDir content;
    // The reference to "lid" is written inside the template, so each instance has to resolve it to
    // its own child.
    content.Write("templates/crate.json", R"({"object": {"name": "Crate", "components": [
        {"type": "Gadget", "fields": {"count": 1, "target": {"ref": "lid"}}}],
        "children": [{"id": "lid", "name": "Lid"}]}})");
    // A refers to B before B appears in the list, so references must not depend on the order of
    // objects. The crate under B overrides only `count`; its `target` still comes from the
    // template.
    content.Write("scenes/a.json", R"({"objects": [
      {"id": "a", "name": "A", "tag": "Van", "layer": "Player",
       "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
       "components": [{"type": "Gadget", "fields": {
          "count": 7, "speed": 2.5, "armed": true, "title": "hello", "mode": 1,
          "offset": [1, 2, 3], "turn": [0, 180, 0], "tint": "#ff8000", "mask": ["Player", 0],
          "numbers": [3, 1, 2], "stops": [{"label": "first", "wait": 1.5, "marker": {"ref": "b"}}],
          "target": {"ref": "b"}, "anchor": {"ref": "b"}, "partner": {"ref": "b", "component": "Gadget"},
          "crowd": [{"ref": "a"}, null, {"ref": "b"}], "spawn": "templates/crate.json"}}]},
      {"id": "b", "name": "B", "active": false, "components": [{"type": "Gadget", "enabled": false}],
       "children": [{"template": "templates/crate.json", "id": "c", "name": "Crate 1",
                     "overrides": {"Gadget": {"count": 5}}}]}
    ]})");
    Engine engine;
    engine.SetSceneSource(std::make_unique<ContentLibrary>(content.path()));
    LogCapture log;
    ASSERT_TRUE(engine.LoadSceneNow(0));
    // Checked before the fields, so that a loading error is shown with its text and not as a
    // puzzling wrong value.
    EXPECT_EQ(log.ErrorCount(), 0) << log.Text();

    GameObject* a = Object("A");
    GameObject* b = Object("B");
    ASSERT_TRUE(a && b);
    auto* g = a->GetComponent<Gadget>();
    EXPECT_EQ(a->tag(), "Van");
    EXPECT_EQ(a->layer(), 8);
    EXPECT_NEAR(a->transform().position().y, 2.0f, 1e-5f);
    EXPECT_EQ(g->count, 7);
    EXPECT_FLOAT_EQ(g->speed, 2.5f);
    EXPECT_TRUE(g->armed);
    EXPECT_EQ(g->title, "hello");
    EXPECT_EQ(g->mode, test::Mode::Drive);
    EXPECT_EQ(g->offset, Vector3(1, 2, 3));
    EXPECT_NEAR(g->turn.EulerAngles().y, 180.0f, 1e-3f);
    // The middle byte of #ff8000 is 0x80, which is 128 of 255.
    EXPECT_NEAR(g->tint.g, 128.0f / 255.0f, 1e-5f);
    // A mask may mix layer names and numbers: "Player" sets bit 8 and 0 sets bit 0, giving 257.
    EXPECT_EQ(g->mask.value, (1u << 8) | 1u);
    EXPECT_EQ(g->numbers, (std::vector<int>{3, 1, 2}));
    ASSERT_EQ(g->stops.size(), 1u);
    EXPECT_EQ(g->stops[0].label, "first");
    EXPECT_EQ(g->stops[0].marker.get(), b);
    EXPECT_EQ(g->target.get(), b);
    // The same {"ref": "b"} yields the object, its transform or a component, depending on the type
    // of the field.
    EXPECT_EQ(g->anchor.get(), &b->transform());
    EXPECT_EQ(g->partner.get(), b->GetComponent<Gadget>());
    EXPECT_EQ(g->crowd.size(), 3u);
    // A null entry keeps its place in the list, so the later elements do not shift.
    EXPECT_EQ(g->crowd[1], nullptr);
    EXPECT_TRUE(g->spawn);
    EXPECT_EQ(g->awakeCount, 1);

    // Inactive and disabled as authored; the template instance keeps its own ids.
    auto* bg = b->GetComponent<Gadget>();
    EXPECT_FALSE(b->activeSelf());
    EXPECT_FALSE(bg->enabled());
    // B is inactive and its Gadget disabled, so Awake must not have run, while the one on A has
    // run once.
    EXPECT_EQ(bg->awakeCount, 0);
    GameObject* crate = Object("B/Crate 1");
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->GetComponent<Gadget>()->count, 5);
    // The lid of this very crate, found through the template's own id and not through an id in the
    // scene.
    EXPECT_EQ(crate->GetComponent<Gadget>()->target.get(), Object("B/Crate 1/Lid"));

    // Instantiate at run time: hooks have run when it returns.
    GameObject* copy = Instantiate(g->spawn, Vector3(0, 5, 0), Quaternion::Identity());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetComponent<Gadget>()->awakeCount, 1);
    EXPECT_NEAR(copy->transform().position().y, 5.0f, 1e-5f);
    // The copy's reference must lead to the copy's own first child, not to the lid of the crate
    // already in the scene.
    EXPECT_EQ(copy->GetComponent<Gadget>()->target.get(), &copy->transform().GetChild(0)->gameObject());
}

TEST(Content, ReferencesReachBelowAnObjectByPath) {
    ContentDir content;
    // These children have no ids, so the scene can reach them only by a path of names below the
    // crate.
    content.Write("templates/crate.json", R"({"object": {"name": "Crate",
        "children": [{"name": "Lid", "children": [{"name": "Handle", "components": [{"type": "Gadget"}]}]}]}})");
    // Each path starts below the referenced object, so "Lid/Handle" from id "c" means Crate
    // 1/Lid/Handle. The three fields again ask for an object, a transform and a component.
    content.Write("scenes/a.json", R"({"objects": [
      {"name": "A", "components": [{"type": "Gadget", "fields": {
          "target": {"ref": "c", "path": "Lid"}, "anchor": {"ref": "c", "path": "Lid/Handle"},
          "partner": {"ref": "c", "path": "Lid/Handle", "component": "Gadget"}}}]},
      {"template": "templates/crate.json", "id": "c", "name": "Crate 1"}
    ]})");
    Engine engine;
    engine.SetSceneSource(std::make_unique<ContentLibrary>(content.path()));
    LogCapture log;
    ASSERT_TRUE(engine.LoadSceneNow(0));
    EXPECT_EQ(log.ErrorCount(), 0) << log.Text();
    auto* g = Object("A")->GetComponent<Gadget>();
    GameObject* handle = Object("Crate 1/Lid/Handle");
    ASSERT_TRUE(handle);
    EXPECT_EQ(g->target.get(), Object("Crate 1/Lid"));
    EXPECT_EQ(g->anchor.get(), &handle->transform());
    EXPECT_EQ(g->partner.get(), handle->GetComponent<Gadget>());
}

// One broken scene and what its error must say. `name` also becomes part of the test's name, so it
// must be unique and made only of characters gtest accepts there.
struct BadCase {
    const char* name;
    const char* scene;               // objects of scene a.json
    std::vector<std::string> expect; // substrings of one error message
};

// ctest lists the printed parameter beside each case: the name, not the bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadContent : public ::testing::TestWithParam<BadCase> {};

// Checks the same broken folder twice: first through Validate for a message that names the place,
// then through a real load, which must log errors and still succeed.
TEST_P(BadContent, NamesFileObjectComponentAndField) {
    const BadCase& c = GetParam();
    ContentDir content;
    // Written for every case, though only some scenes use them: a sound template to override, and
    // one that contains itself.
    content.Write("templates/t.json", R"({"object": {"name": "T", "components": [{"type": "Gadget"}]}})");
    content.Write("templates/loop.json", R"({"object": {"template": "templates/loop.json"}})");
    // The text goes between the list's brackets, so a case can supply several objects separated by
    // commas, as the duplicate id case does.
    content.Write("scenes/a.json", std::string(R"({"objects": [)") + c.scene + "]}");
    auto errors = ContentLibrary::Validate(content.path());
    ASSERT_FALSE(errors.empty());
    bool found = false;
    for (const auto& e : errors) {
        // Starts afresh for each message: the expected parts must all stand in one message, not be
        // scattered over several.
        bool all = true;
        for (const auto& part : c.expect)
            all &= e.find(part) != std::string::npos;
        found |= all;
    }
    // Gathers every message so that a failure shows what was reported instead.
    std::string listed;
    for (const auto& e : errors)
        listed += e + "\n";
    EXPECT_TRUE(found) << "errors were:\n" << listed;

    // The game never crashes on it: the scene still loads what it can.
    Engine engine;
    engine.SetSceneSource(std::make_unique<ContentLibrary>(content.path()));
    LogCapture log;
    // Loading returns true even with bad content; the faults show up only in the log.
    EXPECT_TRUE(engine.LoadSceneNow(0));
    EXPECT_GT(log.ErrorCount(), 0);
    // Runs the hooks and updates of whatever was loaded, to show that a partly filled scene can be
    // played.
    engine.RunFrames(2);
}

// Messages give an object by its path from the root, as in 'Car/Wheel', and a list element by its
// index from zero: in [1, "x"] the bad one is numbers[1]. Records inside lists combine both, as in
// stops[0].lable. The function at the end turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Content, BadContent,
    ::testing::Values(
        BadCase{"UnknownComponent",
                R"({"name": "Car", "components": [{"type": "Engine9"}]})",
                {"scenes/a.json", "object 'Car'", "component 'Engine9'", "unknown component type"}},
        BadCase{
            "UnknownField",
            R"({"name": "Car", "children": [{"name": "Wheel", "components": [{"type": "Gadget", "fields": {"spead": 1}}]}]})",
            {"scenes/a.json", "object 'Car/Wheel'", "component 'Gadget'", "field 'spead'", "unknown field"}},
        BadCase{"WrongType",
                R"({"name": "Car", "components": [{"type": "Gadget", "fields": {"speed": "fast"}}]})",
                {"object 'Car'", "field 'speed'", "expected a number, got \"fast\""}},
        BadCase{"NotAWholeNumber",
                R"({"name": "Car", "components": [{"type": "Gadget", "fields": {"count": 1.5}}]})",
                {"field 'count'", "expected a whole number"}},
        BadCase{"BadListElement",
                R"({"name": "Car", "components": [{"type": "Gadget", "fields": {"numbers": [1, "x"]}}]})",
                {"field 'numbers[1]'", "expected a whole number"}},
        BadCase{
            "BadRecordField",
            R"({"name": "Car", "components": [{"type": "Gadget", "fields": {"stops": [{"lable": "x"}]}}]})",
            {"field 'stops[0].lable'", "unknown field"}},
        BadCase{
            "DanglingReference",
            R"({"name": "Car", "components": [{"type": "Gadget", "fields": {"target": {"ref": "ghost"}}}]})",
            {"object 'Car'", "component 'Gadget'", "field 'target'", "no object with id 'ghost'"}},
        BadCase{
            "ReferenceWithoutTheComponent",
            R"({"id": "x", "name": "Car", "components": [{"type": "Gadget", "fields": {"partner": {"ref": "y"}}}]}, {"id": "y", "name": "Box"})",
            {"field 'partner'", "'Box' (id 'y') has no Gadget"}},
        BadCase{
            "ReferenceToAMissingChild",
            R"({"name": "Car", "components": [{"type": "Gadget", "fields": {"target": {"ref": "w", "path": "Nut"}}}]}, {"id": "w", "name": "Wheel"})",
            {"field 'target'", "'Wheel' (id 'w') has no child 'Nut'"}},
        BadCase{
            "ReferenceWithAnEmptyPath",
            R"({"id": "w", "name": "Car", "components": [{"type": "Gadget", "fields": {"target": {"ref": "w", "path": ""}}}]})",
            {"field 'target'", "must name a child"}},
        BadCase{"DuplicateId",
                R"({"id": "x", "name": "One"}, {"id": "x", "name": "Two"})",
                {"object 'Two'", "duplicate id 'x'"}},
        BadCase{"UnknownLayer",
                R"({"name": "Car", "layer": "Flying"})",
                {"object 'Car'", "unknown layer \"Flying\""}},
        BadCase{"UnknownTag", R"({"name": "Car", "tag": "Vann"})", {"object 'Car'", "unknown tag 'Vann'"}},
        BadCase{"BadVector",
                R"({"name": "Car", "transform": {"position": [1, 2]}})",
                {"object 'Car'", "field 'transform.position'", "a list of 3 numbers"}},
        BadCase{"MisspelledObjectKey",
                R"({"name": "Car", "componets": []})",
                {"object 'Car'", "unknown key 'componets'"}},
        BadCase{"MissingTemplate",
                R"({"template": "templates/none.json", "name": "Ghost"})",
                {"templates/none.json", "cannot read"}},
        BadCase{"TemplateCycle",
                R"({"template": "templates/loop.json", "name": "Loop"})",
                {"templates/loop.json", "contains itself"}},
        BadCase{"OverrideOfMissingComponent",
                R"({"template": "templates/t.json", "name": "T1", "overrides": {"Plain": {}}})",
                {"object 'T1'", "component 'Plain'", "does not have"}},
        BadCase{
            "PathOutsideContent",
            R"({"name": "Car", "components": [{"type": "Gadget", "fields": {"spawn": "../secret.json"}}]})",
            {"field 'spawn'", "stay inside the content folder"}},
        BadCase{"DisablingAPlainComponent",
                R"({"name": "Car", "components": [{"type": "Plain", "enabled": false}]})",
                {"component 'Plain'", "cannot be disabled"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Content, MalformedFilesAreReportedWithTheirPath) {
    ContentDir content({"scenes/a.json", "scenes/missing.json"});
    // The value after "name" is missing, so parsing fails. The second listed scene is not written
    // at all, which gives the other kind of error.
    content.Write("scenes/a.json", "{ \"objects\": [ {\"name\": } ] }");
    auto errors = ContentLibrary::Validate(content.path());
    // One message per bad file, in the order build.json lists them; a broken first scene must not
    // keep the second from being checked.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("scenes/a.json: not valid JSON"), std::string::npos);
    EXPECT_NE(errors[1].find("scenes/missing.json: cannot read"), std::string::npos);
}

// Marks its own object as soon as it awakes, so that the object is kept when the next scene
// replaces this one.
class Survivor : public Behaviour {
    CONVOY_COMPONENT(Survivor, Behaviour)
public:
    void Awake() override { DontDestroyOnLoad(&gameObject()); }
};
// The scene file below asks for this component by the string "Survivor", so the type has to be
// known by name before the scene loads.
CONVOY_REGISTER(Survivor)

TEST(Scenes, LoadByIndexWithSurvivorsAndHooks) {
    ContentDir content({"scenes/a.json", "scenes/b.json"});
    // Only OnlyA has "log" set, so only its changes of active state should appear among the
    // events.
    content.Write("scenes/a.json", R"({"objects": [{"name": "Keeper", "components": [{"type": "Survivor"}]},
                                                   {"name": "OnlyA", "log": true}]})");
    content.Write("scenes/b.json", R"({"objects": [{"name": "OnlyB"}]})");
    Engine engine;
    engine.SetSceneSource(std::make_unique<ContentLibrary>(content.path()));
    std::vector<std::string> events;
    // The listener writes into a local vector by reference, so it is removed before the test ends.
    int listener = EventLog::AddListener([&](std::string_view line) { events.emplace_back(line); });
    int resets = 0;
    engine.AddSceneLoadingHook([&] { ++resets; });

    ASSERT_TRUE(engine.LoadSceneNow(0));
    // Moves the level clock well away from zero; otherwise the zero expected after the switch
    // would prove nothing.
    engine.RunFrames(30);
    EXPECT_GT(Time::TimeSinceLevelLoad(), 0.4f);
    // Only asks for the switch. The old scene stays whole until the following tick carries it out.
    engine.LoadScene(1);
    EXPECT_NE(GameObject::Find("OnlyA"), nullptr) << "the switch waits for the end of the frame";
    engine.Tick(1.0 / 60);
    EXPECT_EQ(engine.activeScene().buildIndex(), 1);
    EXPECT_EQ(GameObject::Find("OnlyA"), nullptr);
    EXPECT_NE(GameObject::Find("OnlyB"), nullptr);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    EXPECT_EQ(Time::TimeSinceLevelLoad(), 0.0f);
    // The hook runs once per load: for the immediate load of scene 0 and for the switch to scene
    // 1.
    EXPECT_EQ(resets, 2);
    EventLog::RemoveListener(listener);
    // The order matters too: a scene is announced before its objects become active, and the old
    // objects go inactive before the new scene is announced.
    EXPECT_EQ(events, (std::vector<std::string>{"scene 0 a loaded", "active OnlyA = true",
                                                "active OnlyA = false", "scene 1 b loaded"}));

    LogCapture log;
    // Valid indices are 0 and 1. A wrong one is reported during the call itself, with no tick
    // needed.
    engine.LoadScene(7);
    EXPECT_TRUE(log.Contains("LoadScene(7): no scene with that build index (2 scenes)"));
}

TEST(Scenes, BackgroundLoadReportsProgressAndSwitchesWhenDone) {
    ContentDir content({"scenes/a.json", "scenes/b.json"});
    content.Write("scenes/a.json", R"({"objects": [{"name": "A"}]})");
    // Builds a scene of 300 objects, B0 to B299, with a comma before each one but the first, so
    // the background load has real work to do.
    std::string many = R"({"objects": [)";
    for (int i = 0; i < 300; ++i)
        many += std::string(i ? "," : "") + R"({"name": "B)" + std::to_string(i) + R"("})";
    content.Write("scenes/b.json", many + "]}");
    Engine engine;
    engine.SetSceneSource(std::make_unique<ContentLibrary>(content.path()));
    ASSERT_TRUE(engine.LoadSceneNow(0));
    auto op = engine.LoadSceneAsync(1);
    float last = 0;
    // Frames go on while the worker reads; give it real time as a game's frames would.
    for (int i = 0; i < 2000 && !op->isDone(); ++i) {
        // Progress may stand still between frames but must not go back or pass 1.
        EXPECT_GE(op->progress(), last);
        last = op->progress();
        EXPECT_LE(last, 1.0f);
        engine.Tick(1.0 / 60);
        // The loop gives up after 2000 passes, at least four seconds of sleep in all, so a load
        // that hangs fails at the next check and does not block the run.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(engine.activeScene().buildIndex(), 1);
    // B299 is the last object in the file, so finding it shows that the list was built to its end.
    EXPECT_NE(GameObject::Find("B299"), nullptr);
}

} // namespace
