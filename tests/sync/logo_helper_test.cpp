// The logo helper on a real database and a scratch logos folder: the associations file made,
// loaded and saved, the programs' logos merged with the later program winning, the missing logo
// files named, and damaged texts that must not end the logo stage.
#include "sync/logo_helper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "localdb/local_database.h"
#include "model/program.h"
#include "platform/file_contents.h"
#include "serialization/class_mappings.h"
#include "serialization/data_paths.h"
#include "tests/fixtures/log_capture.h"
#include "tests/localdb/local_database_fixture.h"

namespace dral::testing {
namespace {

namespace fs = std::filesystem;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Each test gets the base fixture's database and data folder. The constructor creates objectStore
// because AddProgram writes programs through it, and the helper then reads them back. The
// destructor releases objectStore before the base fixture's own teardown runs.
class LogoHelperTest : public LocalDatabaseTest {
protected:
    LogoHelperTest() { objectStore = std::make_unique<TLocalDatabase>(); }
    ~LogoHelperTest() override { objectStore.reset(); }

    fs::path Logos() const { return dataFolder() / "LOGOS"; }
    fs::path AssociationsFile() const { return Logos() / "associations.json"; }
    std::string Associations() const { return ReadWholeFile(AssociationsFile().string()).value_or("<none>"); }
    // Creates LOGOS first because a test may place a logo before the helper has ever made the
    // folder. The default content "PNG" only has to exist; it is never checked as an image.
    void PutLogo(const std::string& name, const std::string& bytes = "PNG") {
        fs::create_directories(Logos());
        std::ofstream(Logos() / name, std::ios::binary) << bytes;
    }
    void WriteAssociations(const std::string& text) {
        fs::create_directories(Logos());
        std::ofstream(AssociationsFile(), std::ios::binary) << text;
    }
    // A nullopt leaves SetLogos uncalled, which differs from passing an empty string;
    // ProgramsWithoutLogosChangeNothing relies on both cases.
    void AddProgram(const std::string& title, std::optional<std::string> logos) {
        TStrelbyObjectManager& manager = objectStore->ObjectManager();
        auto& program = manager.New<TIBF_Program>();
        program.SetTitle(title);
        if (logos) program.SetLogos(*logos);
        manager.Save(program);
    }
    // Builds one item by plain concatenation with no escaping, so a quote or backslash in an
    // argument lands in the JSON as raw text; NonAsciiNamesAndAByteOrderMarkAreReadAsUtf8 uses
    // this to write an escape sequence on purpose.
    static std::string Item(const std::string& utility, const std::string& logo) {
        return R"({"utilityName":")" + utility + R"(","logoFilename":")" + logo + R"("})";
    }

    // Collects the log lines so DamagedTextsAreSetAsideInsteadOfEndingTheStage can check that the
    // broken program was named.
    LogCapture log_;
};

// Trace: Program A maps Gas Co to gas_a.png and Water to water.png, then Program B replaces Gas Co
// with gas_b.png. With only water.png on disk, gas_b.png is the one name reported; gas_a.png is
// never reported because it was overwritten. Gas Co stays ahead of Water in the saved list.
TEST_F(LogoHelperTest, AFirstRunMakesTheFileAndTheLaterProgramWins) {
    AddProgram("Program A", "{\"items\":[" + Item("Gas Co", "gas_a.png") + "," + Item("Water", "water.png") + "]}");
    AddProgram("Program B", "{\"items\":[" + Item("Gas Co", "gas_b.png") + "]}");
    TLogoHelper helper;
    helper.Initialize();
    EXPECT_EQ(Associations(), R"({"items":[]})");
    EXPECT_TRUE(helper.Associations().empty());

    PutLogo("water.png");
    const std::vector<std::string> missing = helper.IntegrateProgramAndFileLogos();
    EXPECT_EQ(missing, (std::vector<std::string>{"gas_b.png"}));
    EXPECT_EQ(Associations(), "{\"items\":[" + Item("Gas Co", "gas_b.png") + "," + Item("Water", "water.png") + "]}");
    EXPECT_EQ(helper.Associations(), (Pairs{{"Gas Co", "gas_b.png"}, {"Water", "water.png"}}));
}

// Power and Heat share power.png. Integrate saves both entries and reports the name once for each
// utility. The next Initialize drops both entries while the file is absent, and keeps both once
// the file exists.
TEST_F(LogoHelperTest, AMissingLogoIsSavedNamedAndDroppedByTheNextInitialize) {
    AddProgram("Program", "{\"items\":[" + Item("Power", "power.png") + "," + Item("Heat", "power.png") + "]}");
    TLogoHelper helper;
    helper.Initialize();
    // A name several utilities share is named once per utility.
    EXPECT_EQ(helper.IntegrateProgramAndFileLogos(), (std::vector<std::string>{"power.png", "power.png"}));
    EXPECT_NE(Associations().find("power.png"), std::string::npos);
    helper.Initialize();
    EXPECT_TRUE(helper.Associations().empty()) << "the download failed: no file, no association";
    EXPECT_FALSE(helper.GetLogoData("Power"));

    // The leading non-ASCII byte checks that GetLogoData returns the file's raw bytes unchanged.
    PutLogo("power.png", "\x89PNG-bytes");
    helper.Initialize();
    EXPECT_EQ(helper.Associations(), (Pairs{{"Power", "power.png"}, {"Heat", "power.png"}}));
    EXPECT_EQ(helper.GetLogoData("Power"), "\x89PNG-bytes");
    EXPECT_FALSE(helper.GetLogoData("power")) << "utility names are compared exactly";
    EXPECT_FALSE(helper.GetLogoData("Gas"));
}

// Absent text, empty text, "null", an empty items array and a null items value all contribute no
// associations. The one already on file survives, and the file's text stays the same.
TEST_F(LogoHelperTest, ProgramsWithoutLogosChangeNothing) {
    PutLogo("kept.png");
    WriteAssociations("{\"items\":[" + Item("Kept", "kept.png") + "]}");
    AddProgram("No text", std::nullopt);
    AddProgram("Empty text", "");
    AddProgram("Null", "null");
    AddProgram("No items", R"({"items":[]})");
    AddProgram("Items null", R"({"items":null})");
    TLogoHelper helper;
    helper.Initialize();
    EXPECT_TRUE(helper.IntegrateProgramAndFileLogos().empty());
    EXPECT_EQ(helper.Associations(), (Pairs{{"Kept", "kept.png"}}));
    EXPECT_EQ(Associations(), "{\"items\":[" + Item("Kept", "kept.png") + "]}");
}

// A repeated utility raises only when both of its files exist. An item whose file is missing is
// dropped before the duplicate check is reached, so the first file loads without error.
TEST_F(LogoHelperTest, ARepeatedUtilityWithExistingFilesRaisesTheDuplicateError) {
    PutLogo("a.png");
    PutLogo("b.png");
    WriteAssociations("{\"items\":[" + Item("X", "a.png") + "," + Item("X", "gone.png") + "]}");
    TLogoHelper helper;
    EXPECT_NO_THROW(helper.Initialize()) << "the second item's file is missing, so it is skipped";
    WriteAssociations("{\"items\":[" + Item("X", "a.png") + "," + Item("X", "b.png") + "]}");
    try {
        helper.Initialize();
        // Reached only if Initialize returns normally, which would mean the duplicate went
        // undetected.
        FAIL() << "no error";
    } catch (const EListError& error) {
        EXPECT_STREQ(error.what(), "Duplicates not allowed");
    }
}

TEST_F(LogoHelperTest, NonAsciiNamesAndAByteOrderMarkAreReadAsUtf8) {
    PutLogo("m\xC3\xBCnchen.png");
    WriteAssociations("\xEF\xBB\xBF{\"items\":[" + Item("Stadtwerke M\xC3\xBCnchen", "m\xC3\xBCnchen.png") + "]}");
    TLogoHelper helper;
    helper.Initialize();
    EXPECT_EQ(helper.Associations(), (Pairs{{"Stadtwerke M\xC3\xBCnchen", "m\xC3\xBCnchen.png"}}));
    helper.Save();
    // Written back without the mark, in the JSON writer's escaped form, and read again the same.
    EXPECT_EQ(Associations(), "{\"items\":[" + Item("Stadtwerke M\\u00FCnchen", "m\\u00FCnchen.png") + "]}");
    helper.Initialize();
    EXPECT_EQ(helper.Associations(), (Pairs{{"Stadtwerke M\xC3\xBCnchen", "m\xC3\xBCnchen.png"}}));
}

// A truncated associations file is kept beside the original as ".bad" and replaced by an empty
// list. The program whose text is an array is logged and skipped, while Good's gas.png is still
// reported as missing.
TEST_F(LogoHelperTest, DamagedTextsAreSetAsideInsteadOfEndingTheStage) {
    WriteAssociations("{\"items\":[{\"utilityName\":");
    AddProgram("Broken", "[1,2]");
    AddProgram("Good", "{\"items\":[" + Item("Gas", "gas.png") + "]}");
    TLogoHelper helper;
    ASSERT_NO_THROW(helper.Initialize());
    EXPECT_EQ(ReadWholeFile(AssociationsFile().string() + ".bad"), "{\"items\":[{\"utilityName\":");
    EXPECT_EQ(Associations(), R"({"items":[]})");
    std::vector<std::string> missing;
    ASSERT_NO_THROW(missing = helper.IntegrateProgramAndFileLogos());
    EXPECT_EQ(missing, (std::vector<std::string>{"gas.png"}));
    bool told = false;
    // Any log line that contains the program's title counts as the report.
    for (const std::string& line : log_.Take()) told |= line.find("Broken") != std::string::npos;
    EXPECT_TRUE(told);
}

// outside.png really exists one level above LOGOS, yet "../outside.png" and "." are reported
// missing, and the next Initialize keeps neither entry.
TEST_F(LogoHelperTest, LogoNamesThatLeaveTheFolderAreNeverFiles) {
    fs::create_directories(dataFolder());
    std::ofstream(dataFolder() / "outside.png") << "x";
    AddProgram("P", "{\"items\":[" + Item("Up", "../outside.png") + "," + Item("Dir", ".") + "]}");
    TLogoHelper helper;
    helper.Initialize();
    EXPECT_EQ(helper.IntegrateProgramAndFileLogos(), (std::vector<std::string>{"../outside.png", "."}));
    helper.Initialize();
    EXPECT_TRUE(helper.Associations().empty());
    EXPECT_FALSE(helper.GetLogoData("Up"));
}

// After a save, LOGOS holds only associations.json. The listing order does not matter because
// exactly one entry is expected.
TEST_F(LogoHelperTest, NoTemporaryFileStaysBehind) {
    AddProgram("P", "{\"items\":[" + Item("A", "a.png") + "]}");
    TLogoHelper helper;
    helper.Initialize();
    helper.IntegrateProgramAndFileLogos();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Logos())) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"associations.json"}));
}

}  // namespace
}  // namespace dral::testing
