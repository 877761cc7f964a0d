// The library search path over temporary folders: "$(CURDIR)" and "$(APPDIR)" lines, blank lines,
// several folders on one line, compiled files before source files, earlier folders first, and
// names whose letter case differs from the file's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/scripter.h"
#include "tests/fixtures/scratch_dir.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

namespace fs = std::filesystem;

// Tests how the scripter turns a script or form name into a file path through its library search
// path. Each row creates files under a scratch folder and fills SearchPath with lines in which
// "{root}" becomes that folder. The test then makes the root the current folder and compares
// FindScriptFile's UTF-8 result with the expected path, or with an empty string when nothing
// should match. SetUp fixes the compiled, source and form extensions so rows can name ".dprc",
// ".pas" and ".dfm" files, and TearDown returns to the starting folder because the tests change
// it. Separate tests cover "$(APPDIR)", FindFormFile and a new scripter's default path.
UString U(std::string_view text) { return UString::FromUtf8(text); }

// One search case. The name labels the row in printed failures, and files lists what is created
// under the root before the search.
struct SearchRow {
    const char* name;
    std::vector<std::string> files;       // relative to the temporary root
    std::vector<std::string> searchPath;  // "{root}" stands for the root
    const char* lookup;                   // FindScriptFile argument
    const char* expected;                 // relative to the root; empty: not found
};
// Found by gtest through argument-dependent lookup, so a failing row prints all of its fields.
void PrintTo(const SearchRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.files, row.searchPath, row.lookup, row.expected);
}

class SearchPathTest : public ::testing::TestWithParam<SearchRow> {
protected:
    // The extensions must be set before any search. CompiledBeforeSource depends on ".dprc"
    // winning over ".pas" in the same folder.
    void SetUp() override {
        scripter->LibOptions().CompiledFileExt = U(".dprc");
        scripter->LibOptions().SourceFileExt = U(".pas");
        scripter->LibOptions().FormFileExt = U(".dfm");
    }
    // Uses the error_code overload so that a failure to change folder in teardown is ignored
    // instead of throwing.
    void TearDown() override {
        std::error_code ignored;
        fs::current_path(startDir, ignored);
    }
    // Creates the parent folders first so a relative name such as "a/Lib.pas" works. Each file
    // gets one byte of content.
    void Touch(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
    // Clearing the list first keeps the default "$(CURDIR)" and "$(APPDIR)" lines out of the row's
    // search. Each "{root}" is replaced in turn: "{root}/a;;{root}/b" becomes two absolute folders
    // on one line.
    void SetSearchPath(const std::vector<std::string>& lines) {
        TStringList& path = scripter->LibOptions().SearchPath;
        path.Clear();
        for (std::string line : lines) {
            // The 6 is the length of "{root}". The search restarts from the front after each
            // replacement.
            for (auto at = line.find("{root}"); at != std::string::npos; at = line.find("{root}"))
                line.replace(at, 6, root.string());
            path.Add(U(line).ToU16String());
        }
    }

    // Members are initialised in declaration order, so scratch must stay above root, which refers
    // to its path.
    ScratchDir scratch{"dral_search"};
    const fs::path& root = scratch.path();
    // Captured when the fixture is built, before any test changes the current folder.
    fs::path startDir = fs::current_path();
    std::unique_ptr<TdiCustomScripter> scripter = TdiCustomScripter::Create();
};

TEST_P(SearchPathTest, FindsTheScriptFile) {
    const SearchRow& row = GetParam();
    for (const std::string& file : row.files) Touch(root / file);
    SetSearchPath(row.searchPath);
    // "$(CURDIR)" is the current folder at the time of the search.
    fs::current_path(root);
    // When expected is empty, the test expects "not found". Otherwise the expected path is
    // lexically normalised, so the found path must carry no redundant separators, even for a line
    // like "{root}/a/".
    const std::string expected = *row.expected ? (root / row.expected).lexically_normal().string() : std::string();
    EXPECT_EQ(scripter->FindScriptFile(U(row.lookup)).ToUtf8(), expected);
}

// ExtensionReplaced looks up "Lib.txt" and still finds Lib.pas. FolderIsNoFile shows that a folder
// named "Lib.pas" does not count as a match.
INSTANTIATE_TEST_SUITE_P(
    Rows, SearchPathTest,
    ::testing::Values(
        SearchRow{"CompiledBeforeSource", {"a/Lib.pas", "a/Lib.dprc"}, {"{root}/a"}, "Lib", "a/Lib.dprc"},
        SearchRow{"EarlierFolderFirst", {"a/Lib.pas", "b/Lib.dprc"}, {"{root}/a", "{root}/b"}, "Lib", "a/Lib.pas"},
        SearchRow{"ExtensionReplaced", {"a/Lib.pas"}, {"{root}/a"}, "Lib.txt", "a/Lib.pas"},
        SearchRow{"BlankLineIgnored", {"b/Lib.pas"}, {"   ", "{root}/b"}, "Lib", "b/Lib.pas"},
        SearchRow{"TwoFoldersOnOneLine", {"b/Lib.pas"}, {"{root}/a;;{root}/b"}, "Lib", "b/Lib.pas"},
        SearchRow{"TrailingDelimiterKept", {"a/Lib.pas"}, {"{root}/a/"}, "Lib", "a/Lib.pas"},
        SearchRow{"CurDir", {"Lib.pas"}, {"$(CURDIR)"}, "Lib", "Lib.pas"},
        SearchRow{"CurDirAnyCaseWithRest", {"sub/Lib.pas"}, {"$(curdir)/sub"}, "Lib", "sub/Lib.pas"},
        SearchRow{"ExtensionInOtherCase", {"a/MyLib.PAS"}, {"{root}/a"}, "mylib", "a/MyLib.PAS"},
        SearchRow{"NameCaseIgnored", {"a/MyLib.pas"}, {"{root}/a"}, "MYLIB", "a/MyLib.pas"},
        SearchRow{"FolderIsNoFile", {"a/Lib.pas/x"}, {"{root}/a"}, "Lib", ""},
        SearchRow{"NotFound", {"a/Other.pas"}, {"{root}/a", "$(CURDIR)"}, "Lib", ""}),
    RowName());

// The program folder is taken from the Linux "/proc/self/exe" link. The probe file name carries
// the process id, so concurrent runs do not share a file. The lookup uses the stem alone, so the
// source extension must be added by the search.
TEST_F(SearchPathTest, AppDirIsTheProgramFolder) {
    const fs::path program = fs::read_symlink("/proc/self/exe");
    const fs::path probe = program.parent_path() / ("dral_probe_" + std::to_string(::getpid()) + ".pas");
    Touch(probe);
    SetSearchPath({"$(APPDIR)"});
    const std::string found = scripter->FindScriptFile(U(probe.stem().string())).ToUtf8();
    // The probe is removed before the check, so it is deleted whether or not the check passes.
    fs::remove(probe);
    EXPECT_EQ(found, probe.lexically_normal().string());
}

// A name without an extension gets ".dfm" added. A name that already has one, such as "Form2.txt",
// is looked up as given. A missing form yields an empty string.
TEST_F(SearchPathTest, FormFileAsNamedOrWithTheFormExtension) {
    Touch(root / "Form1.dfm");
    Touch(root / "Form2.txt");
    SetSearchPath({"{root}"});
    EXPECT_EQ(scripter->FindFormFile(U("Form1")).ToUtf8(), (root / "Form1.dfm").string());
    EXPECT_EQ(scripter->FindFormFile(U("Form2.txt")).ToUtf8(), (root / "Form2.txt").string());
    EXPECT_EQ(scripter->FindFormFile(U("Form3")).ToUtf8(), "");
}

// A fresh scripter searches the current folder first and then the program folder, with
// UseScriptFiles off.
TEST_F(SearchPathTest, NewScripterSearchesCurDirThenAppDir) {
    const TStringList& path = scripter->LibOptions().SearchPath;
    ASSERT_EQ(path.Count(), 2);
    EXPECT_EQ(path[0], u"$(CURDIR)");
    EXPECT_EQ(path[1], u"$(APPDIR)");
    EXPECT_FALSE(scripter->LibOptions().UseScriptFiles);
}

}  // namespace
}  // namespace dral
