// Content that is damaged or hostile: each file is an error with its place, never a crash, and the
// scene keeps what it could build.

#include "Widgets.h"
#include "engine/core/Log.h"
#include "engine/serialize/ContentFile.h"
#include "engine/serialize/Fields.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using test::Gadget;

namespace {

// Repeats open levels times, writes inner once, then repeats close as often: Nested("[", "1", "]",
// 3) gives [[[1]]]. Zero levels give inner alone; a negative count must not be passed, since the
// reserve casts it to size_t.
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int levels) {
    std::string text;
    // The exact final length, so even the largest case grows the string once: 30000 levels of
    // one-character brackets around "1" are 60001 bytes.
    text.reserve((open.size() + close.size()) * static_cast<size_t>(levels) + inner.size());
    for (int i = 0; i < levels; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

// Gadget fields, as a component of an object named "Bad".
std::string BadGadget(const std::string& fields) {
    return R"({"name": "Bad", "components": [{"type": "Gadget", "fields": )" + fields + "}]}";
}

// One damaged input and the message it must cause. The damage sits either in object itself or in
// badTemplate, which object then names as its template.
struct HostileCase {
    // Becomes the suffix of the test name, so it must be unique in the list and hold nothing but
    // letters, digits and underscores.
    const char* name;
    std::string object;              // an object of the scene, beside a sound one
    std::string badTemplate;         // text of templates/bad.json, when the case needs it
    // All of them must occur in the same message, in any order; parts spread over two errors do
    // not count as a match.
    std::vector<std::string> expect; // substrings of one error message
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter; without it the
// listing would show the raw bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileContent : public ::testing::TestWithParam<HostileCase> {};

// Runs the same folder through both ways in: Validate must return the expected message, then a
// real load must log errors and still build the sound object.
TEST_P(HostileContent, IsAnErrorWithItsPlaceAndTheRestLoads) {
    const HostileCase& c = GetParam();
    test::TempDir dir;
    test::WriteFile(dir / "build.json", R"({"scenes": ["scenes/a.json"]})");
    if (!c.badTemplate.empty()) test::WriteFile(dir / "templates/bad.json", c.badTemplate);
    // Made for every case, though only TemplateThatIsAFolder refers to it. The name ends in .json
    // so that nothing but the file type gives it away.
    std::filesystem::create_directories(dir / "templates/folder.json");
    // The object text is spliced in after a comma, so each case has to supply exactly one JSON
    // object; an empty string would leave a trailing comma and break the whole scene file.
    test::WriteFile(dir / "scenes/a.json", R"({"objects": [{"name": "Sound"}, )" + c.object + "]}");

    auto errors = ContentLibrary::Validate(dir.path());
    std::string listed;
    bool found = false;
    for (const auto& e : errors) {
        // Starts true and is cleared by the first missing part, while found keeps a match from any
        // earlier error. Every message is also collected, so a failure shows what was reported
        // instead.
        bool all = true;
        for (const auto& part : c.expect)
            all &= e.find(part) != std::string::npos;
        found |= all;
        listed += e + "\n";
    }
    EXPECT_TRUE(found) << "errors were:\n" << listed;

    Engine engine;
    engine.SetSceneSource(std::make_unique<ContentLibrary>(dir.path()));
    // Has to exist before the load, whose errors it counts.
    LogCapture log;
    // The load reports success in spite of the damaged object: a content error costs that object
    // or field, not the scene.
    ASSERT_TRUE(engine.LoadSceneNow(0));
    EXPECT_GT(log.ErrorCount(), 0);
    EXPECT_TRUE(GameObject::Find("Sound")) << "the sound object of the scene is built";
    // Nothing is checked after these frames; they show that a partly built scene can also be
    // updated without a crash.
    engine.RunFrames(2);
}

// The scene side of the cases whose damage lies in the template text.
const std::string kTemplateInstance = R"({"template": "templates/bad.json", "name": "Inst"})";

// The limits are met at different stages. 1e999 exceeds even a double (about 1.8e308), so parsing
// fails and no field is named; 1e300 fits a double but not a float (about 3.4e38), so the field
// reports it. The integers are picked to look harmless if cut to 32 bits: 4294967302 is 2^32 + 6
// and would become 6, and 4294967304 would become layer 8. Each nested child adds two levels, an
// object and a list.
INSTANTIATE_TEST_SUITE_P(
    Content, HostileContent,
    ::testing::Values(
        HostileCase{
            "NumberTooLargeForADouble",
            kTemplateInstance,
            R"({"object": {"name": "T", "components": [{"type": "Gadget", "fields": {"speed": 1e999}}]}})",
            {"templates/bad.json", "not valid JSON", "number overflow"}},
        HostileCase{"FiveHundredDigits",
                    kTemplateInstance,
                    R"({"object": {"name": "T", "components": [{"type": "Gadget", "fields": {"count": )" +
                        std::string(500, '9') + "}}]}}",
                    {"templates/bad.json", "not valid JSON", "number overflow"}},
        HostileCase{"ThirtyThousandNestedLists",
                    kTemplateInstance,
                    R"({"object": {"name": "T", "components": [{"type": "Gadget", "fields": {"numbers": )" +
                        Nested("[", "1", "]", 30000) + "}}]}}",
                    {"templates/bad.json", "nested deeper than 256"}},
        HostileCase{"TwentyThousandNestedChildren",
                    kTemplateInstance,
                    R"({"object": )" + Nested(R"({"name": "C", "children": [)", "{}", "]}", 20000) + "}",
                    {"templates/bad.json", "nested deeper than 256"}},
        HostileCase{"WholeNumberTooLargeForAnInt",
                    BadGadget(R"({"count": 1e12})"),
                    "",
                    {"object 'Bad'", "component 'Gadget'", "field 'count'", "whole number from"}},
        HostileCase{"IntegerTooLargeForAnInt",
                    BadGadget(R"({"numbers": [1, 4294967302]})"),
                    "",
                    {"object 'Bad'", "field 'numbers[1]'", "whole number from"}},
        HostileCase{"NumberTooLargeForAFloat",
                    BadGadget(R"({"speed": 1e300})"),
                    "",
                    {"object 'Bad'", "field 'speed'", "out of range"}},
        HostileCase{"PositionTooLargeForAFloat",
                    R"({"name": "Far", "transform": {"position": [1e300, 0, 0]}})",
                    "",
                    {"object 'Far'", "field 'transform.position'"}},
        HostileCase{"LayerNumberBeyondAnInt",
                    R"({"name": "L", "layer": 4294967304})",
                    "",
                    {"object 'L'", "unknown layer"}},
        HostileCase{"TemplateThatIsAFolder",
                    R"({"template": "templates/folder.json", "name": "F"})",
                    "",
                    {"object 'F'", "templates/folder.json", "a folder, not a file"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each file is shallow and parses without trouble; the depth arises only as templates instantiate
// one another, so this limit is separate from the one on nesting inside a single JSON text.
TEST(HostileTemplates, AChainDeeperThanTheLimitStopsThereAndKeepsWhatItBuilt) {
    test::TempDir dir;
    test::WriteFile(dir / "build.json", R"({"scenes": ["scenes/a.json"]})");
    // More than the limit of 256, so the build must stop before it reaches the last file.
    const int chain = 300;
    for (int i = 0; i < chain; ++i)
        test::WriteFile(dir / ("templates/t" + std::to_string(i) + ".json"),
                        R"({"object": {"name": "L", "children": [{"template": "templates/t)" +
                            std::to_string(i + 1) + R"(.json"}]}})");
    // Ends the chain with a real file, so that a missing template cannot be the reason for
    // stopping.
    test::WriteFile(dir / ("templates/t" + std::to_string(chain) + ".json"),
                    R"({"object": {"name": "End"}})");
    test::WriteFile(dir / "scenes/a.json", R"({"objects": [{"template": "templates/t0.json"}]})");

    Engine engine;
    engine.SetSceneSource(std::make_unique<ContentLibrary>(dir.path()));
    LogCapture log;
    ASSERT_TRUE(engine.LoadSceneNow(0));
    EXPECT_NE(log.Text().find("objects nested deeper than 256 levels"), std::string::npos) << log.Text();
    GameObject* root = GameObject::Find("L");
    ASSERT_TRUE(root);
    // Counts steps from parent to child, not objects: 256 objects in a line give 255 steps, hence
    // the limit minus one below. All levels share the name "L", so the result also relies on Find
    // having returned the outermost.
    int depth = 0;
    for (Transform* t = &root->transform(); t->childCount() > 0; t = t->GetChild(0))
        ++depth;
    EXPECT_EQ(depth, kMaxContentDepth - 1);
}

// The library lives outside the loop and carries the remembered failure from pass to pass. Created
// inside, it would read the mended file on the second pass and succeed.
TEST(HostileTemplates, AFailedTemplateIsReadOnceAndFailsForEveryInstance) {
    test::TempDir dir;
    test::WriteFile(dir / "build.json", R"({"scenes": []})");
    test::WriteFile(dir / "templates/broken.json", "{\"object\": ");
    ContentLibrary library(dir.path());
    for (int i = 0; i < 3; ++i) {
        // A new list and context for each pass, so a count of one proves that every instance gets
        // its own error, including those served without a read.
        std::vector<std::string> errors;
        ReadContext ctx("scenes/a.json", &errors, &library);
        EXPECT_FALSE(library.LoadTemplateData("templates/broken.json", ctx));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("templates/broken.json: not valid JSON"), std::string::npos) << errors[0];
        // Mended on disk after the first read: the library does not parse it again.
        test::WriteFile(dir / "templates/broken.json", R"({"object": {"name": "Fixed"}})");
    }
}

// Checks the guards in front of the parser: what may be read at all, then how deep the text may
// nest.
TEST(ContentFiles, ReadingRefusesWhatIsNotAFileOfSensibleSize) {
    test::TempDir dir;
    // 2050 bytes of otherwise valid JSON. The case passes a limit of 1024, which spares the test
    // from writing a file as large as the real limit.
    test::WriteFile(dir / "big.json", std::string(2048, ' ') + "{}");
    // The reasons have to differ because each calls for another remedy; /dev/null exists and is no
    // folder, yet is not a regular file either.
    struct Case {
        std::filesystem::path file;
        std::uintmax_t limit;
        const char* reason;
    } cases[] = {{dir.path(), kMaxContentFileBytes, "a folder, not a file"},
                 {dir / "none.json", kMaxContentFileBytes, "no such file"},
                 {dir / "big.json", 1024, "too large"},
                 {"/dev/null", kMaxContentFileBytes, "not a regular file"}};
    for (const Case& c : cases) {
        std::string text, reason;
        EXPECT_FALSE(ReadWholeFile(c.file, text, reason, c.limit)) << c.file;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.file << ": " << reason;
    }
    Json j;
    std::string reason;
    // The edge from both sides: exactly kMaxContentDepth lists are accepted and one more is
    // refused. The inner text is empty, so the innermost list is [] and the level count equals the
    // depth.
    EXPECT_TRUE(ParseJson(Nested("[", "", "]", kMaxContentDepth), j, reason)) << reason;
    EXPECT_FALSE(ParseJson(Nested("[", "", "]", kMaxContentDepth + 1), j, reason));
    EXPECT_NE(reason.find("nested deeper than 256"), std::string::npos) << reason;
}

} // namespace
