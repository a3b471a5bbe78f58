/*
 * Exercises reading, writing, creating and deleting of files and folders inside a temporary
 * folder. Besides the return values, the tests check what is on disk afterwards and that each
 * refused operation logs one error. Several count the errors or the folder's entries exactly, so
 * any additional file or message makes them fail.
 */
#include "engine/platform/Files.h"

#include "engine/core/Log.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using engine::Files;
using engine::LogCapture;
namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    // Each test gets a fixture of its own and so its own folder, which the counts of directory
    // entries rely on.
    test::TempDir dir;
};

TEST_F(FilesTest, BytesRoundTripAndReplaceWholly) {
    // Zeros at the start and in the middle, and a byte above 127, would come out changed or cut
    // short if the data were handled as text.
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 0xff, 0, 'P', 'K', 3, 4};
    EXPECT_FALSE(Files::FileExists(dir / "icon.png"));
    ASSERT_TRUE(Files::WriteAllBytes(dir / "icon.png", bytes));
    EXPECT_TRUE(Files::FileExists(dir / "icon.png"));
    EXPECT_EQ(Files::ReadAllBytes(dir / "icon.png"), bytes);

    // Two bytes over nine: a write that did not truncate would leave the old tail behind.
    ASSERT_TRUE(Files::WriteAllBytes(dir / "icon.png", std::string_view("ab")));
    EXPECT_EQ(Files::ReadAllBytes(dir / "icon.png"), (std::vector<std::uint8_t>{'a', 'b'}));
    ASSERT_TRUE(Files::WriteAllBytes(dir / "icon.png", std::string_view()));
    // An empty file reads as an empty vector, which is a success and distinct from the false
    // result of a failed read.
    EXPECT_EQ(Files::ReadAllBytes(dir / "icon.png"), std::vector<std::uint8_t>{});

    // Nothing but the file itself is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(FilesTest, FailuresAreLoggedAndLeaveNothingBehind) {
    LogCapture log;
    // The parent folder does not exist, and a write must fail without creating it.
    EXPECT_FALSE(Files::WriteAllBytes(dir / "missing" / "data.bin", std::string_view("x")));
    EXPECT_FALSE(fs::exists(dir / "missing"));
    fs::create_directory(dir / "folder");
    EXPECT_FALSE(Files::WriteAllBytes(dir / "folder", std::string_view("x")));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_FALSE(Files::ReadAllBytes(dir / "absent.bin"));
    EXPECT_FALSE(Files::ReadAllBytes(dir / "folder"));
    // One error for each of the two writes and two reads above.
    EXPECT_EQ(log.ErrorCount(), 4) << log.Text();
    EXPECT_TRUE(log.Contains((dir / "absent.bin").string())) << log.Text();
    // Only the folder made by the test remains, so the failed writes left no partial or temporary
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(FilesTest, ExistsTellsFilesFromFolders) {
    fs::create_directory(dir / "folder");
    test::WriteFile(dir / "file", "x");
    EXPECT_TRUE(Files::FileExists(dir / "file"));
    EXPECT_FALSE(Files::FileExists(dir / "folder"));
    EXPECT_TRUE(Files::DirectoryExists(dir / "folder"));
    EXPECT_FALSE(Files::DirectoryExists(dir / "file"));
    EXPECT_FALSE(Files::DirectoryExists(dir / "absent"));
}

TEST_F(FilesTest, CreateDirectoryMakesParentsAndReportsAFileInTheWay) {
    EXPECT_TRUE(Files::CreateDirectory(dir / "CP Plugin" / "icons"));
    EXPECT_TRUE(fs::is_directory(dir / "CP Plugin" / "icons"));
    // A folder that already exists counts as success.
    EXPECT_TRUE(Files::CreateDirectory(dir / "CP Plugin"));
    test::WriteFile(dir / "taken", "x");
    LogCapture log;
    EXPECT_FALSE(Files::CreateDirectory(dir / "taken"));
    // Here the file stands where a parent folder would have to be, not at the end of the path.
    EXPECT_FALSE(Files::CreateDirectory(dir / "taken" / "below"));
    EXPECT_EQ(log.ErrorCount(), 2) << log.Text();
}

TEST_F(FilesTest, DeleteDirectoryRemovesTheTreeButNotWhatLinksPointTo) {
    const fs::path outside = dir / "outside";
    test::WriteFile(outside / "keep.txt", "keep");
    const fs::path plugin = dir / "CP Plugin";
    test::WriteFile(plugin / "a" / "b" / "c.bin", "data");
    test::WriteFile(plugin / "top.json", "{}");
    // The link sits inside the tree to be deleted and points out of it. The link itself must go,
    // while a delete that followed it would take keep.txt along.
    fs::create_directory_symlink(outside, plugin / "a" / "link");

    EXPECT_TRUE(Files::DeleteDirectory(plugin));
    EXPECT_FALSE(fs::exists(plugin));
    EXPECT_EQ(test::ReadFile(outside / "keep.txt"), "keep");
    EXPECT_TRUE(Files::DeleteDirectory(plugin)) << "already gone";
}

TEST_F(FilesTest, DeleteDirectoryRefusesWhatIsNotAFolder) {
    test::WriteFile(dir / "file", "x");
    LogCapture log;
    EXPECT_FALSE(Files::DeleteDirectory(dir / "file"));
    // An empty path is refused as an error, unlike a folder that is already gone, which counts as
    // deleted.
    EXPECT_FALSE(Files::DeleteDirectory(""));
    EXPECT_EQ(log.ErrorCount(), 2) << log.Text();
    EXPECT_TRUE(fs::exists(dir / "file"));
}

} // namespace
