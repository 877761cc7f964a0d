// The data-folder paths: the documents folder from the user's directory settings, the folders
// the helpers make on every call, the names that only build a path, and file names that must
// stay inside their folder.
#include "serialization/data_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "model/audit_file.h"
#include "tests/fixtures/scratch_dir.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

namespace fs = std::filesystem;

// Points HOME (and XDG_CONFIG_HOME) at a scratch folder while it lives.
class ScopedHome {
public:
    // Copies HOME and XDG_CONFIG_HOME before changing them, since a later setenv may invalidate
    // what getenv returned. Unsetting XDG_CONFIG_HOME makes the documents lookup use HOME/.config,
    // where the test writes user-dirs.dirs.
    explicit ScopedHome(const fs::path& home) : oldHome_(Get("HOME")), oldConfig_(Get("XDG_CONFIG_HOME")) {
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    ~ScopedHome() {
        Restore("HOME", oldHome_);
        Restore("XDG_CONFIG_HOME", oldConfig_);
    }

private:
    static std::optional<std::string> Get(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    // A variable that was unset before is unset again, not set to an empty string.
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    std::optional<std::string> oldHome_, oldConfig_;
};

// Without a user-dirs.dirs file the documents folder is HOME/Documents. Once the file names
// XDG_DOCUMENTS_DIR with "$HOME" in it, "$HOME" is replaced by HOME and the folder follows.
// Clearing the data-root override makes the data paths build on that folder.
TEST(DataPathsTest, DocumentsFolderFollowsTheUserDirectorySettings) {
    ScratchDir home;
    ScopedHome scoped(home.path());
    EXPECT_EQ(DocumentsFolder(), home.path() / "Documents");
    fs::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by the desktop\n"
                                                         "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(DocumentsFolder(), home.path() / "Dokumente");
    SetDataRootForTesting({});
    EXPECT_EQ(GetIDEPath(), (home.path() / "Dokumente" / "ZEZAZUZ").string());
    EXPECT_EQ(GetCSVPath(), (home.path() / "Dokumente" / "ZEZAZUZ" / "CSV").string());
    // The path getters used here only compose names; nothing above creates that folder.
    EXPECT_FALSE(fs::exists(home.path() / "Dokumente")) << "naming a path makes nothing";
}

// Each CaseHelpers folder getter creates its folder on every call, so a folder removed between
// calls comes back. The configuration getter returns a file path and creates no file.
TEST(DataPathsTest, HelpersMakeTheirFoldersOnEveryCall) {
    ScratchDir scratch;
    const fs::path data = scratch / "ZEZAZUZ";
    SetDataRootForTesting(data);
    EXPECT_EQ(CaseHelpers::GetPhotoPath(), (data / "PHOTOS").string());
    EXPECT_TRUE(fs::is_directory(data / "PHOTOS"));
    EXPECT_EQ(CaseHelpers::GetConfigurationPath(), (data / "configuration.json").string());
    EXPECT_FALSE(fs::exists(data / "configuration.json"));
    fs::remove_all(data);
    EXPECT_EQ(CaseHelpers::GetCSVFileName("ZAV_AreaItem"), (data / "CSV" / "ZAV_AreaItem.csv").string());
    EXPECT_TRUE(fs::is_directory(data / "CSV")) << "made again after it was removed";
    EXPECT_EQ(CaseHelpers::GetSearchIndexFilename(), (data / "CSV" / "searchIndex.csv").string());
    for (const auto& [path, folder] : {std::pair{CaseHelpers::GetProjectPath(), "PROJECTS"},
                                       std::pair{CaseHelpers::GetLogoPath(), "LOGOS"},
                                       std::pair{CaseHelpers::GetCSVPath(), "CSV"}}) {
        EXPECT_EQ(path, (data / folder).string());
        EXPECT_TRUE(fs::is_directory(data / folder));
    }
    EXPECT_EQ(CaseHelpers::GetDralDataPath(), data.string());

    // A file where the data folder should be: a clear error.
    fs::remove_all(data);
    // A regular file at the data root blocks creating folders under it, and the getter raises
    // EDataPathError instead of returning a path.
    std::ofstream(data.string()) << "in the way";
    EXPECT_THROW(CaseHelpers::GetPhotoPath(), EDataPathError);
    // Clears the override so later tests go back to the default data root.
    SetDataRootForTesting({});
}

// Adding, changing, removing or clearing file states never sets a mark; only
// SetFileMarksForTesting does. Each call replaces both marks, so the field a designated
// initializer leaves out goes back to false.
TEST(DataPathsTest, FileStatesAnswerFalseUnlessATestSetsTheMarks) {
    TIBF_File file;
    CaseHelpers::AddFileToFileStateList(file);
    CaseHelpers::ChangeAllItemStatesFromNewlyCreatedToActive(file);
    EXPECT_FALSE(CaseHelpers::IsFileMarkedAsDone(file));
    EXPECT_FALSE(CaseHelpers::IsFileMarkedAsChanged(file));
    SetFileMarksForTesting({.markedAsDone = true});
    EXPECT_TRUE(CaseHelpers::IsFileMarkedAsDone(file));
    EXPECT_FALSE(CaseHelpers::IsFileMarkedAsChanged(file));
    SetFileMarksForTesting({.markedAsChanged = true});
    EXPECT_FALSE(CaseHelpers::IsFileMarkedAsDone(file));
    EXPECT_TRUE(CaseHelpers::IsFileMarkedAsChanged(file));
    SetFileMarksForTesting({});
    CaseHelpers::RemoveFileStateObjectForFile(file);
    CaseHelpers::ClearFileStateList();
    EXPECT_FALSE(CaseHelpers::IsFileMarkedAsDone(file));
    EXPECT_FALSE(CaseHelpers::IsFileMarkedAsChanged(file));
}

struct NameRow {
    const char* name;
    std::string text;
    bool accepted;
};
// gtest prints a parameter through this overload, so a failing row shows its name rather than its
// text.
void PrintTo(const NameRow& row, std::ostream* os) { *os << row.name; }

class BareNameTest : public ::testing::TestWithParam<NameRow> {};

// A rejected name must throw before the data folder is created, so the scratch folder stays empty.
TEST_P(BareNameTest, OnlyBareNamesBecomeFileNames) {
    ScratchDir scratch;
    SetDataRootForTesting(scratch / "ZEZAZUZ");
    const NameRow& row = GetParam();
    if (row.accepted) {
        EXPECT_NO_THROW(CaseHelpers::GetCSVFileName(row.text));
    } else {
        EXPECT_THROW(CaseHelpers::GetCSVFileName(row.text), EDataPathError);
        EXPECT_FALSE(fs::exists(scratch / "ZEZAZUZ")) << "checked before anything is made";
    }
    SetDataRootForTesting({});
}

// Dots inside a name are allowed. Empty, ".", "..", either kind of path separator and an embedded
// NUL are refused. The NUL row passes length 3 so the string keeps the byte after the NUL.
INSTANTIATE_TEST_SUITE_P(Names, BareNameTest,
                         ::testing::Values(NameRow{"Plain", "ZAV_AreaItem", true},
                                           NameRow{"WithDots", "a.b", true},
                                           NameRow{"Empty", "", false},
                                           NameRow{"Dot", ".", false},
                                           NameRow{"DotDot", "..", false},
                                           NameRow{"Slash", "../secret", false},
                                           NameRow{"Backslash", "..\\secret", false},
                                           NameRow{"Nul", std::string("a\0b", 3), false}),
                         RowName());

}  // namespace
}  // namespace dral
