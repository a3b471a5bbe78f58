/*
 * Packs small archives, unpacks them into data/target under a temporary folder, and checks what
 * lies on disk afterwards. A good archive replaces the target's former content. A refused one must
 * change nothing, which is checked by listing the temporary folder before and after and by
 * rereading an old file.
 */
#include "engine/core/Log.h"
#include "engine/platform/Unzip.h"
#include "support/TestSupport.h"
#include "support/TestZip.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace engine;
using test::ZipEntry;
namespace fs = std::filesystem;

namespace {

class UnzipTest : public ::testing::Test {
protected:
    // The archive sits in the data folder; it unpacks into data/target, beside a file outside it.
    fs::path Archive(const std::vector<ZipEntry>& entries) {
        fs::create_directories(dir_ / "data");
        fs::path archive = dir_ / "data" / "pack.zip";
        // Each call overwrites the same pack.zip, so a path returned earlier now leads to the
        // newer archive.
        test::WriteFile(archive, test::MakeZip(entries));
        return archive;
    }
    // Every file under the temporary folder, as relative paths.
    std::vector<std::string> AllFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
            out.push_back(fs::relative(e.path(), dir_.path()).string());
        // Iteration order is unspecified, so the list is sorted to make two listings comparable.
        // It holds paths only, folders included, so changed content needs a check of its own.
        std::sort(out.begin(), out.end());
        return out;
    }

    test::TempDir dir_;
    // Not created here, so a test can see whether a refused archive brought the folder into being.
    // The initialiser reads dir_, which must stay declared before it.
    fs::path target_ = dir_ / "data" / "target";
};

TEST_F(UnzipTest, APlainArchiveUnpacksWithItsFolders) {
    fs::path archive = Archive({{"icons/", ""}, {"icons/a.png", "A"}, {"manifest.json", "{}", false, true}});
    ASSERT_TRUE(Unzip::Extract(archive, target_));
    EXPECT_EQ(test::ReadFile(target_ / "icons" / "a.png"), "A");
    EXPECT_EQ(test::ReadFile(target_ / "manifest.json"), "{}");
    // A second archive replaces the first whole.
    fs::path next = Archive({{"b.txt", "B"}});
    ASSERT_TRUE(Unzip::Extract(next, target_));
    EXPECT_FALSE(fs::exists(target_ / "manifest.json"));
    EXPECT_EQ(test::ReadFile(target_ / "b.txt"), "B");
}

struct Hostile {
    const char* what;
    std::vector<ZipEntry> entries;
    const char* reason; // part of the log line
    UnzipLimits limits = {};
};

TEST_F(UnzipTest, HostileArchivesAreRefusedAndTouchNothing) {
    UnzipLimits fewEntries;
    fewEntries.maxEntries = 3;
    UnzipLimits smallTotal;
    smallTotal.maxTotalBytes = 1000;
    // The names that climb out would land in data/escaped.txt, where AllFiles would list them. In
    // the first case ok.txt comes before the bad entry, to show that good entries are not written
    // either. For the total, 600 + 600 = 1200 passes the limit of 1000 though each file alone
    // fits.
    const std::vector<Hostile> cases = {
        {"climbs out", {{"ok.txt", "x"}, {"../escaped.txt", "evil"}}, "climbs out with .."},
        {"climbs out deeper", {{"a/../../escaped.txt", "evil"}}, "climbs out with .."},
        {"absolute path", {{"/tmp/escaped.txt", "evil"}}, "absolute path"},
        {"backslashes", {{"..\\escaped.txt", "evil"}}, "backslashes"},
        {"link", {{"link", "/etc/passwd", true}, {"link/x", "evil"}}, "is a link"},
        {"zip bomb by ratio", {{"bomb.bin", std::string(4u << 20, '\0'), false, true}}, "a ratio above"},
        {"too many entries", {{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}}, "more than 3", fewEntries},
        {"too large in total", {{"a", std::string(600, 'a')}, {"b", std::string(600, 'b')}}, "more than 1000 bytes",
         smallTotal},
        {"same name twice, by case", {{"icon.png", "1"}, {"ICON.png", "2"}}, "appears twice"},
        {"a file that is a folder too", {{"a", "1"}, {"a/b", "2"}}, "both a file and a folder"},
    };
    test::WriteFile(dir_ / "outside.txt", "keep");
    fs::create_directories(target_);
    test::WriteFile(target_ / "old.txt", "old");
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path archive = Archive(c.entries);
        // Taken after Archive, which itself writes pack.zip into the listed folder.
        std::vector<std::string> before = AllFiles();
        LogCapture log;
        EXPECT_FALSE(Unzip::Extract(archive, target_, c.limits));
        EXPECT_TRUE(log.Contains("refused")) << log.Text();
        EXPECT_TRUE(log.Contains(c.reason)) << log.Text();
        EXPECT_EQ(AllFiles(), before) << "nothing written anywhere";
        EXPECT_EQ(test::ReadFile(target_ / "old.txt"), "old");
    }
    EXPECT_FALSE(fs::exists(dir_ / "escaped.txt"));
    // This path is outside the temporary folder, so AllFiles cannot see it.
    EXPECT_FALSE(fs::exists("/tmp/escaped.txt"));
}

TEST_F(UnzipTest, ADuplicatedNameIsRefused) {
    // libzip will not write two entries of one name, so the second name is patched in afterwards.
    std::string bytes = test::MakeZip({{"aaaa.txt", "first"}, {"bbbb.txt", "second"}});
    // A zip holds each name in the entry's own header and again in the central directory, so the
    // loop patches until none is left. Both names are 8 bytes long, which keeps the stored lengths
    // and offsets true.
    for (size_t at = bytes.find("bbbb.txt"); at != std::string::npos; at = bytes.find("bbbb.txt"))
        bytes.replace(at, 8, "aaaa.txt");
    fs::create_directories(dir_ / "data");
    test::WriteFile(dir_ / "data" / "dup.zip", bytes);
    LogCapture log;
    EXPECT_FALSE(Unzip::Extract(dir_ / "data" / "dup.zip", target_));
    EXPECT_TRUE(log.Contains("refused")) << log.Text();
    EXPECT_FALSE(fs::exists(target_));
}

TEST_F(UnzipTest, ADamagedArchiveIsRefused) {
    std::string bytes = test::MakeZip({{"a.txt", std::string(2000, 'a'), false, true}});
    fs::create_directories(dir_ / "data");
    // A zip is read from the directory record at its very end, which the first half lacks.
    test::WriteFile(dir_ / "data" / "cut.zip", bytes.substr(0, bytes.size() / 2));
    LogCapture log;
    EXPECT_FALSE(Unzip::Extract(dir_ / "data" / "cut.zip", target_));
    EXPECT_TRUE(log.Contains("refused")) << log.Text();
    EXPECT_FALSE(fs::exists(target_));
}

} // namespace
