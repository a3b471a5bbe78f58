#include "engine/serialize/ContentLibrary.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace {

int YardIndex() {
    engine::ContentLibrary library(test::SourceDir() / "content");
    const auto& scenes = library.scenePaths();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == "scenes/yard.json") return static_cast<int>(i);
    return -1;
}

// The game program plays the on-foot yard headless with a script of the player's buttons.
TEST(YardRun, WalkingOffTheHighLedgeShowsTheHealthDropInTheLog) {
    const std::filesystem::path convoy = test::BinaryDir() / "app/convoy";
    ASSERT_TRUE(std::filesystem::exists(convoy)) << convoy;
    const int scene = YardIndex();
    ASSERT_GE(scene, 0) << "scenes/yard.json is not in the build order";
    test::TempDir prefs;
    const std::string command = convoy.string() + " --headless --scene " + std::to_string(scene) + " --prefs " +
                                prefs.path().string() + " --script " +
                                test::Fixture("onfoot/fall-from-high-ledge.json").string() + " --log";
    std::string out;
    ASSERT_EQ(test::RunCommand(command, out), 0) << out;
    // The health lines in order: the start, then the landing.
    const std::regex health("  health ([0-9]+) of 100");
    std::vector<int> shown;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), health); it != std::sregex_iterator(); ++it)
        shown.push_back(std::stoi((*it)[1]));
    ASSERT_EQ(shown.size(), 2u) << out;
    EXPECT_EQ(shown[0], 100);
    const int after = shown[1];
    // Two points a metre of the whole 8 m fall.
    EXPECT_GE(after, 100 - 17) << out;
    EXPECT_LE(after, 100 - 15) << out;
}

} // namespace
