/*
 * Feeds argument lists straight to ParseOptions, with no program started. Good lines must return a
 * result whose fields hold the given values; bad ones must return an empty result and leave a
 * message in the error string passed in. One test covers the play flags and two subcommands, the
 * other is a table of refused lines with a part of the message each must give.
 */
#include "app/host/Options.h"

#include <gtest/gtest.h>

using app::Options;
using app::ParseOptions;

namespace {

TEST(Options, ParsesEveryFlag) {
    std::string error;
    // The flags are given in one call, so a flag that took too many or too few arguments would
    // upset the ones after it; --headless and --log take no value.
    auto o =
        ParseOptions({"--headless",   "--content", "c",          "--scene", "3",        "--frames",  "10",
                      "--dt",         "0.05",      "--prefs",    "p",       "--script", "s.json",    "--log",
                      "--screenshot", "x.png",     "--at-frame", "4",       "--seed",   "4294967295"},
                     error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->contentDir, "c");
    EXPECT_EQ(o->scene, 3);
    EXPECT_EQ(o->frames, 10);
    EXPECT_DOUBLE_EQ(o->dt, 0.05);
    EXPECT_EQ(o->prefsDir, "p");
    EXPECT_EQ(o->scriptFile, "s.json");
    EXPECT_TRUE(o->log);
    EXPECT_EQ(o->screenshotFile, "x.png");
    EXPECT_EQ(o->screenshotFrame, 4);
    // The largest unsigned 32-bit number, which a signed 32-bit int could not hold.
    EXPECT_EQ(o->seed, 4294967295u);
    EXPECT_FALSE(ParseOptions({"--headless"}, error)->seed) << "players get a new game every time";

    auto v = ParseOptions({"validate", "dir"}, error);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->command, Options::Command::Validate);
    EXPECT_EQ(v->contentDir, "dir");

    // The flag stands before the folder, so --check must not be taken for the folder name.
    auto bake = ParseOptions({"bake-navmesh", "--check", "dir"}, error);
    ASSERT_TRUE(bake);
    EXPECT_EQ(bake->command, Options::Command::BakeNavMesh);
    EXPECT_TRUE(bake->checkOnly);
    EXPECT_EQ(bake->contentDir, "dir");
}

TEST(Options, RejectsBadCommandLines) {
    // Many rows sit just outside what is accepted. 4294967302 is 2^32 + 6 and would turn into 6 if
    // cut to 32 bits, 4294967296 is one past the largest seed, and " 3" has a leading blank that
    // strtol would skip. After --scene, -1 must be refused as a bad number, while --headless after
    // --content is refused as an option, although both begin with a dash.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--scene"}, "--scene needs a value"},
        {{"--scene", "-1"}, "--scene needs a whole number"},
        {{"--scene", "two"}, "--scene needs a whole number"},
        {{"--scene", "4294967302"}, "--scene needs a whole number from 0 to 2147483647"},
        {{"--scene", " 3"}, "--scene needs a whole number"},
        {{"--frames", "99999999999999999999"}, "--frames needs a whole number"},
        {{"--dt", "0"}, "--dt needs a positive number"},
        {{"--dt", "nan"}, "--dt needs a positive number"},
        {{"--dt", "inf"}, "--dt needs a positive number"},
        {{"--dt", "1e308"}, "--dt needs a positive number of seconds up to 1"},
        {{"--seconds", "x"}, "--seconds needs a finite number"},
        {{"--seconds", "nan"}, "--seconds needs a finite number"},
        {{"--seconds", "inf"}, "--seconds needs a finite number"},
        {{"--seconds", "1e999"}, "--seconds needs a finite number"},
        {{"--content", "--headless"}, "--content needs a value, got the option '--headless'"},
        {{"--screenshot", "--headless"}, "--screenshot needs a value, got the option '--headless'"},
        {{"--prefs", ""}, "--prefs needs a path, got an empty one"},
        {{"--script", ""}, "--script needs a path"},
        {{"--at-frame", "3"}, "--at-frame chooses the frame of --screenshot, which is missing"},
        {{"--seed", "-1"}, "--seed needs a whole number from 0 to 4294967295"},
        {{"--seed", "4294967296"}, "--seed needs a whole number"},
        {{"--fly"}, "unknown option '--fly'"},
        {{"validate", "a", "b"}, "at most one folder"},
        {{"validate", ""}, "validate needs a folder name"},
        {{"bake-navmesh", "a", "b"}, "takes --check and at most one folder"},
        {{"bake-navmesh", "--fly"}, "takes --check and at most one folder"},
        {{"bake-navmesh", ""}, "bake-navmesh needs a folder name"},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so a message left by an earlier row cannot satisfy this one.
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, error)) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
