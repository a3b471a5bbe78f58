// Bad command lines and bad files given to the program: each ends with its own message and exit
// code, never a crash, a hang or a silent default.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::string Convoy() { return (test::BinaryDir() / "app/convoy").string(); }

// Brackets open and close in equal number, so Nested(3) is [[[]]]: well-formed JSON that can be
// refused for its depth alone.
std::string Nested(int levels) {
    return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
}

struct BadInput {
    const char* name;
    // Passed through a shell, so '' in a case below reaches the program as an empty argument.
    std::string args;                                       // after the program; {dir} is a scratch folder
    std::vector<std::pair<std::string, std::string>> files; // written into {dir} first
    int exitCode;
    // Looked for anywhere in the captured output, so a case may give just the telling part.
    std::string message;
};

// GoogleTest finds this by the argument's type and prints a case with it; without it a failure
// would show the struct's raw bytes.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class ProgramInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(ProgramInput, FailsWithItsMessageAndExitCode) {
    const BadInput& c = GetParam();
    test::TempDir dir;
    // A folder named like a JSON file, for the cases that pass a folder where a file is expected.
    std::filesystem::create_directories(dir / "folder.json");
    for (const auto& [name, text] : c.files)
        test::WriteFile(dir / name, text);
    std::string args = c.args;
    // Replaces each {dir}, 5 characters long, until none is left: a script case has two, one from
    // kSmall's --prefs and one from its own --script. The search restarts from the front each
    // time, so the folder's path must not itself contain {dir} or the loop would not end.
    for (size_t at; (at = args.find("{dir}")) != std::string::npos;)
        args.replace(at, 5, dir.path().string());
    std::string small = test::Fixture("small").string();
    std::string out;
    // The working folder is the scratch folder, so a flag taken as a file name would show there.
    int code = test::RunCommand("cd " + dir.path().string() + " && " + Convoy() + " " + args, out);
    // Code and message are both checked because many cases share an exit code: 2 alone would not
    // show which option was refused.
    EXPECT_EQ(code, c.exitCode) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir / "--headless"));
}

// Kept as text with {dir} unfilled, since the scratch folder exists only once a test body runs.
const std::string kSmall = "--headless --prefs {dir}/prefs --content " + test::Fixture("small").string();
const std::string kScene = R"({"objects": [{"name": "World", "components": [{"type": "Transform"}]}]})";

// The exit code tells where the input failed: 2 for the command line, 1 for a script or content
// file. The last case expects 0: a run over a broken scene file still ends normally, but the error
// must be in the output. 4294967302 is 2^32 + 6 and would become 6 if cut to 32 bits; 1e999 is
// beyond the largest double, about 1.8e308; 1e308 still fits a double, so the upper limit of 1 has
// to stop it. Case names become part of the test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Program, ProgramInput,
    ::testing::Values(
        BadInput{"SecondsNaN", kSmall + " --seconds nan", {}, 2, "--seconds needs a finite number"},
        BadInput{"DtHuge", kSmall + " --dt 1e308", {}, 2, "--dt needs a positive number of seconds up to 1"},
        BadInput{"SceneThatWraps", kSmall + " --scene 4294967302", {}, 2, "--scene needs a whole number"},
        BadInput{"FlagAsAValue",
                 kSmall + " --screenshot --headless",
                 {},
                 2,
                 "--screenshot needs a value, got the option '--headless'"},
        BadInput{"EmptyPrefs", "--headless --prefs ''", {}, 2, "--prefs needs a path, got an empty one"},
        BadInput{"EmptyValidateFolder", "validate ''", {}, 2, "validate needs a folder name"},
        BadInput{"AtFrameWithoutScreenshot",
                 kSmall + " --at-frame 3",
                 {},
                 2,
                 "--at-frame chooses the frame of --screenshot"},
        BadInput{"ScriptNumberOverflow",
                 kSmall + " --script {dir}/s.json",
                 {{"s.json", R"({"steps": [{"wait": {"time": 1e999}, "quit": true}]})"}},
                 1,
                 "s.json: not valid JSON: number overflow"},
        BadInput{
            "ScriptNestedTooDeep",
            kSmall + " --script {dir}/s.json",
            {{"s.json",
              R"({"steps": [{"call": {"object": "World", "component": "Transform", "operation": "X", "arg": )" +
                  Nested(30000) + "}}]}"}},
            1,
            "nested deeper than 256"},
        BadInput{
            "ScriptArgBeyondAnInt",
            kSmall + " --script {dir}/s.json",
            {{"s.json",
              R"({"steps": [{"call": {"object": "World", "component": "Transform", "operation": "X", "arg": 4294967302}}]})"}},
            1,
            "step 1: \"arg\" must be"},
        BadInput{"ScriptIsAFolder", kSmall + " --script {dir}/folder.json", {}, 1, "a folder, not a file"},
        BadInput{
            "ContentNumberOverflow",
            "validate {dir}",
            {{"build.json", R"({"scenes": ["scenes/a.json"]})"},
             {"scenes/a.json", R"({"objects": [{"name": "A", "transform": {"position": [1e999, 0, 0]}}]})"}},
            1,
            "scenes/a.json: not valid JSON: number overflow"},
        BadInput{"ContentNestedTooDeep",
                 "validate {dir}",
                 {{"build.json", R"({"scenes": ["scenes/a.json"]})"}, {"scenes/a.json", Nested(30000)}},
                 1,
                 "scenes/a.json: not valid JSON: nested deeper than 256"},
        BadInput{"ContentSceneIsAFolder",
                 "validate {dir}",
                 {{"build.json", R"({"scenes": ["folder.json"]})"}},
                 1,
                 "folder.json: cannot read: a folder, not a file"},
        BadInput{"PlayWithAHugeNumber",
                 "--headless --frames 3 --prefs {dir}/prefs --content {dir}",
                 {{"build.json", R"({"scenes": ["scenes/a.json"]})"},
                  {"scenes/a.json", R"({"objects": [{"name": "A", "layer": 1e999}]})"}},
                 0,
                 "scenes/a.json: not valid JSON: number overflow"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
