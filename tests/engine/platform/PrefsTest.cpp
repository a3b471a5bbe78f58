/*
 * Drives the static Prefs functions, which share one open store across the process. The fixture
 * opens that store in a temporary folder and closes it afterwards; some tests close and reopen it
 * in between, to change folder or to read values back from disk. Lines sent to the event log are
 * collected by a short-lived listener made just before the writes it watches.
 */
#include "engine/platform/Prefs.h"

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Prefs;

// Collects event lines for as long as the object lives. The listener holds a pointer to this
// object, so it has to be removed before lines is destroyed, which the destructor body does. Each
// line is copied because a string_view does not own its text.
class EventLines {
public:
    EventLines()
        : id_(engine::EventLog::AddListener([this](std::string_view l) { lines.emplace_back(l); })) {}
    ~EventLines() { engine::EventLog::RemoveListener(id_); }
    std::vector<std::string> lines;

private:
    int id_;
};

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::Open(dir.path()); }
    void TearDown() override { Prefs::Close(); }
    test::TempDir dir;
};

struct WriteCase {
    std::function<void()> write;
    const char* line;
};

TEST_F(PrefsTest, EachWriteLogsOneEventLine) {
    const WriteCase cases[] = {
        {[] { Prefs::SetInt("PlayerCash", 5000); }, "pref PlayerCash = 5000"},
        {[] { Prefs::SetInt("levelTimeValue2", -17); }, "pref levelTimeValue2 = -17"},
        {[] { Prefs::SetInt("Gun0", 0); }, "pref Gun0 = 0"},
        {[] { Prefs::SetFloat("SoundVolume", 0.5f); }, "pref SoundVolume = 0.5"},
        {[] { Prefs::SetFloat("MusicVolume", 1.0f); }, "pref MusicVolume = 1"},
        {[] { Prefs::SetFloat("MusicVolume", 0.0f); }, "pref MusicVolume = 0"},
        {[] { Prefs::SetFloat("SoundVolume", 0.1f); }, "pref SoundVolume = 0.1"},
        {[] { Prefs::SetFloat("SoundVolume", 1.0f / 3.0f); }, "pref SoundVolume = 0.333333"},
        {[] { Prefs::SetFloat("SoundVolume", -12.125f); }, "pref SoundVolume = -12.125"},
        {[] { Prefs::SetFloat("SoundVolume", 1234567.0f); }, "pref SoundVolume = 1.23457e+06"},
    };
    for (const auto& c : cases) {
        // A fresh listener for each case, so lines holds just the one write. Floats show six
        // significant digits: 1234567 becomes 1.23457e+06 and 1/3 becomes 0.333333.
        EventLines events;
        c.write();
        EXPECT_EQ(events.lines, std::vector<std::string>{c.line});
    }
}

TEST_F(PrefsTest, AFailedWriteLogsNoEventLine) {
    Prefs::SetFloat("SoundVolume", 0.5f);
    // Made after the good write, whose own line would otherwise be collected too.
    EventLines events;
    engine::LogCapture log;
    Prefs::SetFloat("SoundVolume", std::nanf(""));
    EXPECT_TRUE(events.lines.empty());
    EXPECT_EQ(Prefs::GetFloat("SoundVolume"), 0.5f);
}

TEST_F(PrefsTest, ValuesGoToTheOpenedFolderAndComeBackAfterClose) {
    EXPECT_EQ(Prefs::Directory(), dir.path());
    EXPECT_EQ(engine::Application::PersistentDataPath(), dir.path());
    Prefs::SetInt("LevelsUnlocked", 3);
    Prefs::SetFloat("SoundVolume", 0.25f);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "prefs.sqlite"));
    Prefs::Close();
    Prefs::Open(dir.path());
    EXPECT_EQ(Prefs::GetInt("LevelsUnlocked"), 3);
    EXPECT_EQ(Prefs::GetFloat("SoundVolume"), 0.25f);
    EXPECT_EQ(Prefs::GetInt("SoundVolume"), 0);
    EXPECT_TRUE(Prefs::HasKey("SoundVolume"));
    EXPECT_FALSE(Prefs::HasKey("UserConsent"));
}

TEST_F(PrefsTest, ProgressLeftInTheEarlierDoubleFolderMovesUp) {
    const auto folder = dir / "data";
    Prefs::Open(folder / "CashConvoy");
    Prefs::SetInt("LevelsUnlocked", 3);
    Prefs::Close();
    // Called with the store closed, since it works on the folders themselves. The nested store's 3
    // moves up here. Later the outer store holds 4 and a new nested one holds 1, and the second
    // call leaves the 4 in place.
    Prefs::KeepEarlierProgress(folder);
    EXPECT_FALSE(std::filesystem::exists(folder / "CashConvoy"));
    Prefs::Open(folder);
    EXPECT_EQ(Prefs::GetInt("LevelsUnlocked"), 3);
    Prefs::SetInt("LevelsUnlocked", 4);
    Prefs::Close();
    // A store of its own is never replaced by an earlier one.
    Prefs::Open(folder / "CashConvoy");
    Prefs::SetInt("LevelsUnlocked", 1);
    Prefs::Close();
    Prefs::KeepEarlierProgress(folder);
    Prefs::Open(folder);
    EXPECT_EQ(Prefs::GetInt("LevelsUnlocked"), 4);
    Prefs::Close();
}

TEST_F(PrefsTest, TheDefaultFolderIsTheUsersDataFolder) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because setenv below may invalidate the pointer from getenv.
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    // With nothing open, the next use falls back to the default folder, which now follows the
    // changed variable.
    Prefs::Close();
    const auto expected = dir / "CashConvoy";
    EXPECT_EQ(Prefs::DefaultDirectory(), expected);
    EXPECT_EQ(Prefs::Directory(), expected);
    Prefs::SetInt("RateUs", 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(expected / "prefs.sqlite"));
    Prefs::Close();
    // A variable that was unset is restored as unset, not as empty. The checks above are EXPECTs,
    // so a failing one still gets here.
    if (saved)
        setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
