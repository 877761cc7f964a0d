// Whole-file reading and the safe replacement of a file.
#include "platform/file_contents.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/text_file.h"
#include "tests/fixtures/scratch_dir.h"

namespace dral {
namespace {

int FailingRename(const char*, const char*) {
    errno = EIO;
    return -1;
}

// The file names in `dir`, to see that no temporary file is left behind.
std::vector<std::string> Names(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    return names;
}

TEST(FileContents, AMissingFileReadsAsNothingAndAWrittenOneAsItsBytes) {
    ScratchDir dir;
    const std::string path = (dir / "a.json").string();
    EXPECT_EQ(ReadWholeFile(path), std::nullopt);
    ReplaceFileContents(path, std::string("one\0two", 7));
    EXPECT_EQ(ReadWholeFile(path), std::string("one\0two", 7));
    ReplaceFileContents(path, "x");
    EXPECT_EQ(ReadWholeFile(path), "x");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"a.json"});
}

TEST(FileContents, AnOwnerOnlyModeKeepsTheNewFileToItsOwner) {
    ScratchDir dir;
    const std::string path = (dir / "photo.jpg").string();
    ReplaceFileContents(path, "jpeg", 0600);
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // A replacement is a new file again, with the same mode.
    ReplaceFileContents(path, "jpeg2", 0600);
    EXPECT_EQ(fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    EXPECT_EQ(ReadWholeFile(path), "jpeg2");
}

TEST(FileContents, AFailedRenameLeavesTheOldFileWholeAndNoTemporaryFile) {
    ScratchDir dir;
    const std::string path = (dir / "a.json").string();
    ReplaceFileContents(path, "old content");
    TRenameFunction previous = SetRenameFunctionForTests(&FailingRename);
    EXPECT_THROW(ReplaceFileContents(path, "new"), EInOutError);
    SetRenameFunctionForTests(previous);
    EXPECT_EQ(ReadWholeFile(path), "old content");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"a.json"});
}

TEST(FileContents, FailuresRaiseInputOutputErrors) {
    ScratchDir dir;
    EXPECT_THROW(ReplaceFileContents((dir / "missing/a.json").string(), "x"), EInOutError);
    EXPECT_THROW(ReadWholeFile(dir.path().string()), EInOutError) << "a folder is no file";
    EXPECT_TRUE(Names(dir).empty());
}

}  // namespace
}  // namespace dral
