// The project file: the exact text of an empty project, texts and numbers, the older list form,
// encodings, values not shared after reading, and bad files and failing writes or renames that
// leave both the project in memory and the file on disk as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_contents.h"
#include "platform/text_file.h"
#include "project/project.h"
#include "project/project_dto.h"
#include "tests/fixtures/scratch_dir.h"
#include "tests/fixtures/table_rows.h"
#include "tests/project/host_fixture.h"

namespace dral {
namespace {

// Every list member of the saved file has this form when empty. EmptyProjectText repeats it for
// all eleven list members, so a change in how an empty list is written changes the expected text
// in one place only.
constexpr char kEmptyList[] = R"({"ownsObjects":true,"listHelper":[]})";

// Builds, byte for byte, what saving an empty project writes: the eleven lists, four empty texts,
// twelve false flags, the empty script, eight more false flags and the global properties, in that
// order and with no spaces between members. Each loop appends a trailing comma, so only the last
// member closes the object.
std::string EmptyProjectText() {
    std::string text = "{";
    for (const char* list : {"defaultFileData", "basicFileData", "completeFileData", "areaData", "areaItemData",
                             "existingAreaItemData", "areasData", "areaItemsData", "existingAreaItemsData",
                             "programTables", "valueLists"}) {
        text += std::string("\"") + list + "\":" + kEmptyList + ",";
    }
    text += R"("clientCompanyName":"","buildingType":"","selectedProgramName":"","comment":"",)";
    for (const char* option :
         {"importBasicFileData", "importCompleteFileData", "isJSONResult", "evaluateOnAddToArea",
          "evaluateOnItemInfoButton", "evaluateOnItemInfoClose", "evaluateOnItemInfoOpen",
          "evaluateOnProposalCalculation", "evaluateOnItemInfoPropertyChange", "evaluateOnIsCompleteQuery",
          "evaluateOnBeforeItemDeleting", "showExistingItem"}) {
        text += std::string("\"") + option + "\":false,";
    }
    text += R"("currentScript":"",)";
    for (const char* option :
         {"evaluateOnFTSiteAssessmentData", "evaluateOnFTProposalData", "evaluateOnFTInstallationData",
          "evaluateOnFTVerificationData", "evaluateOnFTSiteAssessmentDataNoTransformations",
          "evaluateOnFTInstallationDataNoTransformations", "evaluateOnFTVerificationDataNoTransformations",
          "evaluateOnFTCallbackNoTransformations"}) {
        text += std::string("\"") + option + "\":false,";
    }
    // The global properties are a JSON object written as an escaped string value, not as a nested
    // object. When empty, that object holds one empty items array.
    text += R"("globalProperties":"{\"items\":[]}"})";
    return text;
}

// An absent or unreadable file becomes the text "(no file)". A comparison against an expected text
// then fails with a readable difference instead of stopping the test.
std::string Read(const std::filesystem::path& path) { return ReadWholeFile(path.string()).value_or("(no file)"); }

// Makes every write past `bytes` fail (EFBIG) while it lives.
class FileSizeLimit {
public:
    // Keeps the old hard limit and lowers only the soft one. SIGXFSZ is ignored first because its
    // default action ends the process. With it ignored, a write that would pass the limit fails
    // with EFBIG, and the save under test has to report that.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Puts back the old limit and the old handler, so saves after the guarded block can grow files
    // again.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    // The handler that was installed before, kept so the destructor can put it back.
    sighandler_t previousHandler_;
};

// Matches the signature of rename and fails with EIO without touching either path. Installed
// through SetRenameFunctionForTests, it makes a save fail when it renames.
int FailingRename(const char*, const char*) {
    errno = EIO;
    return -1;
}

// Each test gets a fresh scratch directory and a project whose message dialog records what it
// would show. messages is declared before project because the project is constructed with a
// reference to it.
class ProjectFileTest : public ::testing::Test {
protected:
    // A project with something in every part of the file.
    void Fill(TProject& project) {
        // Every value is built the same way: valueDouble is the number, valueBoolean is whether
        // the number is nonzero, valueString is the text, and valueError is the text only for
        // rdtError. For example, "File.Flag" with number 1 gets valueDouble 1 and valueBoolean
        // true.
        auto add = [&](PropertyDictionary& dictionary, std::string key, TResultDatatype type, double number,
                       std::string text) {
            auto value = std::make_shared<TResult>();
            value->valueDouble = number;
            value->valueBoolean = number != 0;
            value->valueString = text;
            value->valueError = type == TResultDatatype::rdtError ? text : "";
            project.AddKeyValue(dictionary, std::move(key), value, type);
        };
        add(project.defaultFileData, "File.ZIP", TResultDatatype::rdtString, 0, "53703");
        add(project.basicFileData, "File.ClientInfo.Rate", TResultDatatype::rdtDouble, 0.1, "");
        add(project.completeFileData, "File.Flag", TResultDatatype::rdtBoolean, 1, "");
        add(project.areaData, "Area.Error", TResultDatatype::rdtError, 0, "bad \"value\"");
        add(project.areaItemData, "Watts", TResultDatatype::rdtDouble, 60, "");
        add(project.existingAreaItemData, "Existing.Watts", TResultDatatype::rdtDouble, 2.5, "");
        auto area = std::make_shared<PropertyDictionary>();
        // The area's name mixes a newline, an é in UTF-8, a slash and a backslash. These are the
        // characters whose escapes the round-trip test checks in the saved text.
        add(*area, "Area.Name", TResultDatatype::rdtString, 0, "Line\nbreak \xC3\xA9 / \\");
        // The area is keyed by this GUID, which the saved file writes in upper case inside braces.
        project.areasData.TryAdd(*StringToGUID("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}"), area);
        auto item = std::make_shared<PropertyDictionary>();
        add(*item, "Watts", TResultDatatype::rdtDouble, 12, "");
        // The same GUID keys a record in both item dictionaries. The existing one holds an empty
        // dictionary, so an empty dictionary inside a record gets written and read as well.
        project.areaItemsData.TryAdd(*StringToGUID("{00000000-0000-0000-0000-000000000008}"), item);
        project.existingAreaItemsData.TryAdd(*StringToGUID("{00000000-0000-0000-0000-000000000008}"),
                                             std::make_shared<PropertyDictionary>());
        // The table is inserted empty and then filled through Find. Its key has the lower-case,
        // "##"-joined form that the import gives dual tables.
        project.programLookupTables.TryAdd("rates", LookupTable());
        project.programLookupTables.Find("rates")->TryAdd("gas##boiler", "0.8");
        project.valueLists.push_back({"Colours", {"Red", "Green"}});
        project.clientCompanyName = "Acme";
        project.buildingType = "Office";
        project.selectedProgramName = "Efficiency Works";
        project.comment = "visit";
        project.evaluateOnIsCompleteQuery = true;
        project.evaluateOnFTCallbackNoTransformations = true;
        // CRLF line breaks, to check that they survive writing and reading unchanged.
        project.currentScript = "procedure Calculate;\r\nbegin\r\nend;";
        // This property ends up inside the escaped globalProperties string.
        project.GlobalScriptProperties().items.push_back({"Visits", "2"});
    }

    // Each call saves to a new name (saved0, saved1, ...), so a result never comes from an earlier
    // save's file. Saving also clears isChanged, so tests that care about the flag set it again
    // afterwards.
    std::string Saved(TProject& project) {
        const std::filesystem::path path = dir / ("saved" + std::to_string(saves++) + ".dralproj");
        project.SaveToDiskFile(path.string());
        return Read(path);
    }
    // Puts exactly these bytes in the file, so a test can load texts the program would not write
    // itself.
    void Write(const std::filesystem::path& path, std::string_view bytes) { ReplaceFileContents(path.string(), bytes); }

    ScratchDir dir{"dral_project_file"};
    int saves = 0;
    testing::RecordingMessageDialog messages;
    TProject project{messages};
};

TEST_F(ProjectFileTest, EmptyProjectIsWrittenExactly) {
    project.isChanged = true;
    project.fileName = "kept.dralproj";
    // The whole file is compared, so any change in member order, spacing, escaping or number form
    // makes this fail.
    EXPECT_EQ(Saved(project), EmptyProjectText());
    // A successful save clears the change flag.
    EXPECT_FALSE(project.isChanged);
    EXPECT_EQ(project.fileName, "kept.dralproj") << "saving never changes the file name";
}

TEST_F(ProjectFileTest, WholeProjectReadsBackAsWritten) {
    Fill(project);
    const std::string text = Saved(project);
    EXPECT_NE(text.find(R"("Line\nbreak \u00E9 \/ \\")"), std::string::npos) << text;
    // An error value keeps all four fields. valueBoolean is false because the number is 0, and
    // both texts carry their quotes escaped.
    EXPECT_NE(text.find(R"({"key":"Area.Error","value":{"dataType":"rdtError","valueDouble":0,"valueBoolean":false,)"
                        R"("valueString":"bad \"value\"","valueError":"bad \"value\""}})"),
              std::string::npos);
    EXPECT_NE(text.find(R"("key":"{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}")"), std::string::npos);

    const std::filesystem::path path = dir / "whole.dralproj";
    Write(path, text);
    testing::RecordingMessageDialog otherMessages;
    TProject read(otherMessages);
    // The reading project starts out changed and holding a scratch entry. This lets the test show
    // that loading clears the flag but leaves areaItemTempData alone.
    read.isChanged = true;
    read.areaItemTempData.TryAdd("scratch", std::make_shared<TResult>());
    // Loading sets fileName to the path that was read.
    read.LoadFromDiskFile(path.string());
    EXPECT_EQ(read.fileName, path.string());
    EXPECT_FALSE(read.isChanged);
    EXPECT_EQ(read.areaItemTempData.Count(), 1u) << "the scratch dictionaries are not the file's";
    // Saving what was read gives the same bytes, so reading lost nothing, member order included.
    EXPECT_EQ(Saved(read), text);
    // There is one area, so begin() is that area.
    EXPECT_EQ((*read.areasData.begin()->second->Find("Area.Name"))->valueString, "Line\nbreak \xC3\xA9 / \\");
    EXPECT_TRUE(read.evaluateOnIsCompleteQuery);
    EXPECT_FALSE(read.evaluateOnBeforeItemDeleting);
    EXPECT_EQ(read.GlobalScriptProperties().items.at(0).name, "Visits");
    EXPECT_TRUE(otherMessages.shown.empty());
}

// A number, and the exact text the save must use for it as valueDouble.
struct NumberRow {
    const char* name;
    double value;
    const char* text;
};
// Lets GoogleTest print a row readably in test names and failure messages.
void PrintTo(const NumberRow& row, std::ostream* os) { PrintRow(os, row.name, row.value, row.text); }

class ProjectFileNumberTest : public ProjectFileTest, public ::testing::WithParamInterface<NumberRow> {};

TEST_P(ProjectFileNumberTest, IsWrittenInItsShortestFormAndReadsBack) {
    auto value = std::make_shared<TResult>();
    value->valueDouble = GetParam().value;
    // Only valueDouble is set; the other fields keep TResult's defaults.
    project.AddKeyValue(project.areaItemData, "N", value, TResultDatatype::rdtDouble);
    const std::string text = Saved(project);
    // The text is searched together with the comma that follows it. Without the comma, the
    // expected "12" would also match a saved "12.5".
    EXPECT_NE(text.find(std::string(R"("valueDouble":)") + GetParam().text + ","), std::string::npos) << text;
    const std::filesystem::path path = dir / "number.dralproj";
    Write(path, text);
    // Loading into the same project replaces its contents. The value is then compared exactly, not
    // approximately, so the shortest form must still give back the same double.
    project.LoadFromDiskFile(path.string());
    EXPECT_EQ((*project.areaItemData.Find("N"))->valueDouble, GetParam().value);
}

// As the rows show, the shortest form drops a zero fraction (12, 0) and keeps plain notation down
// to 0.0001. For 1E-5, 1.5E-6 and 1E20 it switches to an upper-case E with no plus sign and no
// padded exponent.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectFileNumberTest,
                         ::testing::Values(NumberRow{"Tenth", 0.1, "0.1"}, NumberRow{"Half", 2.5, "2.5"},
                                           NumberRow{"Count", 12, "12"}, NumberRow{"Zero", 0, "0"},
                                           NumberRow{"TenThousandth", 0.0001, "0.0001"},
                                           NumberRow{"HundredThousandth", 1e-5, "1E-5"},
                                           NumberRow{"SmallWithDigits", 1.5e-6, "1.5E-6"},
                                           NumberRow{"Large", 1e20, "1E20"}, NumberRow{"Negative", -3.25, "-3.25"}),
                         RowName());

// The older form has no ownsObjects, keeps its pairs under "Items" and puts other content in
// listHelper. Both texts have to give the same project.
TEST_F(ProjectFileTest, OlderListFormReadsLikeTheCurrentOne) {
    const std::string pair = R"({"key":"Watts","value":{"dataType":"rdtDouble","valueDouble":60}})";
    Write(dir / "old.dralproj", R"({"areaItemData":{"listHelper":[1],"Items":[)" + pair + "]}}");
    Write(dir / "new.dralproj", R"({"areaItemData":{"ownsObjects":true,"listHelper":[)" + pair + "]}}");
    project.LoadFromDiskFile((dir / "old.dralproj").string());
    const std::string fromOld = Saved(project);
    project.LoadFromDiskFile((dir / "new.dralproj").string());
    // Whole saves are compared, so the older form must give nothing beyond the one pair.
    EXPECT_EQ(Saved(project), fromOld);
    EXPECT_EQ((*project.areaItemData.Find("Watts"))->valueDouble, 60);
}

// A text written in another form than the program's own (members in another order, members the
// file does not know, nulls, a member met twice, numbers in other notations) reads like the
// program's own form of the same content.
struct SameContentRow {
    const char* name;
    std::string text;
    std::string sameAs;  // the content in the form the program writes
};
void PrintTo(const SameContentRow& row, std::ostream* os) { PrintRow(os, row.name, row.text, row.sameAs); }

class ProjectFileSameContentTest : public ProjectFileTest, public ::testing::WithParamInterface<SameContentRow> {};

// The expected text comes from loading the program's own form and saving it again.
TEST_P(ProjectFileSameContentTest, ReadsLikeTheProgramsOwnForm) {
    Write(dir / "own.dralproj", GetParam().sameAs);
    project.LoadFromDiskFile((dir / "own.dralproj").string());
    const std::string expected = Saved(project);
    // Filling every part before the second load shows that loading replaces the whole project, not
    // only the parts the text names.
    Fill(project);
    Write(dir / "other.dralproj", GetParam().text);
    project.LoadFromDiskFile((dir / "other.dralproj").string());
    EXPECT_EQ(Saved(project), expected);
}

// One pair in the form the program writes; List wraps items in the list form the program writes,
// which keeps the rows' expected texts short.
const std::string kWatts = R"({"key":"Watts","value":{"dataType":"rdtDouble","valueDouble":60}})";
std::string List(const std::string& items) { return R"({"ownsObjects":true,"listHelper":[)" + items + "]}"; }

// The rows show several things. Member names are matched case-sensitively, so "Comment" is passed
// over. Unknown members are skipped at any depth, even when they contain known names. A null gives
// an empty text, list or key. A repeated member keeps its last value at every level. Numbers in
// exponent or integer notation give the same double. A lower-case GUID key reads like the
// upper-case one. Escapes in member names are resolved before matching.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProjectFileSameContentTest,
    ::testing::Values(
        SameContentRow{"MembersInAnotherOrder",
                       R"({"comment":"c","areaItemData":{"listHelper":[{"value":{"valueDouble":60,"dataType":"rdtDouble"},)"
                       R"("key":"Watts"}],"ownsObjects":true},"showExistingItem":true})",
                       R"({"areaItemData":)" + List(kWatts) + R"(,"comment":"c","showExistingItem":true})"},
        SameContentRow{"UnknownMembersArePassedOver",
                       R"({"extra":{"comment":5,"a":[1,{"areaData":null},[]]},"areaItemData":{"x":[[{}]],"listHelper":[)"
                       R"({"key":"Watts","note":{"value":1},"value":{"dataType":"rdtDouble","unit":["W"],"valueDouble":60}}]},)"
                       R"("comment":"c","z":null,"Comment":"d"})",
                       R"({"areaItemData":)" + List(kWatts) + R"(,"comment":"c"})"},
        SameContentRow{"NullsLeaveTheirFieldsEmpty",
                       R"({"comment":null,"areaItemData":null,"basicFileData":{"listHelper":null},)"
                       R"("areaData":{"listHelper":[{"key":null,"value":{"dataType":null,"valueString":null}}]},)"
                       R"("valueLists":{"listHelper":[{"name":"Colours","values":null}]}})",
                       R"({"areaData":)" + List(R"({"key":"","value":{}})") +
                           R"(,"valueLists":{"listHelper":[{"name":"Colours","values":[]}]}})"},
        SameContentRow{"MemberMetTwiceKeepsItsLastValue",
                       R"({"comment":"a","areaData":{"listHelper":[{"key":"A","value":{}}],"listHelper":[{"key":"B","value":{}}]},)"
                       R"("comment":"b","areaItemData":{"listHelper":[{"key":"W","value":{"valueDouble":1,"valueDouble":2}}]}})",
                       R"({"areaData":)" + List(R"({"key":"B","value":{}})") + R"(,"areaItemData":)" +
                           List(R"({"key":"W","value":{"valueDouble":2}})") + R"(,"comment":"b"})"},
        SameContentRow{"NumbersInOtherNotations",
                       R"({"areaItemData":{"listHelper":[{"key":"A","value":{"valueDouble":6E1}},)"
                       R"({"key":"B","value":{"valueDouble":-5}},{"key":"C","value":{"valueDouble":18446744073709551615}},)"
                       R"({"key":"D","value":{"valueDouble":250e-2}}]}})",
                       R"({"areaItemData":{"listHelper":[{"key":"A","value":{"valueDouble":60}},)"
                       R"({"key":"B","value":{"valueDouble":-5.0}},{"key":"C","value":{"valueDouble":1.8446744073709552E19}},)"
                       R"({"key":"D","value":{"valueDouble":2.5}}]}})"},
        SameContentRow{"RecordsTablesAndValueListsInAnotherOrder",
                       R"({"valueLists":{"listHelper":[{"values":["Red","Green"],"x":1,"name":"Colours"}]},)"
                       R"("programTables":{"listHelper":[{"value":{"listHelper":[{"value":"1","key":"A"}]},"key":"Rates"}]},)"
                       R"("areasData":{"listHelper":[{"value":{"listHelper":[)" + kWatts +
                           R"(]},"key":"{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"}]}})",
                       R"({"areasData":)" + List(R"({"key":"{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}","value":)" + List(kWatts) + "}") +
                           R"(,"programTables":)" + List(R"({"key":"Rates","value":)" + List(R"({"key":"A","value":"1"})") + "}") +
                           R"(,"valueLists":)" + List(R"({"name":"Colours","values":["Red","Green"]})") + "}"},
        SameContentRow{"EscapedMemberNames", R"({"comm\u0065nt":"c","areaItemD\u0061ta":)" + List(kWatts) + "}",
                       R"({"areaItemData":)" + List(kWatts) + R"(,"comment":"c"})"}),
    RowName());

// A table name read from a file keeps its case, while the import lower-cases names. Two
// dictionaries read from the same text each get values of their own.
TEST_F(ProjectFileTest, TableNamesStayAsWrittenAndValuesAreNotShared) {
    const std::string pair = R"({"key":"Watts","value":{"dataType":"rdtDouble","valueDouble":60}})";
    const std::string list = R"({"ownsObjects":true,"listHelper":[)" + pair + "]}";
    Write(dir / "p.dralproj",
          R"({"areaItemData":)" + list + R"(,"areaItemsData":{"listHelper":[{"key":"{00000000-0000-0000-0000-000000000008}","value":)" +
              list + R"(}]},"programTables":{"listHelper":[{"key":"Rates","value":{"listHelper":[{"key":"A","value":"1"}]}}]}})");
    project.LoadFromDiskFile((dir / "p.dralproj").string());
    EXPECT_TRUE(project.programLookupTables.ContainsKey("Rates"));
    // "Rates" is found and "rates" is not, so table lookup is case-sensitive.
    EXPECT_FALSE(project.programLookupTables.ContainsKey("rates"));
    EXPECT_EQ(*project.programLookupTables.Find("Rates")->Find("A"), "1");

    (*project.areaItemData.Find("Watts"))->valueDouble = 75;
    // The record's dictionary in areaItemsData, read from the same pair text as areaItemData.
    const PropertyDictionary& item = *project.areaItemsData.begin()->second;
    // Changing areaItemData's value to 75 leaves the record's value at 60, so the two do not share
    // one TResult.
    EXPECT_EQ((*item.Find("Watts"))->valueDouble, 60);
}

TEST_F(ProjectFileTest, EncodingsAreChosenByTheByteOrderMark) {
    const std::u16string text = uR"({"comment":"caf\u00E9 é"})";
    std::string littleEndian = "\xFF\xFE", bigEndian = "\xFE\xFF";
    // After the mark, each UTF-16 unit becomes two bytes: low byte first for little endian, high
    // byte first for big endian.
    for (char16_t unit : text) {
        littleEndian += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        bigEndian += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
    }
    // The last row holds a lone E9 byte, which is not valid UTF-8. The expected result shows it is
    // read as Windows-1252.
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"Utf16LittleEndian", littleEndian},
             {"Utf16BigEndian", bigEndian},
             {"Utf8WithMark", "\xEF\xBB\xBF{\"comment\":\"caf\\u00E9 \xC3\xA9\"}"},
             {"Utf8WithoutMark", "{\"comment\":\"caf\\u00E9 \xC3\xA9\"}"},
             {"Windows1252", "{\"comment\":\"caf\\u00E9 \xE9\"}"}}) {
        Write(dir / "e.dralproj", bytes);
        project.LoadFromDiskFile((dir / "e.dralproj").string());
        // Whatever the file's encoding, the comment is held as UTF-8.
        EXPECT_EQ(project.comment, "caf\xC3\xA9 \xC3\xA9") << name;
    }
}

// An empty file is not an error. It gives an empty project and becomes the file name, unlike the
// bad files below.
TEST_F(ProjectFileTest, EmptyFileGivesAnEmptyProject) {
    Fill(project);
    Write(dir / "empty.dralproj", "");
    project.LoadFromDiskFile((dir / "empty.dralproj").string());
    EXPECT_EQ(Saved(project), EmptyProjectText());
    EXPECT_EQ(project.fileName, (dir / "empty.dralproj").string());
}

// A bad file's text, and a piece that the error message must contain.
struct BadFileRow {
    const char* name;
    std::string text;
    const char* message;  // a part of the error's message
};
void PrintTo(const BadFileRow& row, std::ostream* os) { PrintRow(os, row.name, row.text, row.message); }

class ProjectFileBadInputTest : public ProjectFileTest, public ::testing::WithParamInterface<BadFileRow> {};

// The loaded project, its file name and its change flag stay as they were.
TEST_P(ProjectFileBadInputTest, LeavesTheProjectAsItWas) {
    Fill(project);
    project.fileName = "previous.dralproj";
    project.isChanged = true;
    // Saved clears the change flag, so the flag is set again before the load. That way the test
    // checks that a failed load leaves it set.
    const std::string before = Saved(project);
    project.isChanged = true;
    const std::filesystem::path path = dir / "bad.dralproj";
    Write(path, GetParam().text);
    // Any exception derived from std::exception counts; a load that returns normally fails the
    // test.
    try {
        project.LoadFromDiskFile(path.string());
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
    }
    // The failed load keeps the old file name instead of taking the bad file's path.
    EXPECT_EQ(project.fileName, "previous.dralproj");
    EXPECT_TRUE(project.isChanged);
    EXPECT_EQ(Saved(project), before);
    // Loading only reads, so the bad file keeps its bytes.
    EXPECT_EQ(Read(path), GetParam().text) << "the file is only read";
}

const std::string kPair = R"({"key":"K","value":{"dataType":"rdtString","valueString":"v"}})";
// Every text from Items has a valid comment and areaItemData before the bad member. The error
// therefore comes after part of the file has been read, and the test checks that none of that part
// reaches the project.
std::string Items(const std::string& member, const std::string& items) {
    return R"({"comment":"partly read","areaItemData":{"ownsObjects":true,"listHelper":[)" + kPair + R"(]},")" + member +
           R"(":{"ownsObjects":true,"listHelper":[)" + items + "]}}";
}

// Besides the plain cases, the rows fix the order of reports. A broken JSON text is reported
// before any bad member, even one met earlier in the text. Among members, areaItemData's missing
// value is reported although the wrong-typed comment comes first. A number too large for a double
// is a JSON parse error, and the inner text of globalProperties must hold an object.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProjectFileBadInputTest,
    ::testing::Values(
        BadFileRow{"BrokenJson", R"({"comment":"x",)", "not a JSON text"},
        BadFileRow{"Null", "null", "no JSON object"},
        BadFileRow{"Array", "[]", "no JSON object"},
        BadFileRow{"TextForAFlag", R"({"showExistingItem":"yes"})", "\"showExistingItem\" is neither true nor false"},
        BadFileRow{"UnknownDataType", Items("basicFileData", R"({"key":"K","value":{"dataType":"rdtDate"}})"),
                   "\"rdtDate\" is no data type"},
        BadFileRow{"GuidOf37Characters",
                   Items("areasData", R"({"key":"{00000000-0000-0000-0000-00000000001}","value":{"listHelper":[]}})"),
                   "is no GUID"},
        BadFileRow{"GuidWithoutBraces",
                   Items("areasData", R"({"key":"00000000-0000-0000-0000-000000000001xx","value":{"listHelper":[]}})"),
                   "is no GUID"},
        BadFileRow{"DuplicateKey", Items("basicFileData", kPair + "," + kPair), "\"K\" occurs twice"},
        BadFileRow{"DuplicateGuid",
                   Items("areaItemsData", R"({"key":"{00000000-0000-0000-0000-000000000001}","value":{"listHelper":[]}},)"
                                          R"({"key":"{00000000-0000-0000-0000-000000000001}","value":{"listHelper":[]}})"),
                   "occurs twice"},
        BadFileRow{"DuplicateTable", Items("programTables", R"({"key":"t","value":{}},{"key":"t","value":{}})"),
                   "\"t\" occurs twice"},
        BadFileRow{"PairWithoutValue", Items("basicFileData", R"({"key":"K"})"), "\"K\" has no value"},
        BadFileRow{"RecordWithoutValue", Items("areasData", R"({"key":"{00000000-0000-0000-0000-000000000001}"})"),
                   "has no value"},
        // The record's parts are checked in a fixed order (the lists before the texts), not in the
        // text's; a broken text is reported before anything else.
        BadFileRow{"ErrorsInTheReadersOrder", R"({"comment":5,"areaItemData":{"listHelper":[{"key":"K"}]}})",
                   "areaItemData: \"K\" has no value"},
        BadFileRow{"BrokenAfterABadMember", R"({"showExistingItem":"yes",)", "not a JSON text"},
        BadFileRow{"NumberBeyondADouble", Items("basicFileData", R"({"key":"K","value":{"valueDouble":1e999}})"),
                   "not a JSON text: [json.exception.out_of_range.406] number overflow"},
        BadFileRow{"ItemNoObject", Items("areaData", "5"), "areaData: an item is no JSON object"},
        BadFileRow{"NullItem", Items("areaData", "null"), "areaData: an item is no JSON object"},
        BadFileRow{"GlobalPropertiesNoObject", R"({"globalProperties":"[1]"})", "globalProperties: The input value is not a valid Object"}),
    RowName());

// A missing file throws EInOutError and keeps the project as it was; the fixture's empty file name
// stays empty.
TEST_F(ProjectFileTest, MissingFileLeavesTheProjectAsItWas) {
    Fill(project);
    const std::string before = Saved(project);
    EXPECT_THROW(project.LoadFromDiskFile((dir / "missing.dralproj").string()), EInOutError);
    EXPECT_EQ(Saved(project), before);
    EXPECT_EQ(project.fileName, "");
}

// A failing write or rename: the old file is whole, no temporary file stays, and the project
// still counts as changed.
TEST_F(ProjectFileTest, FailedSaveLeavesTheOldFileAndTheChangeFlag) {
    // The first save of the empty project makes the old file that the failed saves must leave
    // whole.
    const std::filesystem::path path = dir / "project.dralproj";
    project.SaveToDiskFile(path.string());
    const std::string old = Read(path);
    Fill(project);
    project.isChanged = true;
    {
        // 16 bytes is far less than the project's text, so the write fails. The limit ends with
        // the block, before the later saves.
        FileSizeLimit limit(16);
        EXPECT_THROW(project.SaveToDiskFile(path.string()), EInOutError);
    }
    EXPECT_EQ(Read(path), old);
    // The failed save keeps the change flag set.
    EXPECT_TRUE(project.isChanged);

    // Installed around one save only. The check on that save uses EXPECT rather than ASSERT, so
    // the restore still runs if the save does not throw.
    const TRenameFunction previous = SetRenameFunctionForTests(&FailingRename);
    EXPECT_THROW(project.SaveToDiskFile(path.string()), EInOutError);
    SetRenameFunctionForTests(previous);
    EXPECT_EQ(Read(path), old);
    EXPECT_TRUE(project.isChanged);
    // The scratch directory holds only project.dralproj, so neither failed save left another file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    // With writing and renaming working again, the save succeeds, clears the flag and changes the
    // file.
    project.SaveToDiskFile(path.string());
    EXPECT_FALSE(project.isChanged);
    EXPECT_NE(Read(path), old);
}

}  // namespace
}  // namespace dral
