/*
 * Runs the built convoy program from the command line against fixture content and checks its exit
 * code and printed text. Each test builds a command, hands it to RunCommand with an output string,
 * then searches that string for a phrase. The exit codes tell outcomes apart: 0 for a normal end,
 * 1 for content that cannot be loaded, 2 for a bad option and 3 for a script that fails or times
 * out. Runs that play a scene keep their preferences in a temporary folder, so they start without
 * state from elsewhere.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::string Convoy() { return (test::BinaryDir() / "app/convoy").string(); }
std::string Fixture(const char* name) { return test::Fixture(name).string(); }

TEST(Program, HeadlessRunPrintsTheEventLogAndExits) {
    test::TempDir prefs;
    std::string out;
    int code = test::RunCommand(Convoy() + " --headless --content " + Fixture("small") +
                                    " --scene 0 --seconds 2 --log --prefs " + prefs.path().string(),
                                out);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("scene 0 first loaded"), std::string::npos) << out;
    EXPECT_NE(out.find("active World = true"), std::string::npos) << out;
    EXPECT_EQ(out.find("active World/Hidden"), std::string::npos) << "inactive objects stay quiet";
}

TEST(Program, ScriptWaitsCallsAndQuits) {
    test::TempDir dir;
    // The wait is met at frame 3, then the call asks for an operation Transform does not have. The
    // run ends with 3, and the message counts steps from 1.
    test::WriteFile(dir / "script.json", R"({"timeout": 5, "steps": [
        {"wait": {"frame": 3}, "call": {"object": "World", "component": "Transform", "operation": "Nothing"}}
    ]})");
    std::string out;
    int code = test::RunCommand(Convoy() + " --headless --content " + Fixture("small") + " --log --prefs " +
                                    dir.path().string() + " --script " + (dir / "script.json").string(),
                                out);
    EXPECT_EQ(code, 3) << out;
    EXPECT_NE(out.find("step 1: Transform has no operation 'Nothing'"), std::string::npos) << out;

    // World/Hidden stays inactive in this fixture, so the 1 second timeout ends the wait before
    // the quit is reached.
    test::WriteFile(dir / "wait.json",
                    R"({"timeout": 1, "steps": [{"wait": {"active": "World/Hidden"}, "quit": true}]})");
    code = test::RunCommand(Convoy() + " --headless --content " + Fixture("small") + " --prefs " +
                                dir.path().string() + " --script " + (dir / "wait.json").string(),
                            out);
    EXPECT_EQ(code, 3) << out;
    EXPECT_NE(out.find("step 1 was still waiting after"), std::string::npos) << out;

    // World/Hidden is inactive from the start, so the first step passes, and the second waits half
    // a second before it quits with 0.
    test::WriteFile(
        dir / "ok.json",
        R"({"steps": [{"wait": {"inactive": "World/Hidden"}}, {"wait": {"after": 0.5}, "quit": true}]})");
    code = test::RunCommand(Convoy() + " --headless --content " + Fixture("small") + " --prefs " +
                                dir.path().string() + " --script " + (dir / "ok.json").string(),
                            out);
    EXPECT_EQ(code, 0) << out;
}

TEST(Program, ValidateNamesFileObjectAndField) {
    std::string out;
    int code = test::RunCommand(Convoy() + " validate " + Fixture("broken"), out);
    EXPECT_NE(code, 0);
    EXPECT_NE(
        out.find(
            "scenes/level.json: object 'Town/Bank', component 'Behaviour', field 'colour': unknown field"),
        std::string::npos)
        << out;
    code = test::RunCommand(Convoy() + " validate " + Fixture("small"), out);
    EXPECT_EQ(code, 0) << out;
}

TEST(Program, ShippedContentValidates) {
    std::string out;
    int code = test::RunCommand(Convoy() + " validate " + (test::SourceDir() / "content").string(), out);
    EXPECT_EQ(code, 0) << out;
}

TEST(Program, BadCommandLineAndMissingContentFailClearly) {
    std::string out;
    EXPECT_EQ(test::RunCommand(Convoy() + " --frames many", out), 2);
    EXPECT_NE(out.find("--frames needs a whole number"), std::string::npos) << out;
    test::TempDir empty;
    // A new temporary folder holds no build.json, and the error must name that file.
    EXPECT_EQ(test::RunCommand(Convoy() + " --headless --frames 1 --content " + empty.path().string(), out),
              1);
    EXPECT_NE(out.find("build.json"), std::string::npos) << out;
}

} // namespace
