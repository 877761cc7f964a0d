// The workbench configuration file.
#include "model/configuration.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "model/json_document.h"
#include "platform/file_contents.h"
#include "platform/text_file.h"
#include "tests/fixtures/log_capture.h"
#include "tests/fixtures/scratch_dir.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// The full text a new configuration saves. It is a single line with no spaces: an empty last
// project path, every rectangle zeroed and every window hidden, with the keys in this order.
const char kNewConfiguration[] =
    R"({"lastProjectPath":"","posClassMapping":[0,0,0,0,[0,0],[0,0]],"posProjectView":[0,0,0,0,[0,0],[0,0]],)"
    R"("posSelectItem":[0,0,0,0,[0,0],[0,0]],"posValueList":[0,0,0,0,[0,0],[0,0]],)"
    R"("posViewExpressions":[0,0,0,0,[0,0],[0,0]],"posOptions":[0,0,0,0,[0,0],[0,0]],)"
    R"("posMain":[0,0,0,0,[0,0],[0,0]],"visibleClassMapping":false,"visibleProjectView":false,)"
    R"("visibleSelectItem":false,"visibleValueList":false,"visibleViewExpressions":false,"visibleOptions":false})";

class ConfigurationFile : public ::testing::Test {
protected:
    // Saves to the scratch path and reads the file back; "<no file>" shows up in a failure message
    // if nothing was written.
    std::string Saved(const TConfiguration& configuration) {
        configuration.SaveToFile(path);
        return ReadWholeFile(path).value_or("<no file>");
    }
    void Write(std::string_view text) { ReplaceFileContents(path, text); }

    ScratchDir dir;
    const std::string path = (dir / "configuration.json").string();
};

TEST_F(ConfigurationFile, AMissingFileLoadsTheNewConfigurationWhichSavesAsOneLine) {
    auto configuration = TConfiguration::LoadFromFile(path);
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(Saved(*configuration), kNewConfiguration);
}

// A rectangle is written as left, top, right, bottom, followed by the top-left corner pair and the
// bottom-right corner pair, so {100,50,900,650} gives [100,50,900,650,[100,50],[900,650]].
TEST_F(ConfigurationFile, ARectangleIsItsEdgesThenItsTwoCorners) {
    TConfiguration configuration;
    configuration.posMain = {100, 50, 900, 650};
    const std::string text = Saved(configuration);
    EXPECT_NE(text.find(R"("posMain":[100,50,900,650,[100,50],[900,650]])"), std::string::npos) << text;
}

// The round trip covers a path with non-ASCII characters, backslashes and quotes, negative
// coordinates, the full signed 32-bit range, and a rectangle left at its default.
TEST_F(ConfigurationFile, ASavedConfigurationLoadsBackEqual) {
    TConfiguration configuration;
    configuration.lastProjectPath = "C:\\Users\\J\xC3\xBCrgen\\Projekte\\K\xC3\xBC" "che \"neu\".json";
    configuration.posClassMapping = {-10, 20, 30, 40};
    configuration.posOptions = {-2147483647 - 1, 0, 2147483647, 5};
    configuration.visibleValueList = true;
    configuration.visibleOptions = true;
    configuration.SaveToFile(path);
    auto back = TConfiguration::LoadFromFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->lastProjectPath, configuration.lastProjectPath);
    EXPECT_EQ(back->posClassMapping, configuration.posClassMapping);
    EXPECT_EQ(back->posOptions, configuration.posOptions);
    EXPECT_EQ(back->posMain, TRect{});
    EXPECT_TRUE(back->visibleValueList);
    EXPECT_TRUE(back->visibleOptions);
}

// A loading case: a name for the test, the file text, and the main rectangle and options
// visibility expected after loading.
struct LoadRow {
    const char* name;
    const char* text;
    TRect posMain;  // expected
    bool visibleOptions;
};

// Prints each row through PrintRow so that a failing case shows all its fields.
void PrintTo(const LoadRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.text, row.posMain.Left, row.posMain.Top, row.posMain.Right, row.posMain.Bottom,
             row.visibleOptions);
}

class ConfigurationLoad : public ConfigurationFile, public ::testing::WithParamInterface<LoadRow> {};

// Each parameter row's text is written as the whole file before loading.
TEST_P(ConfigurationLoad, ReadsTheText) {
    Write(GetParam().text);
    auto configuration = TConfiguration::LoadFromFile(path);
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->posMain, GetParam().posMain);
    EXPECT_EQ(configuration->visibleOptions, GetParam().visibleOptions);
}

// Empty, blank and null texts and an empty object all load as a new configuration, and missing
// keys keep their defaults. When edges and corners disagree, the corner pairs decide, so
// [1,2,3,4,[10,20],[30,40]] loads as {10,20,30,40}. A null rectangle stays at its default.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConfigurationLoad,
    ::testing::Values(LoadRow{"Empty", "", {}, false}, LoadRow{"Blanks", " \r\n ", {}, false},
                      LoadRow{"Null", "null", {}, false}, LoadRow{"EmptyObject", "{}", {}, false},
                      LoadRow{"MissingKeysKeepDefaults", R"({"visibleOptions":true})", {}, true},
                      LoadRow{"CornersReadLastWin", R"({"posMain":[1,2,3,4,[10,20],[30,40]]})", {10, 20, 30, 40}, false},
                      LoadRow{"NullRectangle", R"({"posMain":null})", {}, false}),
    RowName());

// A top-level array, a number, a cut-off object and an array after a byte-order mark all fail with
// the same document message.
TEST_F(ConfigurationFile, ATextThatIsNoObjectFailsWithTheDocumentMessage) {
    for (const char* text : {"[]", "42", "{\"posMain\":", "\xEF\xBB\xBF[1]"}) {
        Write(text);
        try {
            TConfiguration::LoadFromFile(path);
            ADD_FAILURE() << "no error for " << text;
        } catch (const EJsonDocumentError& e) {
            EXPECT_STREQ(e.what(), "The input value is not a valid Object") << text;
        }
    }
}

// Any wrongly shaped rectangle fails with a message naming its key. The cases are: not an array,
// no corners, a short corner pair, an extra element, a string or null element, a value past the
// 32-bit range (2147483648), and a fraction.
TEST_F(ConfigurationFile, ARectangleOfAnotherShapeNamesItsKey) {
    for (const char* rect : {"{}", "[1,2,3,4]", "[1,2,3,4,[1,2],[3]]", "[1,2,3,4,[1,2],[3,4],5]",
                             "[1,2,3,\"4\",[1,2],[3,4]]", "[1,2,3,4,[1,2],[3,null]]", "[1,2,3,4,[1,2],[3,2147483648]]",
                             "[1.5,2,3,4,[1,2],[3,4]]"}) {
        Write(std::string(R"({"posMain":[0,0,0,0,[0,0],[0,0]],"posSelectItem":)") + rect + "}");
        try {
            TConfiguration::LoadFromFile(path);
            ADD_FAILURE() << "no error for " << rect;
        } catch (const EJsonDocumentError& e) {
            EXPECT_STREQ(e.what(), "Invalid value for member \"posSelectItem\"") << rect;
        }
    }
}

// A rename hook that always fails with EACCES, installed through SetRenameFunctionForTests.
int FailingRename(const char*, const char*) {
    errno = EACCES;
    return -1;
}

// Because saving ends with a rename, a failing rename throws EInOutError and leaves the old file's
// bytes intact. Saving into a folder that does not exist also throws EInOutError.
TEST_F(ConfigurationFile, AFailedSaveLeavesTheOldFileWhole) {
    TConfiguration old;
    old.lastProjectPath = "old.json";
    old.SaveToFile(path);
    const std::string before = ReadWholeFile(path).value();
    TConfiguration changed;
    changed.lastProjectPath = "new.json";
    TRenameFunction previous = SetRenameFunctionForTests(&FailingRename);
    EXPECT_THROW(changed.SaveToFile(path), EInOutError);
    // The previous hook is put back so that later saves rename normally.
    SetRenameFunctionForTests(previous);
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_THROW(changed.SaveToFile((dir / "no such folder/configuration.json").string()), EInOutError);
}

// A damaged file used to stop the workbench from starting until the file was deleted.
TEST_F(ConfigurationFile, StartUpSetsADamagedFileAsideAndUsesANewConfiguration) {
    // LogCapture collects the log lines written while it exists; Take returns them and empties the
    // capture.
    testing::LogCapture log;
    Write("{\"lastProjectPath\":");
    // A damaged file is renamed to the path plus ".bad" and a new configuration is returned
    // instead of an error. One log line names both paths and the parse message.
    auto configuration = LoadConfigurationSettingBadFileAside(path);
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->lastProjectPath, "");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ReadWholeFile(path + ".bad"), "{\"lastProjectPath\":");
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Configuration " + path + " set aside as " + path +
                                                    ".bad: The input value is not a valid Object"}));

    // A readable file loads normally and logs nothing.
    Write(R"({"lastProjectPath":"p.json"})");
    EXPECT_EQ(LoadConfigurationSettingBadFileAside(path)->lastProjectPath, "p.json");
    EXPECT_TRUE(log.Take().empty());
}

}  // namespace
}  // namespace dral
