/*
 * Exercises a store of int and float values kept by key in prefs.sqlite, using real files in
 * temporary folders. The usual path is to write through one PrefStore, let its scope end, then
 * open a second on the same folder, so that what is read back has come from disk. Other tests put
 * something unusable in the file's place first, and check that it is set aside under a new name
 * and an empty store started.
 */
#include "engine/platform/PrefStore.h"

#include "engine/core/Log.h"
#include "support/TestSupport.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>

namespace {

using engine::LogCapture;
using engine::PrefStore;
namespace fs = std::filesystem;

// Keys that would break a store that builds SQL from them or folds case.
const std::string Tricky = "it's \"quoted\"; DROP TABLE prefs; --";

struct IntCase {
    std::string key;
    int value;
};
// StarLevel3 and starlevel3 hold 3 and 2, so a store that folded them together would read 2 for
// both. Keys must be distinct, also from those in FloatCases, because the round-trip test writes
// both tables before it reads the values back.
const IntCase IntCases[] = {
    {"LevelsUnlocked", 1}, {"PlayerCash", INT_MAX}, {"Gun0", 0}, {"levelTimeValue3", -42}, {"StarLevel3", 3},
    {"starlevel3", 2},     {"", INT_MIN},           {Tricky, 7}, {"Уровень 1", 11},
};

struct FloatCase {
    std::string key;
    float value;
};
// The suffix on the Tricky key keeps it apart from the int of that name, which a float under the
// same key would replace. Values must come back as the very same float, so they are compared for
// equality and not within a tolerance.
const FloatCase FloatCases[] = {
    {"SoundVolume", 0.5f},
    {"MusicVolume", 1.0f},
    {"tenth", 0.1f},
    {"negative", -2.25f},
    {"tiny", FLT_TRUE_MIN},
    {"huge", FLT_MAX},
    {"infinite", std::numeric_limits<float>::infinity()},
    {Tricky + " float", 0.333333f},
};

void Run(sqlite3* db, const char* sql) {
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}

void MakeDatabase(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    Run(db, sql);
    sqlite3_close(db);
}

// Directory order is unspecified, so the caller checks that there is exactly one match before it
// uses the first.
std::vector<fs::path> SetAside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("prefs.sqlite.corrupt-"))
            found.push_back(entry.path());
    return found;
}

class PrefStoreTest : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(PrefStoreTest, ValuesRoundTripAndOutliveTheStore) {
    {
        PrefStore store(dir.path());
        EXPECT_TRUE(store.persistent());
        for (const auto& c : IntCases) {
            EXPECT_EQ(store.GetInt(c.key), 0) << c.key;
            EXPECT_FALSE(store.HasKey(c.key)) << c.key;
            EXPECT_TRUE(store.SetInt(c.key, c.value)) << c.key;
        }
        for (const auto& c : FloatCases) {
            EXPECT_EQ(store.GetFloat(c.key), 0.0f) << c.key;
            EXPECT_TRUE(store.SetFloat(c.key, c.value)) << c.key;
        }
        for (const auto& c : IntCases)
            EXPECT_EQ(store.GetInt(c.key), c.value) << c.key;
        for (const auto& c : FloatCases)
            EXPECT_EQ(store.GetFloat(c.key), c.value) << c.key;
    }
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite"));
    PrefStore reopened(dir.path());
    for (const auto& c : IntCases)
        EXPECT_EQ(reopened.GetInt(c.key), c.value) << c.key;
    for (const auto& c : FloatCases)
        EXPECT_EQ(reopened.GetFloat(c.key), c.value) << c.key;
    EXPECT_FALSE(reopened.HasKey("Gun1"));
}

TEST_F(PrefStoreTest, OverwritingKeepsTheLatestValue) {
    PrefStore store(dir.path());
    store.SetInt("StarLevel1", 3);
    store.SetInt("StarLevel1", 1);
    store.SetFloat("SoundVolume", 1.0f);
    store.SetFloat("SoundVolume", 0.25f);
    EXPECT_EQ(store.GetInt("StarLevel1"), 1);
    EXPECT_EQ(store.GetFloat("SoundVolume"), 0.25f);
}

// A key holds one value of one type. PlayerCash goes from int 5000 to float 2.5, after which
// GetInt gives 0 and GetFloat 2.5, even after reopening. A read as the wrong type must not convert
// or disturb the value: GetInt still finds 5000 after GetFloat gave 0.
TEST_F(PrefStoreTest, TheOtherTypeReadsAsAbsentAndWritingItReplacesTheType) {
    {
        PrefStore store(dir.path());
        store.SetInt("PlayerCash", 5000);
        store.SetFloat("MusicVolume", 0.75f);
        EXPECT_EQ(store.GetFloat("PlayerCash"), 0.0f);
        EXPECT_EQ(store.GetInt("MusicVolume"), 0);
        EXPECT_EQ(store.GetInt("PlayerCash"), 5000);

        store.SetFloat("PlayerCash", 2.5f);
        store.SetInt("MusicVolume", 1);
    }
    PrefStore store(dir.path());
    EXPECT_EQ(store.GetInt("PlayerCash"), 0);
    EXPECT_EQ(store.GetFloat("PlayerCash"), 2.5f);
    EXPECT_EQ(store.GetFloat("MusicVolume"), 0.0f);
    EXPECT_EQ(store.GetInt("MusicVolume"), 1);
}

// A stored 0 reads the same as an absent key, so presence must come from the key and not from the
// value. Keys match exactly, down to case and a trailing space.
TEST_F(PrefStoreTest, PresenceHoldsForAnyValue) {
    PrefStore store(dir.path());
    store.SetInt("RateUs", 0);
    store.SetFloat("SoundVolume", 0.0f);
    store.SetInt("UserConsent", -1);
    EXPECT_TRUE(store.HasKey("RateUs"));
    EXPECT_TRUE(store.HasKey("SoundVolume"));
    EXPECT_TRUE(store.HasKey("UserConsent"));
    EXPECT_FALSE(store.HasKey("rateus"));
    EXPECT_FALSE(store.HasKey("RateUs "));
}

TEST_F(PrefStoreTest, NaNIsRefusedAndTheOldValueStays) {
    PrefStore store(dir.path());
    store.SetFloat("SoundVolume", 0.5f);
    LogCapture log;
    EXPECT_FALSE(store.SetFloat("SoundVolume", std::nanf("")));
    EXPECT_TRUE(log.Contains("NaN")) << log.Text();
    EXPECT_EQ(store.GetFloat("SoundVolume"), 0.5f);
}

struct DamageCase {
    const char* name;
    std::function<void(const fs::path& file)> damage;
};

// Gives the same 5000 bytes on each run, starting 13, 151, since (7919 + 13) % 251 is 151. They
// lack the text header with which an SQLite file starts.
std::string Garbage() {
    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>((i * 7919 + 13) % 251);
    return bytes;
}

const DamageCase DamageCases[] = {
    {"garbage bytes", [](const fs::path& file) { test::WriteFile(file, Garbage()); }},
    {"a database of other tables",
     [](const fs::path& file) { MakeDatabase(file, "CREATE TABLE settings (name TEXT, value INTEGER)"); }},
    {"a prefs table of another layout",
     [](const fs::path& file) { MakeDatabase(file, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value)"); }},
    {"damaged pages",
     [](const fs::path& file) {
         {
             PrefStore store(file.parent_path());
             for (int i = 0; i < 400; ++i)
                 store.SetInt("StarLevel" + std::to_string(i), i);
         }
         std::string bytes = test::ReadFile(file);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         // The first 4096 bytes, file header included, stay whole, so the start still looks like a
         // database; from there on every second byte is overwritten. The size check above makes
         // sure there is enough beyond that point to damage.
         for (size_t i = 4096; i < bytes.size(); i += 2)
             bytes[i] = static_cast<char>(0xa5);
         test::WriteFile(file, bytes);
     }},
    {"a folder in its place",
     [](const fs::path& file) {
         fs::create_directories(file);
         test::WriteFile(file / "note.txt", "not a database");
     }},
};

TEST_F(PrefStoreTest, AnUnusableStoreIsMovedAsideAndAFreshOneUsed) {
    for (const auto& c : DamageCases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so the count of items set aside below is 1 and not a
        // running total.
        test::TempDir here;
        const fs::path file = here / "prefs.sqlite";
        c.damage(file);
        bool wasFile = fs::is_regular_file(file);
        // Kept to prove that the move leaves the bytes unchanged. The folder case has no bytes to
        // compare and is checked by count alone.
        std::string before = wasFile ? test::ReadFile(file) : "";
        {
            LogCapture log;
            PrefStore store(here.path());
            EXPECT_TRUE(log.Contains("moved it to")) << log.Text();
            EXPECT_TRUE(store.persistent());
            // The damaged-pages case had stored StarLevel5, so its absence shows that the new
            // store starts empty.
            EXPECT_FALSE(store.HasKey("StarLevel5"));
            EXPECT_TRUE(store.SetInt("PlayerCash", 100));
        }
        auto aside = SetAside(here.path());
        ASSERT_EQ(aside.size(), 1u);
        if (wasFile) {
            EXPECT_EQ(test::ReadFile(aside[0]), before);
        }
        LogCapture log;
        PrefStore reopened(here.path());
        EXPECT_EQ(reopened.GetInt("PlayerCash"), 100);
        // An empty log shows that the replacement opened without a second move.
        EXPECT_EQ(log.Text(), "");
    }
}

TEST_F(PrefStoreTest, WithNoUsableFolderValuesLastForTheSession) {
    test::WriteFile(dir / "taken", "a file where the folder should be");
    LogCapture log;
    PrefStore store(dir / "taken");
    EXPECT_TRUE(log.Contains("cannot write")) << log.Text();
    EXPECT_FALSE(store.persistent());
    // Not on disk, so not reported as stored, but kept for the session.
    EXPECT_FALSE(store.SetInt("LevelsUnlocked", 4));
    EXPECT_FALSE(store.SetFloat("SoundVolume", 0.5f));
    EXPECT_TRUE(store.IsHeld("LevelsUnlocked"));
    EXPECT_EQ(store.GetInt("LevelsUnlocked"), 4);
    EXPECT_EQ(store.GetFloat("SoundVolume"), 0.5f);
    // Unlike a bad prefs.sqlite, a file in the folder's place is left where it is.
    EXPECT_EQ(test::ReadFile(dir / "taken"), "a file where the folder should be");
}

TEST_F(PrefStoreTest, AFolderIsCreatedWhenMissing) {
    PrefStore store(dir / "a" / "b");
    EXPECT_TRUE(store.persistent());
    EXPECT_TRUE(fs::is_regular_file(dir / "a" / "b" / "prefs.sqlite"));
}

} // namespace
