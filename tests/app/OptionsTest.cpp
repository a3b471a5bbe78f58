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
        {{"--dt", "0"}, "--dt needs a positive number"},
        {{"--seconds", "x"}, "--seconds needs a positive number"},
        {{"--fly"}, "unknown option '--fly'"},
        {{"validate", "a", "b"}, "at most one folder"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, error)) << c.args[0];
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
