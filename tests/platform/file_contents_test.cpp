// Whole-file reading and the safe replacement of a file.
#include "platform/file_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/text_file.h"
#include "tests/fixtures/scratch_dir.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

int FailingRename(const char*, const char*) {
    errno = EIO;
    return -1;
}

// Fails for the files whose name holds "bad"; renames the others.
int RenameAllButBad(const char* from, const char* to) {
    if (std::strstr(to, "bad") != nullptr) {
        errno = ENOSPC;
        return -1;
    }
    return std::rename(from, to);
}

// The file names in `dir`, to see that no temporary file is left behind.
std::vector<std::string> Names(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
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

std::string Content(int n) { return "photo " + std::to_string(n) + std::string(static_cast<size_t>(n) * 1000, 'x'); }
std::string Name(int n) { return "p" + std::to_string(100 + n) + ".jpg"; }

TEST(WholeFileWriter, ManyFilesAreWrittenWholeWithTheirModeWhileTheCallerGoesOn) {
    ScratchDir dir;
    std::vector<std::string> expected;
    {
        TWholeFileWriter writer(3);
        for (int n = 0; n < 20; ++n) {
            writer.Write((dir / Name(n)).string(), Content(n), 0600);
            expected.push_back(Name(n));
        }
        writer.Finish();
        // Nothing is left to do: a second Finish and the writer's end are no-ops.
        writer.Finish();
    }
    EXPECT_EQ(Names(dir), expected);
    namespace fs = std::filesystem;
    for (int n = 0; n < 20; ++n) {
        EXPECT_EQ(ReadWholeFile((dir / Name(n)).string()), Content(n)) << n;
        EXPECT_EQ(fs::status(dir / Name(n)).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST(WholeFileWriter, FilesOnTheirWayWhenTheWriterGoesAreStillWrittenWhole) {
    ScratchDir dir;
    {
        TWholeFileWriter writer(8);
        for (int n = 0; n < 8; ++n) writer.Write((dir / Name(n)).string(), Content(n));
    }
    ASSERT_EQ(Names(dir).size(), 8u);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(ReadWholeFile((dir / Name(n)).string()), Content(n)) << n;
}

// A file that cannot be put in place is raised by the call that waits for it (the next Write
// when it is the oldest of `inFlight` files, else Finish); it leaves neither a file nor a
// temporary one, and the other files are written whole.
struct WriterFailureRow {
    const char* name;
    size_t inFlight;
    // Whether the Write after the failing file raises (else Finish does).
    bool raisedByWrite;
    friend void PrintTo(const WriterFailureRow& row, std::ostream* os) { PrintRow(os, row.name, row.inFlight); }
};

class WholeFileWriterFailureTest : public ::testing::TestWithParam<WriterFailureRow> {};

TEST_P(WholeFileWriterFailureTest, IsRaisedOnceAndLeavesTheOtherFilesWhole) {
    const WriterFailureRow& row = GetParam();
    ScratchDir dir;
    const TRenameFunction previous = SetRenameFunctionForTests(&RenameAllButBad);
    std::optional<int> raised;
    {
        TWholeFileWriter writer(row.inFlight);
        writer.Write((dir / "a.jpg").string(), "a");
        writer.Write((dir / "bad.jpg").string(), "bad");
        try {
            writer.Write((dir / "c.jpg").string(), "c");
        } catch (const EInOutError& error) {
            raised = error.ErrorCode();
        }
        EXPECT_EQ(raised.has_value(), row.raisedByWrite);
        if (!raised) {
            try {
                writer.Finish();
            } catch (const EInOutError& error) {
                raised = error.ErrorCode();
            }
        } else {
            EXPECT_NO_THROW(writer.Finish()) << "raised once";
        }
    }
    SetRenameFunctionForTests(previous);
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(*raised, 101) << "the disk-full error";
    const std::vector<std::string> expected =
        row.raisedByWrite ? std::vector<std::string>{"a.jpg"} : std::vector<std::string>{"a.jpg", "c.jpg"};
    EXPECT_EQ(Names(dir), expected);
    EXPECT_EQ(ReadWholeFile((dir / "a.jpg").string()), "a");
}

INSTANTIATE_TEST_SUITE_P(FileContents, WholeFileWriterFailureTest,
                         ::testing::Values(WriterFailureRow{"OneAtATime", 1, true},
                                           WriterFailureRow{"SeveralOnTheirWay", 4, false}),
                         RowName());

// A name as long as the file system allows is written, by ReplaceFileContents and by the
// writer: the temporary file has a short name of its own. Before, the temporary name was the
// target's with a suffix and went past the limit.
TEST(FileContents, ANameAtTheLengthLimitIsWritten) {
    ScratchDir dir;
    const std::string name = std::string(246, 'n') + ".jpg";
    ASSERT_EQ(name.size(), 250u);
    ReplaceFileContents((dir / name).string(), "one", 0600);
    EXPECT_EQ(ReadWholeFile((dir / name).string()), "one");
    {
        TWholeFileWriter writer;
        writer.Write((dir / name).string(), "two", 0600);
        writer.Write((dir / "short.jpg").string(), "three");
        writer.Finish();
    }
    EXPECT_EQ(ReadWholeFile((dir / name).string()), "two");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{name, "short.jpg"}));
}

// A file whose name the file system refuses: a name failure, which a failure handler can take so
// that the writer goes on; a failure the handler leaves is raised as before.
TEST(WholeFileWriter, AFailureHandlerTakesTheFailuresItAnswersFor) {
    ScratchDir dir;
    const std::string tooLong = std::string(300, 'x');
    struct Seen {
        std::vector<std::string> paths;
        bool nameFailure = false;
    } seen;
    {
        TWholeFileWriter writer(1);
        writer.SetFailureHandler({[](void* target, const std::string& path, const EInOutError& error) {
                                      auto& seen = *static_cast<Seen*>(target);
                                      seen.paths.push_back(path);
                                      seen.nameFailure = IsFileNameFailure(error);
                                      return seen.nameFailure;
                                  },
                                  &seen});
        writer.Write((dir / "a.jpg").string(), "a");
        writer.Write((dir / tooLong).string(), "x");
        writer.Write((dir / "c.jpg").string(), "c");
        EXPECT_NO_THROW(writer.Finish());
    }
    EXPECT_EQ(seen.paths, std::vector<std::string>{(dir / tooLong).string()});
    EXPECT_TRUE(seen.nameFailure);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.jpg", "c.jpg"}));

    // A full disk is no name failure: the handler leaves it, and it is raised.
    const TRenameFunction previous = SetRenameFunctionForTests(&FailingRename);
    seen = {};
    TWholeFileWriter writer;
    writer.SetFailureHandler({[](void* target, const std::string& path, const EInOutError& error) {
                                  static_cast<Seen*>(target)->paths.push_back(path);
                                  return IsFileNameFailure(error);
                              },
                              &seen});
    writer.Write((dir / "d.jpg").string(), "d");
    EXPECT_THROW(writer.Finish(), EInOutError);
    SetRenameFunctionForTests(previous);
    EXPECT_EQ(seen.paths.size(), 1u);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.jpg", "c.jpg"}));
}

TEST(WholeFileWriter, AMissingFolderIsRaised) {
    ScratchDir dir;
    TWholeFileWriter writer;
    writer.Write((dir / "missing/a.jpg").string(), "a");
    EXPECT_THROW(writer.Finish(), EInOutError);
    EXPECT_THROW(SyncDirectory((dir / "missing").string()), EInOutError);
    EXPECT_NO_THROW(SyncDirectory(dir.path().string()));
    EXPECT_TRUE(Names(dir).empty());
}

}  // namespace
}  // namespace dral
