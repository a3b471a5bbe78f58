#include "engine/serialize/ContentLibrary.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace hudtest {
namespace {

int GameplayIndex() {
    engine::ContentLibrary library(test::SourceDir() / "content");
    const auto& scenes = library.scenePaths();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == "scenes/gameplay.json") return static_cast<int>(i);
    return -1;
}

// Level 1 of the shipped gameplay scene in the game program, driven a little and then told by its
// second checkpoint that the first was skipped. Headless; `extra` adds options.
int PlayMissedCheckpoint(std::string& output, const std::string& extra = {}) {
    std::filesystem::path convoy = test::BinaryDir() / "app/convoy";
    if (!std::filesystem::exists(convoy)) {
        output = "no game program at " + convoy.string();
        return -1;
    }
    const int scene = GameplayIndex();
    if (scene < 0) {
        output = "scenes/gameplay.json is not in the build order";
        return -1;
    }
    test::TempDir prefs;
    std::string script = (test::SourceDir() / "tests/game/hud/missed-checkpoint.json").string();
    return test::RunCommand(convoy.string() + " --headless --scene " + std::to_string(scene) + " --prefs " +
                                prefs.path().string() + " --script " + script + " --log" + extra,
                            output);
}

// Event log lines: frame, seconds, two spaces, the text.
double SecondsOf(const std::string& output, const std::string& text) {
    std::smatch m;
    if (!std::regex_search(output, m, std::regex("(^|\n) *[0-9]+ +([0-9.]+)  " + text + "(\n|$)"))) return -1;
    return std::stod(m[2]);
}

TEST(MissedCheckpoint, TheNotificationShowsItsMessageAndGoesAwayByItself) {
    std::string out;
    ASSERT_EQ(PlayMissedCheckpoint(out), 0) << out;
    const double shown = SecondsOf(out, "active LevelsUI/HUD/Notification = true");
    const double hidden = SecondsOf(out, "active LevelsUI/HUD/Notification = false");
    ASSERT_GE(shown, 0) << out;
    ASSERT_GT(hidden, shown) << out;
    // Its animation hides it after three and three quarter seconds of play.
    EXPECT_NEAR(hidden - shown, 3.75, 0.2) << out;
}

TEST(DocsPictures, MissedCheckpoint) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    std::string out;
    const std::string picture = std::string(dir) + "/missed-checkpoint.png";
    ASSERT_EQ(PlayMissedCheckpoint(out, " --screenshot " + picture + " --at-frame 130"), 0) << out;
    EXPECT_TRUE(std::filesystem::exists(picture)) << out;
}

} // namespace
} // namespace hudtest
