// The machine's faults are not the store's: a full disk, a read-only file or folder keep the file
// and the player's progress, and nothing reports a value as saved that is not on disk.

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/platform/PrefStore.h"
#include "engine/platform/Prefs.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <vector>

namespace {

using engine::LogCapture;
using engine::Prefs;
using engine::PrefStore;
namespace fs = std::filesystem;

// Room for the store's journal to grow between checkpoints, small enough to fill at once.
constexpr const char* kSize = "size=8m";

// A small tmpfs of its own, so that filling it troubles nothing else. Needs the right to mount.
class SmallDisk {
public:
    SmallDisk() {
        // Without the right to mount this fails and the reason is kept, so that the tests can skip
        // instead of fail.
        mounted_ = ::mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, kSize) == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    // Undoes the mounts from the inside out: the newest bind first, the tmpfs last. All this
    // happens before the member folder_ is destroyed, as members go after this body has run.
    ~SmallDisk() {
        for (auto it = binds_.rbegin(); it != binds_.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
        if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const fs::path& path() const { return folder_.path(); }

    // Writes a filler file until the disk is full.
    void Fill() {
        std::ofstream out(path() / "filler", std::ios::binary);
        std::vector<char> block(4096, 'x');
        // Flushing after each block hands it to the disk at once; when the disk is full the stream
        // goes bad, and the next write ends the loop.
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())))
            out.flush();
    }
    void Free() { fs::remove(path() / "filler"); }

    // The whole disk read-only, or one file of it (a read-only bind of the file over itself):
    // both refuse root too, which file permissions do not.
    bool SetReadOnly(bool readOnly) {
        // Passes the same size again, so that the remount changes nothing but the read-only flag.
        unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return ::mount(nullptr, path().c_str(), nullptr, flags, kSize) == 0;
    }
    bool MakeFileReadOnly(const fs::path& file) {
        // Linux ignores the read-only flag when a bind is first made, so it takes a second call
        // that remounts the bind.
        if (::mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
        // Recorded before the remount, so that the destructor removes the bind even if the second
        // call fails.
        binds_.push_back(file);
        return ::mount(nullptr, file.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    void MakeFileWritable(const fs::path& file) {
        ::umount2(file.c_str(), MNT_DETACH);
        // Forgets the bind, so that the destructor does not unmount the same path again.
        std::erase(binds_, file);
    }

private:
    test::TempDir folder_;
    bool mounted_ = false;
    std::string why_;
    std::vector<fs::path> binds_;
};

std::vector<fs::path> Entries(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        found.push_back(entry.path().filename());
    return found;
}

// A name containing ".corrupt-" would mean that the store took a fault of the disk for damage to
// its file and put the file aside.
bool AnySetAside(const fs::path& dir) {
    for (const auto& name : Entries(dir))
        if (name.string().find(".corrupt-") != std::string::npos) return true;
    return false;
}

// Progress as a player would have it: levels, cash, stars and a volume.
void WriteProgress(PrefStore& store) {
    ASSERT_TRUE(store.SetInt("LevelsUnlocked", 6));
    ASSERT_TRUE(store.SetInt("PlayerCash", 125000));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(store.SetInt("StarLevel" + std::to_string(i), 3));
    ASSERT_TRUE(store.SetFloat("SoundVolume", 0.75f));
}

void ExpectProgress(const PrefStore& store) {
    EXPECT_EQ(store.GetInt("LevelsUnlocked"), 6);
    EXPECT_EQ(store.GetInt("PlayerCash"), 125000);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(store.GetInt("StarLevel" + std::to_string(i)), 3) << i;
    // 0.75 has an exact binary form, so it can be compared without a tolerance.
    EXPECT_EQ(store.GetFloat("SoundVolume"), 0.75f);
}

struct MachineFault {
    const char* name;
    // Brings the fault on the folder holding a closed store; false when it cannot be made here.
    std::function<bool(SmallDisk&, const fs::path& file)> begin;
    // Lifts the fault while the store is still open, so that the same store can be seen to
    // recover.
    std::function<void(SmallDisk&, const fs::path& file)> end;
};

void PrintTo(const MachineFault& c, std::ostream* os) { *os << c.name; }

class PrefStoreFault : public ::testing::TestWithParam<MachineFault> {};

// The store is filled and closed, then opened again under the fault. Changes made there are held
// in memory, and the first write after the fault ends has to save them as well. A third store then
// shows what reached the disk.
TEST_P(PrefStoreFault, KeepsTheFileReadsItAndSavesHeldChangesLater) {
    const MachineFault& c = GetParam();
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.why();
    // The store lives in a subfolder, while the file that fills the disk goes to the root, outside
    // the store's folder.
    const fs::path dir = disk.path() / "data";
    const fs::path file = dir / PrefStore::FileName;
    {
        PrefStore store(dir);
        WriteProgress(store);
    }
    // Taken after the store has closed, so that these bytes are final and can be compared with the
    // file under the fault.
    const std::string before = test::ReadFile(file);
    // The fault begins while no store is open, so opening has to cope with it and not only
    // writing.
    if (!c.begin(disk, file)) GTEST_SKIP() << "cannot bring on this fault here: " << std::strerror(errno);

    {
        LogCapture log;
        PrefStore store(dir);
        // What was saved earlier must stay readable even though nothing can be written.
        ExpectProgress(store);
        EXPECT_FALSE(store.SetInt("LevelsUnlocked", 7)) << "not on disk, so not reported as stored";
        EXPECT_FALSE(store.SetInt("PlayerCash", 130000));
        EXPECT_TRUE(store.IsHeld("LevelsUnlocked"));
        EXPECT_EQ(store.GetInt("LevelsUnlocked"), 7) << "held changes read back";
        EXPECT_FALSE(store.persistent());
        EXPECT_EQ(log.Text().find("moved it to"), std::string::npos) << log.Text();
        size_t warnings = 0;
        // Moving at on by one past each match lets the next search find a later one. Two writes
        // failed above, but the warning may appear only once.
        for (size_t at = 0; (at = log.Text().find("cannot write", at)) != std::string::npos; ++at)
            ++warnings;
        EXPECT_EQ(warnings, 1u) << "one clear warning:\n" << log.Text();
        EXPECT_EQ(test::ReadFile(file), before) << "the file is untouched";
        EXPECT_FALSE(AnySetAside(dir));

        c.end(disk, file);
        // A single write of an unrelated key; the held count of 0 after it shows that
        // LevelsUnlocked and PlayerCash were saved along with it.
        EXPECT_TRUE(store.SetInt("Gun1", 1)) << store.lastError();
        EXPECT_EQ(store.heldCount(), 0u);
        EXPECT_TRUE(store.persistent());
    }
    // A new store has only the disk to read from, so these values cannot come from the memory of
    // the one before.
    PrefStore reopened(dir);
    EXPECT_EQ(reopened.GetInt("LevelsUnlocked"), 7);
    EXPECT_EQ(reopened.GetInt("PlayerCash"), 130000);
    EXPECT_EQ(reopened.GetInt("Gun1"), 1);
    EXPECT_EQ(reopened.GetInt("StarLevel5"), 3);
    EXPECT_FALSE(AnySetAside(dir));
}

// The three faults differ in what they block: with a full disk the file can be opened but cannot
// grow, a read-only mount refuses every write in the folder, and the read-only bind covers the
// file alone while the folder around it stays writable.
INSTANTIATE_TEST_SUITE_P(
    Machine, PrefStoreFault,
    ::testing::Values(
        MachineFault{"FullDisk",
                     [](SmallDisk& d, const fs::path&) {
                         d.Fill();
                         return true;
                     },
                     [](SmallDisk& d, const fs::path&) { d.Free(); }},
        MachineFault{"ReadOnlyFolder", [](SmallDisk& d, const fs::path&) { return d.SetReadOnly(true); },
                     [](SmallDisk& d, const fs::path&) { d.SetReadOnly(false); }},
        MachineFault{"ReadOnlyFile",
                     [](SmallDisk& d, const fs::path& file) { return d.MakeFileReadOnly(file); },
                     [](SmallDisk& d, const fs::path& file) { d.MakeFileWritable(file); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the disk fills while the store is already open and has written to it, which the cases above
// do not cover.
TEST(PrefStoreFaults, TheDiskFillsDuringPlayAndEmptiesAgain) {
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.why();
    {
        PrefStore store(disk.path());
        WriteProgress(store);
        disk.Fill();
        LogCapture log;
        // Enough writes to outgrow whatever the journal had spare.
        for (int i = 0; i < 200; ++i)
            store.SetInt("Shot" + std::to_string(i), i);
        EXPECT_GT(store.heldCount(), 0u);
        // The last key written must read back whether it was saved or is only held.
        EXPECT_EQ(store.GetInt("Shot199"), 199);
        ExpectProgress(store);
        EXPECT_EQ(log.Text().find("moved it to"), std::string::npos);
        // Copied before the disk is freed, because the next write can change lastError; the
        // failure message below shows both.
        std::string full = store.lastError();
        disk.Free();
        // Sets the value the key already has. Even a write that changes nothing must save the held
        // keys.
        EXPECT_TRUE(store.SetInt("LevelsUnlocked", 6)) << full << ", then " << store.lastError();
        EXPECT_EQ(store.heldCount(), 0u);
    }
    PrefStore reopened(disk.path());
    ExpectProgress(reopened);
    // All 200 keys have to be there, those saved before the disk was full as well as those that
    // were held.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(reopened.GetInt("Shot" + std::to_string(i)), i) << i;
    EXPECT_FALSE(AnySetAside(disk.path()));
}

// The same fault seen through the static Prefs and the event log, where a change that is only held
// must not look like a saved one.
TEST(PrefsOnAFullDisk, AHeldWriteIsLoggedAsNotSaved) {
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.why();
    Prefs::Open(disk.path());
    // Creates the file while there is still room, so that the later open finds an existing store
    // on a full disk.
    Prefs::SetInt("LevelsUnlocked", 2);
    Prefs::Close();
    disk.Fill();
    std::vector<std::string> lines;
    // Added after the first write, so that only the write on the full disk can produce a line.
    int id = engine::EventLog::AddListener([&](std::string_view l) { lines.emplace_back(l); });
    {
        LogCapture log;
        Prefs::Open(disk.path());
        Prefs::SetInt("LevelsUnlocked", 3);
    }
    // Removed before Close, so that nothing logged on closing is counted and the listener does not
    // outlive the vector it fills.
    engine::EventLog::RemoveListener(id);
    Prefs::Close();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("pref LevelsUnlocked = 3"), std::string::npos) << lines[0];
    // rfind from position 0 tests for a prefix. The reason that follows the colon is left open, as
    // it depends on the system's error.
    EXPECT_EQ(lines[0].rfind("pref LevelsUnlocked not saved (3): ", 0), 0u) << lines[0];
}

} // namespace
