#include "game/missions/Timer.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Outcome {
    int code = -1;
    std::string out;
};

// Runs the game program headless on `prefs` and returns its exit code and output (event log included).
Outcome Play(const std::filesystem::path& content, const std::filesystem::path& prefs, int scene,
             const std::filesystem::path& script) {
    Outcome r;
    std::filesystem::path convoy = test::BinaryDir() / "tests/convoy-test";
    if (!std::filesystem::exists(convoy)) {
        r.out = "no game program at " + convoy.string();
        return r;
    }
    std::string command = convoy.string() + " --headless --content " + content.string() + " --scene " +
                          std::to_string(scene) + " --prefs " + prefs.string() + " --script " +
                          script.string() + " --log";
    r.code = test::RunCommand(command, r.out);
    return r;
}

std::filesystem::path Content() { return test::SourceDir() / "content"; }
std::filesystem::path Script(const std::string& name) { return test::Fixture("frontend/scripts/" + name); }

// The frame of the first event-log line whose text matches `text` (a regular expression), or -1.
long FrameOf(const std::string& out, const std::string& text) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("(^|\n) *([0-9]+) +[0-9.]+  " + text + "(\n|$)"))) return -1;
    return std::stol(m[2].str());
}
bool HasLine(const std::string& out, const std::string& text) { return FrameOf(out, text) >= 0; }
std::string Captured(const std::string& out, const std::string& text) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("  " + text + "(\n|$)")) ? m[1].str() : std::string();
}

// From the first start with an empty store to the gameplay scene on level 1, through every menu
// the way a player taps them.
TEST(FrontEndFlow, FirstStartReachesLevelOneThroughTheMenus) {
    test::TempDir prefs;
    Outcome run = Play(Content(), prefs.path(), 0, Script("play-to-level-1.json"));
    ASSERT_EQ(run.code, 0) << run.out;
    const std::string& out = run.out;

    // The consent panel waits: nothing loads until the accept, and the menu follows 8 s after it.
    long accept = FrameOf(out, "call Canvas/Consent/Panel/Accept Button.Press\\(\\)");
    long menu = FrameOf(out, "scene 1 mainmenu loaded");
    ASSERT_GT(accept, 0) << out;
    EXPECT_GE(accept * kFrame, 3.0);
    EXPECT_NEAR((menu - accept) * kFrame, 8.0, 2 * kFrame) << out;
    EXPECT_LT(FrameOf(out, "pref UserConsent = 1"), menu);
    EXPECT_TRUE(HasLine(out, "analytics UserConsentAccept"));
    long appOpen = FrameOf(out, "ads app-open");
    EXPECT_NEAR((appOpen - accept) * kFrame, 5.0, 2 * kFrame) << out;

    // Every move is one build index, in order.
    long last = menu;
    for (const char* scene :
         {"scene 2 modeselection loaded", "scene 3 levelselection loaded", "scene 4 weaponshop loaded",
          "scene 5 loading loaded", "scene 6 gameplay loaded"}) {
        long at = FrameOf(out, scene);
        EXPECT_GT(at, last) << scene << "\n" << out;
        last = at;
    }
    EXPECT_TRUE(HasLine(out, "pref SoundVolume = 1"));
    EXPECT_TRUE(HasLine(out, "pref MusicVolume = 1"));
    EXPECT_TRUE(HasLine(out, "pref LevelsUnlocked = 1"));
    EXPECT_TRUE(HasLine(out, "level menu: 1 of 10 unlocked, level 1 best --:-- stars 0 playable"));
    EXPECT_TRUE(HasLine(out, "pref Gun0 = 1"));
    EXPECT_TRUE(HasLine(out, "pref Gun1 = 1"));
    EXPECT_TRUE(HasLine(out, "weapon shop: cash 0, gun 1 selected, owned 0 1"));
    // The loading scene reports its progress from 0%, in whole percent.
    EXPECT_TRUE(HasLine(out, "loading 0%"));
    EXPECT_FALSE(HasLine(out, "loading [0-9]*[^0-9%\n][^\n]*"));
    // Story mode, level 1.
    EXPECT_GT(FrameOf(out, "active GameController/[^\n]*Level 1 = true"), last) << out;
    EXPECT_FALSE(HasLine(out, "active GameController/[^\n]*Free = true"));
}

// A second start on the same store: no consent panel, level 2 unlocked, the cash of level 1 in the
// shop and the stars and best time on the first card. Level 1 is completed in between by the level
// sequencer's own completion path.
TEST(FrontEndFlow, ASecondStartShowsTheProgressOfTheFirst) {
    test::TempDir prefs;
    Outcome first = Play(Content(), prefs.path(), 0, Script("play-to-level-1.json"));
    ASSERT_EQ(first.code, 0) << first.out;
    Outcome level =
        Play(test::Fixture("spine"), prefs.path(), 3, test::Fixture("spine/scripts/complete-level-1.json"));
    ASSERT_EQ(level.code, 0) << level.out;
    ASSERT_TRUE(HasLine(level.out, "pref LevelsUnlocked = 2")) << level.out;
    std::string seconds = Captured(level.out, "pref levelTimeValue1 = ([0-9]+)");
    ASSERT_FALSE(seconds.empty()) << level.out;
    std::string best = game::Timer::FormatTime(std::stoi(seconds));

    Outcome second = Play(Content(), prefs.path(), 0, Script("check-progress.json"));
    ASSERT_EQ(second.code, 0) << second.out;
    const std::string& out = second.out;
    EXPECT_EQ(FrameOf(out, "active Canvas/Consent/Panel = false"), 1) << out;
    EXPECT_FALSE(HasLine(out, "pref UserConsent = 1"));
    EXPECT_NEAR(FrameOf(out, "scene 1 mainmenu loaded") * kFrame, 8.0, 2 * kFrame) << out;
    EXPECT_TRUE(HasLine(out, "level menu: 2 of 10 unlocked, level 2 best --:-- stars 0 playable")) << out;
    EXPECT_TRUE(HasLine(out, "level menu: 2 of 10 unlocked, level 1 best " + best + " stars 3 playable"))
        << out;
    EXPECT_TRUE(HasLine(out, "weapon shop: cash 5000, gun 0 selected, owned 0 1")) << out;
    EXPECT_FALSE(HasLine(out, "pref LevelsUnlocked = [0-9]+")) << "the menu only reads it now";
}

} // namespace
