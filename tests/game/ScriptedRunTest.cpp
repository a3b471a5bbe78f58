#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace {

// Plays the spine fixture in the game program, headless, from the gameplay scene (build index 3)
// with a fresh preference store, and returns its exit code and output.
int Play(const std::string& script, std::string& output) {
    std::filesystem::path convoy = test::BinaryDir() / "tests/convoy-test";
    if (!std::filesystem::exists(convoy)) {
        output = "no game program at " + convoy.string();
        return -1;
    }
    test::TempDir prefs;
    std::string command = convoy.string() + " --headless --content " + test::Fixture("spine").string() +
                          " --scene 3 --prefs " + prefs.path().string() + " --script " +
                          test::Fixture("spine/scripts/" + script).string() + " --log";
    return test::RunCommand(command, output);
}

bool Has(const std::string& output, const std::string& line) {
    return output.find(line) != std::string::npos;
}

// Event log lines start with the frame and time; the text follows two spaces later.
bool HasLine(const std::string& output, const std::string& text) {
    return std::regex_search(output, std::regex("(^|\n) *[0-9]+ +[0-9.]+  " + text + "(\n|$)"));
}

size_t Position(const std::string& output, const std::string& text) {
    return output.find("  " + text + "\n");
}

TEST(ScriptedRun, FinishingLevelOneCompletesItAndSavesTheProgress) {
    std::string out;
    ASSERT_EQ(Play("complete-level-1.json", out), 0) << out;
    EXPECT_TRUE(HasLine(out, "scene 3 gameplay loaded")) << out;
    EXPECT_TRUE(HasLine(out, "active GameController/Levels/Level 1 = true")) << out;
    EXPECT_TRUE(
        HasLine(out, "call GameController/Levels/Level 1/A-DrivingTask ScriptedTaskController.Finish\\(\\)"))
        << out;
    EXPECT_TRUE(HasLine(out, "active GameController/Levels/Level 1/B-ShootingTask = true")) << out;
    EXPECT_TRUE(HasLine(out, "sound SetAchievementSound")) << out;
    EXPECT_TRUE(HasLine(out, "active LevelsUI/LevelCompleteScreen = true")) << out;
    EXPECT_TRUE(HasLine(out, "sound SetLevelCompleteSound")) << out;
    EXPECT_TRUE(HasLine(out, "pref LevelsUnlocked = 2")) << out;
    EXPECT_TRUE(HasLine(out, "pref StarLevel1 = 3")) << out;
    EXPECT_TRUE(HasLine(out, "pref PlayerCash = 5000")) << out;
    EXPECT_TRUE(HasLine(out, "pref levelTimeValue1 = [0-9]+")) << out;
    EXPECT_TRUE(HasLine(out, "active LevelsUI/LevelCompleteScreen/Stars/Star 3/Icon = true")) << out;
    EXPECT_FALSE(Has(out, "TimeRewardedVideoScreen = true")) << out;
    // The complete screen shows before the progress is saved.
    EXPECT_LT(Position(out, "active LevelsUI/LevelCompleteScreen = true"),
              Position(out, "pref StarLevel1 = 3"));
}

TEST(ScriptedRun, RunningOutOfTimeOffersMoreAndTheVideoResumesPlay) {
    std::string out;
    ASSERT_EQ(Play("time-runs-out.json", out), 0) << out;
    EXPECT_TRUE(HasLine(out, "pref levelTimeValue1 = 29")) << out;
    EXPECT_TRUE(HasLine(out, "active LevelsUI/TimeRewardedVideoScreen = true")) << out;
    EXPECT_TRUE(HasLine(out, "call LevelsUI/TimeRewardedVideoScreen/Watch Button.Press\\(\\)")) << out;
    EXPECT_TRUE(HasLine(out, "active LevelsUI/TimeRewardedVideoScreen = false")) << out;
    EXPECT_FALSE(Has(out, "TimesUpScreen = true")) << out;
    // Play went on at full speed: the tasks finish and the complete screen follows its scaled wait.
    EXPECT_TRUE(HasLine(out, "active LevelsUI/LevelCompleteScreen = true")) << out;
    // The level's own 30 s count for the stars, so none; the slower finish keeps the recorded 29 s.
    EXPECT_TRUE(HasLine(out, "pref StarLevel1 = 0")) << out;
    EXPECT_FALSE(HasLine(out, "pref levelTimeValue1 = 3[0-9]")) << out;
}

} // namespace
