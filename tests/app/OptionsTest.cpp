#include "app/host/Options.h"

#include <gtest/gtest.h>

using app::Options;
using app::ParseOptions;

namespace {

TEST(Options, ParsesEveryFlag) {
    std::string error;
    auto o = ParseOptions({"--headless", "--content", "c", "--scene", "3", "--frames", "10", "--dt", "0.05",
                           "--prefs", "p", "--script", "s.json", "--log", "--screenshot", "x.png",
                           "--at-frame", "4"},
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

    auto v = ParseOptions({"validate", "dir"}, error);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->command, Options::Command::Validate);
    EXPECT_EQ(v->contentDir, "dir");
}

TEST(Options, RejectsBadCommandLines) {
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
        {{"--fly"}, "unknown option '--fly'"},
        {{"validate", "a", "b"}, "at most one folder"},
        {{"validate", ""}, "validate needs a folder name"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, error)) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
