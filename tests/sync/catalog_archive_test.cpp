// The catalogue archive put in place: the new archive and folder replace the old ones whole;
// refused archives (damaged, truncated, names leaving the folder or too long for the file
// system, symbolic links, bombs past the caps whatever size they declare) and failing renames
// leave csv.zip and CSV byte for byte, write nothing outside the data folder and leave no
// temporary file; leftovers of a crash go.
#include "sync/catalog_archive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/file_contents.h"
#include "platform/text_file.h"
#include "serialization/data_paths.h"
#include "tests/fixtures/scratch_dir.h"
#include "tests/fixtures/table_rows.h"
#include "tests/fixtures/zip_archive.h"

namespace dral {
namespace {

namespace fs = std::filesystem;
using testing::BuildZip;
using testing::ZipEntry;

// Everything below a folder: relative path -> "file:" + content, "folder" or "link:" + target.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    // The whole map is compared, so any file or folder added, removed or changed shows up.
    // Symbolic links are recorded by target, not followed, and an unreadable file reads as "?".
    std::map<std::string, std::string> result;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), root).string();
        if (it->is_symlink()) result[name] = "link:" + fs::read_symlink(it->path()).string();
        else if (it->is_directory()) result[name] = "folder";
        else result[name] = "file:" + ReadWholeFile(it->path().string()).value_or("?");
    }
    return result;
}

std::map<std::string, std::string> Files(std::initializer_list<std::pair<const std::string, std::string>> files) {
    std::map<std::string, std::string> result;
    // Builds the expected snapshot of a folder that holds only plain files.
    for (const auto& [name, content] : files) result[name] = "file:" + content;
    return result;
}

class CatalogArchiveTest : public ::testing::Test {
protected:
    // Points the data folder into the scratch folder for each test; the destructor restores the
    // default data root and the real rename.
    CatalogArchiveTest() { SetDataRootForTesting(dataFolder()); }
    ~CatalogArchiveTest() override {
        SetDataRootForTesting({});
        SetCatalogRenameFunctionForTests(nullptr);
    }

    fs::path dataFolder() const { return scratch_ / "ZEZAZUZ"; }
    fs::path csvFolder() const { return dataFolder() / "CSV"; }

    // The catalogue of an earlier download, and a file of the data folder nobody may touch.
    void InstallOldCatalogue() {
        fs::create_directories(csvFolder());
        // csv.zip holds oldArchive_, whose entries match the CSV files written next, so the old
        // archive and folder agree.
        std::ofstream(dataFolder() / "csv.zip", std::ios::binary) << oldArchive_;
        std::ofstream(csvFolder() / "ZAV_Old.csv", std::ios::binary) << "old class file\n";
        std::ofstream(csvFolder() / "searchIndex.csv", std::ios::binary) << "old index\n";
        std::ofstream(dataFolder() / "ZEZAZUZ.sdb", std::ios::binary) << "database";
    }

    const std::string oldArchive_ = BuildZip({{"ZAV_Old.csv", "old class file\n"}, {"searchIndex.csv", "old index\n"}});
    ScratchDir scratch_{"dral_catalog_archive"};
};

TEST_F(CatalogArchiveTest, NewCatalogueReplacesTheOldOneWhole) {
    InstallOldCatalogue();
    // The archive also holds a directory entry, a file inside it and a "./" name, all of which are
    // expected to be skipped.
    const std::string archive = BuildZip({{"searchIndex.csv", "new index\n"},
                                          {"ZAV_New.csv", std::string(200000, 'n')},
                                          {"images/", "", ZipEntry::Kind::Directory},
                                          {"images/logo.png", "png"},
                                          {"./ZAV_Dot.csv", "dot"}});
    InstallCatalogArchive(archive);
    // The class file the new archive no longer holds is gone; entries in folders are skipped.
    EXPECT_EQ(Snapshot(csvFolder()),
              Files({{"searchIndex.csv", "new index\n"}, {"ZAV_New.csv", std::string(200000, 'n')}}));
    EXPECT_EQ(ReadWholeFile((dataFolder() / "csv.zip").string()), archive);
    EXPECT_EQ(ReadWholeFile((dataFolder() / "ZEZAZUZ.sdb").string()), "database");
    // The five are CSV, its two files, csv.zip and ZEZAZUZ.sdb.
    EXPECT_EQ(Snapshot(dataFolder()).size(), 5u) << "CSV, its two files, csv.zip, the database: no temporary file";
}

TEST_F(CatalogArchiveTest, FirstDownloadMakesTheFolderAndTheArchive) {
    const std::string archive = BuildZip({{"searchIndex.csv", "index\n"}});
    InstallCatalogArchive(archive);
    EXPECT_EQ(Snapshot(dataFolder()), (std::map<std::string, std::string>{
                                          {"CSV", "folder"},
                                          {"CSV/searchIndex.csv", "file:index\n"},
                                          {"csv.zip", "file:" + archive}}));
    // An archive without entries (libzip writes none: only the end record) is a catalogue
    // without files.
    InstallCatalogArchive(std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    EXPECT_EQ(Snapshot(csvFolder()), (std::map<std::string, std::string>{}));
}

TEST_F(CatalogArchiveTest, LeftoversOfACrashGoAtTheNextDownload) {
    InstallOldCatalogue();
    // Leftovers under each of the three prefixes are laid down, one with a nested folder. A file
    // that only contains "catalogue-zip" must survive, so cleanup matches the leading
    // ".catalogue-".
    fs::create_directories(dataFolder() / ".catalogue-unpack-Ab12Cd");
    std::ofstream(dataFolder() / ".catalogue-unpack-Ab12Cd" / "ZAV_Half.csv") << "half";
    std::ofstream(dataFolder() / ".catalogue-zip-Xy34Zw") << "PK";
    fs::create_directories(dataFolder() / ".catalogue-aside-Qq99Rr" / "deep");
    std::ofstream(dataFolder() / "keep.catalogue-zip") << "not ours";
    InstallCatalogArchive(BuildZip({{"searchIndex.csv", "new index\n"}}));
    for (const auto& entry : fs::directory_iterator(dataFolder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".catalogue-")) << entry.path();
    EXPECT_TRUE(fs::exists(dataFolder() / "keep.catalogue-zip"));
}

// --- refused archives --------------------------------------------------------------------------

struct RefusedRow {
    const char* name;
    std::string archive;
    TCatalogArchiveLimits limits;
    std::string because;  // part of the error text
};
void PrintTo(const RefusedRow& row, std::ostream* os) { PrintRow(os, row.name, row.because); }

// A 1 GiB total and 1000 entries are far above any row's archive, so a row passing only an entry
// cap tests that cap alone.
TCatalogArchiveLimits Capped(std::uint64_t entryBytes, std::uint64_t totalBytes = std::uint64_t{1} << 30,
                             std::uint64_t entries = 1000) {
    return {entryBytes, totalBytes, entries};
}

const std::string kGood = BuildZip({{"searchIndex.csv", std::string(5000, 'i')}, {"ZAV_A.csv", "a"}});
const std::string kZeros(1 << 20, '\0');

// The good archive with a byte of the first entry's compressed data changed.
std::string Damaged() {
    std::string bytes = kGood;
    // 30 is a zip local header's fixed size, so with the 15-byte name this flips the byte two past
    // the name, which the comment above calls the first entry's compressed data.
    bytes[30 + std::string_view("searchIndex.csv").size() + 2] ^= 0x55;
    return bytes;
}

class CatalogArchiveRefusedTest : public CatalogArchiveTest, public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(CatalogArchiveRefusedTest, LeavesEverythingAsItWas) {
    const RefusedRow& row = GetParam();
    InstallOldCatalogue();
    // The snapshot covers the scratch folder, so writes outside the data folder count as changes
    // too.
    const auto before = Snapshot(scratch_.path());
    try {
        InstallCatalogArchive(row.archive, row.limits);
        // Reached only if nothing was thrown; any other exception type leaves the test and fails
        // it.
        ADD_FAILURE() << "installed";
    } catch (const ECatalogArchiveError& error) {
        EXPECT_NE(std::string(error.what()).find(row.because), std::string::npos) << error.what();
    }
    EXPECT_EQ(Snapshot(scratch_.path()), before);
}

// An archive missing only its last byte is already "Not a zip archive". SameNameTwice rewrites the
// second name to the first's. TotalPastTheCap's entries are each 40000 bytes, under 65536, but add
// up to 120000, over 100000. In TooManyEntries the directory "c/" counts toward the three entries
// against a limit of 2.
INSTANTIATE_TEST_SUITE_P(
    Archives, CatalogArchiveRefusedTest,
    ::testing::Values(
        RefusedRow{"NotAnArchive", "this is no zip archive at all", {}, "Not a zip archive"},
        RefusedRow{"EmptyDownload", "", {}, "empty"},
        RefusedRow{"TruncatedDownload", kGood.substr(0, kGood.size() / 2), {}, "Not a zip archive"},
        RefusedRow{"CutBeforeItsLastByte", kGood.substr(0, kGood.size() - 1), {}, "Not a zip archive"},
        RefusedRow{"DamagedData", Damaged(), {}, "is damaged"},
        // libzip checks no CRC of an empty read: an entry declared empty with the CRC of some
        // content installed as an empty file.
        RefusedRow{"EmptyEntryWithTheCrcOfContent", testing::EmptyDeclaredEntryZip("ZAV_A.csv", 0x49DBF027), {},
                   "\"ZAV_A.csv\" is damaged: CRC error"},
        RefusedRow{"EmptyEntryWithTheCrcOfContentAndBytesAfterIt",
                   testing::EmptyDeclaredEntryZip("ZAV_A.csv", 0x49DBF027, "new class file\n"), {},
                   "\"ZAV_A.csv\" is damaged: CRC error"},
        RefusedRow{"ParentFolder", BuildZip({{"searchIndex.csv", "i"}, {"../x.csv", "x"}}), {},
                   "\"../x.csv\" would leave its folder"},
        RefusedRow{"ParentFolderInside", BuildZip({{"a/../../x.csv", "x"}}), {}, "would leave its folder"},
        RefusedRow{"AbsoluteName", BuildZip({{"/x.csv", "x"}}), {}, "\"/x.csv\" would leave its folder"},
        RefusedRow{"Backslash", BuildZip({{"a\\x.csv", "x"}}), {}, "would leave its folder"},
        RefusedRow{"DriveLetter", BuildZip({{"C:x.csv", "x"}}), {}, "would leave its folder"},
        RefusedRow{"SymbolicLink", BuildZip({{"ZAV_A.csv", "/etc/passwd", ZipEntry::Kind::SymbolicLink}}), {},
                   "\"ZAV_A.csv\" is a symbolic link"},
        RefusedRow{"SymbolicLinkInAFolder", BuildZip({{"sub/link", "..", ZipEntry::Kind::SymbolicLink}}), {},
                   "is a symbolic link"},
        // A name the file system cannot hold is the archive's fault, not the disk's.
        RefusedRow{"NameTooLongForTheFileSystem",
                   BuildZip({{"searchIndex.csv", "i"}, {std::string(300, 'n') + ".csv", "x"}}), {},
                   "is too long for the file system"},
        RefusedRow{"SameNameTwice",
                   testing::WithBytesReplaced(BuildZip({{"ZAV_A.csv", "1"}, {"ZAV_B.csv", "2"}}), "ZAV_B.csv",
                                              "ZAV_A.csv"),
                   {}, "File already exists"},
        RefusedRow{"EntryPastTheCap", BuildZip({{"ZAV_Bomb.csv", kZeros}}), Capped(65536),
                   "\"ZAV_Bomb.csv\" unpacks to more than 65536 bytes"},
        RefusedRow{"EntryPastTheCapDeclaringTenBytes",
                   testing::WithDeclaredSize(BuildZip({{"ZAV_Bomb.csv", kZeros}}), "ZAV_Bomb.csv", 10),
                   Capped(65536), "\"ZAV_Bomb.csv\" unpacks to more than 65536 bytes"},
        RefusedRow{"TotalPastTheCap",
                   BuildZip({{"a.csv", std::string(40000, 'a')},
                             {"b.csv", std::string(40000, 'b')},
                             {"c.csv", std::string(40000, 'c')}}),
                   Capped(65536, 100000), "unpack to more than 100000 bytes"},
        RefusedRow{"TooManyEntries", BuildZip({{"a", "1"}, {"b", "2"}, {"c/", "", ZipEntry::Kind::Directory}}),
                   Capped(65536, 65536, 2), "3 entries, more than 2"}),
    RowName());

TEST_F(CatalogArchiveTest, AnHonestEmptyEntryInstallsAsAnEmptyFile) {
    InstallOldCatalogue();
    // An empty entry written normally installs as an empty file.
    InstallCatalogArchive(BuildZip({{"ZAV_Empty.csv", ""}, {"searchIndex.csv", "i"}}));
    EXPECT_EQ(Snapshot(csvFolder()), Files({{"ZAV_Empty.csv", ""}, {"searchIndex.csv", "i"}}));
    // Written byte by byte: CRC 0 is the CRC of no bytes.
    InstallCatalogArchive(testing::EmptyDeclaredEntryZip("ZAV_Empty.csv", 0));
    EXPECT_EQ(Snapshot(csvFolder()), Files({{"ZAV_Empty.csv", ""}}));
}

TEST_F(CatalogArchiveTest, ANulInAStoredNameReachesUsAsABlank) {
    // libzip hands names over as C strings and turns the NUL into a blank, so the name cannot be
    // cut short on its way to the file system.
    InstallOldCatalogue();
    InstallCatalogArchive(
        testing::WithBytesReplaced(BuildZip({{"ZAVxNul.csv", "n"}}), "ZAVxNul", std::string("ZAV\0Nul", 7)));
    // The NUL arrives as a blank, so the file is "ZAV Nul.csv", with the ".csv" ending intact.
    EXPECT_EQ(Snapshot(csvFolder()), Files({{"ZAV Nul.csv", "n"}}));
}

TEST_F(CatalogArchiveTest, LoweredLimitsApplyToTheOneArgumentForm) {
    InstallOldCatalogue();
    // kGood's 5000-byte index exceeds a 10-byte cap, so even the form without a limits argument
    // refuses it.
    SetCatalogArchiveLimitsForTesting(Capped(10));
    EXPECT_THROW(InstallCatalogArchive(kGood), ECatalogArchiveError);
    SetCatalogArchiveLimitsForTesting({});
    // An empty limits value restores the defaults, after which kGood installs.
    EXPECT_EQ(CatalogArchiveLimits().maxEntryBytes, TCatalogArchiveLimits{}.maxEntryBytes);
    InstallCatalogArchive(kGood);
    EXPECT_EQ(ReadWholeFile((csvFolder() / "ZAV_A.csv").string()), "a");
}

// --- failing renames -------------------------------------------------------------------------

struct RenameFault {
    // The hook is a plain function pointer, so its state lives in static members. Every call
    // counts, including one refused as an exchange. The failAt-th call fails with EIO. Without
    // canExchange, each Exchange rename fails with EINVAL.
    static inline int calls = 0;
    static inline int failAt = 0;
    static inline bool canExchange = true;
    static int Rename(const char* from, const char* to, TRenameKind kind) {
        if (++calls == failAt) {
            errno = EIO;
            return -1;
        }
        if (kind == TRenameKind::Exchange && !canExchange) {
            errno = EINVAL;
            return -1;
        }
        return SystemCatalogRename(from, to, kind);
    }
};

TEST_F(CatalogArchiveTest, AFailingRenameAtAnyStepKeepsTheOldCatalogue) {
    const std::string archive = BuildZip({{"searchIndex.csv", "new index\n"}, {"ZAV_New.csv", "new"}});
    for (const bool hadCatalogue : {true, false}) {
        for (const bool canExchange : {true, false}) {
            // Fail the first rename, then the second, ... until a run has no failing step left.
            for (int failAt = 1;; ++failAt) {
                SCOPED_TRACE(::testing::Message() << "catalogue before " << hadCatalogue << ", exchange "
                                                  << canExchange << ", failing rename " << failAt);
                // Every run starts from a freshly made data folder, with or without an old
                // catalogue.
                fs::remove_all(dataFolder());
                if (hadCatalogue) InstallOldCatalogue();
                else fs::create_directories(dataFolder());
                const auto before = Snapshot(scratch_.path());
                RenameFault::calls = 0;
                RenameFault::failAt = failAt;
                RenameFault::canExchange = canExchange;
                SetCatalogRenameFunctionForTests(&RenameFault::Rename);
                bool installed = false;
                try {
                    InstallCatalogArchive(archive);
                    installed = true;
                } catch (const EInOutError&) {
                }
                // The real rename is restored right after the call, before the checks.
                SetCatalogRenameFunctionForTests(nullptr);
                if (!installed) {
                    EXPECT_EQ(Snapshot(scratch_.path()), before);
                    continue;
                }
                // More than zero calls shows the renames went through the hook; fewer than failAt
                // shows the run was really free of faults.
                EXPECT_GT(RenameFault::calls, 0);
                EXPECT_LT(RenameFault::calls, failAt) << "no failure was injected";
                EXPECT_EQ(Snapshot(csvFolder()), Files({{"searchIndex.csv", "new index\n"}, {"ZAV_New.csv", "new"}}));
                EXPECT_EQ(ReadWholeFile((dataFolder() / "csv.zip").string()), archive);
                // With an old catalogue, ZEZAZUZ.sdb makes 5 entries; without one, only CSV, its
                // two files and csv.zip make 4.
                EXPECT_EQ(Snapshot(dataFolder()).size(), hadCatalogue ? 5u : 4u) << "no temporary file";
                break;
            }
        }
    }
}

// --- entry names -------------------------------------------------------------------------------

struct EntryNameRow {
    const char* name;
    std::string entry;
    TArchiveEntryKind kind;
};
void PrintTo(const EntryNameRow& row, std::ostream* os) { PrintRow(os, row.name, row.entry); }

class ArchiveEntryNameTest : public ::testing::TestWithParam<EntryNameRow> {};

TEST_P(ArchiveEntryNameTest, OnlyBareNamesAreUnpacked) {
    EXPECT_EQ(ClassifyArchiveEntryName(GetParam().entry), GetParam().kind);
}

// A name with a slash, or "." alone, is skipped, while leading or inner dots make an ordinary
// file. Empty names, "..", absolute names, backslashes, a drive letter or a NUL are refused.
// "a/.." is refused even though it lies in a folder, so refusal takes precedence over skipping.
INSTANTIATE_TEST_SUITE_P(
    Names, ArchiveEntryNameTest,
    ::testing::Values(EntryNameRow{"Bare", "ZAV_AreaItem.csv", TArchiveEntryKind::File},
                      EntryNameRow{"LeadingDots", "..hidden", TArchiveEntryKind::File},
                      EntryNameRow{"DotsInside", "a..b", TArchiveEntryKind::File},
                      EntryNameRow{"Directory", "images/", TArchiveEntryKind::Skipped},
                      EntryNameRow{"InAFolder", "images/logo.png", TArchiveEntryKind::Skipped},
                      EntryNameRow{"DotFolder", "./a.csv", TArchiveEntryKind::Skipped},
                      EntryNameRow{"Dot", ".", TArchiveEntryKind::Skipped},
                      EntryNameRow{"Empty", "", TArchiveEntryKind::Refused},
                      EntryNameRow{"DotDot", "..", TArchiveEntryKind::Refused},
                      EntryNameRow{"DotDotFolder", "../", TArchiveEntryKind::Refused},
                      EntryNameRow{"DotDotAtTheEnd", "a/..", TArchiveEntryKind::Refused},
                      EntryNameRow{"Absolute", "/etc/passwd", TArchiveEntryKind::Refused},
                      EntryNameRow{"Backslash", "a\\b", TArchiveEntryKind::Refused},
                      EntryNameRow{"DriveLetter", "c:x.csv", TArchiveEntryKind::Refused},
                      EntryNameRow{"Nul", std::string("a\0b", 3), TArchiveEntryKind::Refused}),
    RowName());

}  // namespace
}  // namespace dral
