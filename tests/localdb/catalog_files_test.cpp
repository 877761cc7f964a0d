// The catalogue files: splitting lines (only commas separate), the line ends and byte-order mark
// of the files, the search index, and the item lookup in class files, with its failures that
// give no item and the cut after field 4 at the splitter's own offset.
#include "localdb/catalog_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/audit_file.h"
#include "serialization/data_paths.h"
#include "tests/fixtures/log_capture.h"
#include "tests/fixtures/scratch_dir.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

namespace fs = std::filesystem;

// --- splitter --------------------------------------------------------------------------------

struct SplitRow {
    // Label shown for the instantiated case, through RowName and PrintTo.
    const char* name;
    std::string line;
    // Upper bound on the number of fields the splitter takes; kAll means the line is never cut
    // short.
    std::size_t maxFields;
    // Expected fields after unquoting: enclosing quotes go and doubled quotes become one.
    std::vector<std::string> fields;
    // Expected offset just past the last field read, at its closing comma or the line end:
    // "a,b,c,d" with a cap of 2 gives "a" and "b" and stops at offset 3, the comma after "b".
    std::size_t end;
};
// gtest calls this overload to print a failing row, so the output shows the row's name and line
// rather than raw struct bytes.
void PrintTo(const SplitRow& row, std::ostream* os) { PrintRow(os, row.name, row.line); }

class CsvSplitTest : public ::testing::TestWithParam<SplitRow> {};

TEST_P(CsvSplitTest, SplitsAtCommasOnly) {
    const SplitRow& row = GetParam();
    // Splits the row's line, taking at most maxFields fields.
    const TCsvFields split = SplitCsvLine(row.line, row.maxFields);
    EXPECT_EQ(split.fields, row.fields);
    // An empty line gives no field at all, unlike "," which gives two empty ones, so there is no
    // end offset to check.
    if (!row.fields.empty()) {
        EXPECT_EQ(split.end, row.end);
    }
}

// Largest size_t, so no line can reach this cap.
constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

// A quote only opens quoting at the start of a field: "\"ab\"cd,e" joins the text after the
// closing quote into "abcd", and "a\"b" keeps its quote. In the last row the cap of 5 stops the
// splitter at offset 9, so the sixth field with its undoubled inner quotes is never parsed.
INSTANTIATE_TEST_SUITE_P(
    Lines, CsvSplitTest,
    ::testing::Values(
        SplitRow{"Empty", "", kAll, {}, 0},
        SplitRow{"Plain", "a,b,c", kAll, {"a", "b", "c"}, 5},
        SplitRow{"BlanksStayInTheField", " a b , c", kAll, {" a b ", " c"}, 8},
        SplitRow{"EmptyFieldsAndTrailingComma", "a,,b,", kAll, {"a", "", "b", ""}, 5},
        SplitRow{"OnlyAComma", ",", kAll, {"", ""}, 1},
        SplitRow{"QuotedWithComma", "\"a,b\",c", kAll, {"a,b", "c"}, 7},
        SplitRow{"DoubledQuote", "\"say \"\"hi\"\"\",x", kAll, {"say \"hi\"", "x"}, 14},
        SplitRow{"EmptyQuoted", "\"\",x", kAll, {"", "x"}, 4},
        SplitRow{"TextAfterClosingQuoteJoins", "\"ab\"cd,e", kAll, {"abcd", "e"}, 8},
        SplitRow{"QuoteInsideUnquotedField", "a\"b,c", kAll, {"a\"b", "c"}, 5},
        SplitRow{"UnclosedQuoteTakesTheRest", "\"a,b", kAll, {"a,b"}, 4},
        SplitRow{"StopsAfterMaxFields", "a,b,c,d", 2, {"a", "b"}, 3},
        SplitRow{"StopsAtTheLastField", "a,b", 2, {"a", "b"}, 3},
        SplitRow{"UndoubledQuotesAfterTheStopAreNotRead", "1,2,3,4,5,\"{\"a\":\"b,c\"}\"", 5,
                 {"1", "2", "3", "4", "5"}, 9}),
    RowName());

TEST(CsvLineReaderTest, LineEndsAndByteOrderMark) {
    // Collects every line the reader yields; each line is copied into a std::string before the
    // next call to Next.
    const auto lines = [](std::string_view bytes) {
        std::vector<std::string> result;
        TCsvLineReader reader(bytes);
        std::string_view line;
        while (reader.Next(line)) result.emplace_back(line);
        return result;
    };
    using Lines = std::vector<std::string>;
    // LF and CR LF endings give the same lines.
    EXPECT_EQ(lines("a\nb\n"), (Lines{"a", "b"}));
    EXPECT_EQ(lines("a\r\nb\r\n"), (Lines{"a", "b"}));
    EXPECT_EQ(lines("a\r\nb"), (Lines{"a", "b"})) << "a last line without line end counts";
    // The leading byte-order mark is skipped, and the empty line between "a" and "b" is kept as
    // "".
    EXPECT_EQ(lines("\xEF\xBB\xBF" "a\n\nb"), (Lines{"a", "", "b"}));
    // Only LF or CR LF ends a line, so this CR stays in the text.
    EXPECT_EQ(lines("a\rb\n"), (Lines{"a\rb"})) << "a CR alone ends no line";
    EXPECT_EQ(lines("a\r\nb\r"), (Lines{"a", "b"})) << "a CR LF cut short at the end";
    // A file with only the byte-order mark, like an empty one, has no line.
    EXPECT_EQ(lines("\xEF\xBB\xBF"), Lines{});
    EXPECT_EQ(lines(""), Lines{});
}

// --- a scratch data folder ---------------------------------------------------------------------

class CatalogFilesTest : public ::testing::Test {
protected:
    // scratch_ is built before this body runs, so dataFolder() is valid here. Every lookup in the
    // test then resolves against the scratch folder.
    CatalogFilesTest() {
        SetDataRootForTesting(dataFolder());
    }
    // An empty path undoes the redirection, so later tests do not see this folder.
    ~CatalogFilesTest() override { SetDataRootForTesting({}); }

    // Not created here; the lookup test relies on it not existing until something writes into it.
    fs::path dataFolder() const { return scratch_ / "ZEZAZUZ"; }
    fs::path csvFolder() const { return dataFolder() / "CSV"; }
    // Writes in binary mode so "\r\n" and the byte-order mark reach the file exactly as given;
    // parent folders are made first.
    void Write(const fs::path& file, std::string_view bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    ScratchDir scratch_{"dral_catalog"};
};

// --- search index ----------------------------------------------------------------------------

TEST_F(CatalogFilesTest, SearchIndexGivesItsEntriesWithQuotes) {
    // Collects log lines from here on, for the check at the end.
    testing::LogCapture log;
    EXPECT_TRUE(ReadCatalogSearchIndex().empty()) << "no index, no entries";
    // Fields by position: search text, class identifier, item identifier, one field not checked,
    // caption. The file has five lines: a short one, an empty one, a quoted field holding a comma,
    // and a final LF line ending in an empty caption.
    Write(csvFolder() / "searchIndex.csv",
          "\xEF\xBB\xBF"
          "Lamp >><<T8>><< 4ft,ZAV_Lighting,{00000000-0000-0000-0000-000000000001},x,Lamp >><<T8>><<\r\n"
          "too,short,line\r\n"
          "\"Pump, 2 hp\",ZAV_Motor,{00000000-0000-0000-0000-000000000002},,Pump,extra\r\n"
          "\r\n"
          "Plain,ZAV_Motor,{00000000-0000-0000-0000-000000000003},y,\n");
    const std::vector<TCatalogSearchEntry> entries = ReadCatalogSearchIndex();
    ASSERT_EQ(entries.size(), 3u);
    // Each ">><<" in the file reads back as a double quote, in the search text and in the caption.
    EXPECT_EQ(entries[0].searchText, "Lamp \"T8\" 4ft");
    EXPECT_EQ(entries[0].caption, "Lamp \"T8\"");
    EXPECT_EQ(entries[0].classIdentifier, "ZAV_Lighting");
    EXPECT_EQ(entries[0].itemIdentifier, "{00000000-0000-0000-0000-000000000001}");
    // The enclosing quotes keep the comma inside the search text; the sixth field "extra" is
    // ignored.
    EXPECT_EQ(entries[1].searchText, "Pump, 2 hp");
    EXPECT_EQ(entries[1].caption, "Pump");
    // The trailing comma leaves an empty fifth field, which is a caption of "" rather than a
    // missing line.
    EXPECT_EQ(entries[2].caption, "");
    // Line numbers count from 1 and include the empty line, which is reported like any line with
    // too few fields.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"searchIndex.csv line 2 has fewer than five fields",
                                                     "searchIndex.csv line 4 has fewer than five fields"}));
}

// --- item lookup -----------------------------------------------------------------------------

constexpr char kId[] = "{0A1B2C3D-0000-4000-8000-00000000ABCD}";

// Item JSON whose inner quotes are not doubled, so a plain CSV split of a Line would break inside
// it.
std::string Item(std::string_view id, std::string_view name) {
    return R"({"$typename":"ZAV_AreaItem","$id":1,"ID":")" + std::string(id) + R"(","Name":")" + std::string(name) +
           R"("})";
}
// A class-file line: the GUID, three fields nobody reads, the caption, then the item's JSON.
std::string Line(std::string_view field0, std::string_view caption, std::string_view name,
                 std::string_view middle = "a,b,c") {
    // With the defaults, Line(kId, "T8", "Found") gives kId, "a", "b", "c", "T8", then the quoted
    // JSON. The lookup must take everything after field 4 rather than split the JSON at its
    // commas.
    return std::string(field0) + "," + std::string(middle) + "," + std::string(caption) + ",\"" + Item(kId, name) +
           "\"";
}

// One lookup case: the class file's text, the class asked for, and the item name expected.
struct LookupRow {
    const char* name;
    std::string fileText;  // the class file ZAV_Lighting.csv; none when empty
    std::string classIdentifier;
    std::optional<std::string> itemName;  // the item found, or none
};
void PrintTo(const LookupRow& row, std::ostream* os) { PrintRow(os, row.name, row.classIdentifier); }

// Each row gets a fresh scratch data folder from the fixture.
class CatalogLookupTest : public CatalogFilesTest, public ::testing::WithParamInterface<LookupRow> {};

TEST_P(CatalogLookupTest, FindsTheFirstMatchingLineOrNothing) {
    const LookupRow& row = GetParam();
    // An empty fileText leaves the class file absent (the MissingClassFile row).
    if (!row.fileText.empty()) Write(csvFolder() / "ZAV_Lighting.csv", row.fileText);
    // A file beside the CSV folder that a class identifier with ".." would reach.
    Write(dataFolder() / "x.csv", Line(kId, "Outside", "Outside") + "\n");
    std::unique_ptr<TAreaItemGraph> graph;
    // Every failing row must return null rather than throw.
    EXPECT_NO_THROW(graph = GetAreaItemObject(*StringToGUID(kId), row.classIdentifier));
    if (!row.itemName) {
        EXPECT_EQ(graph, nullptr);
        return;
    }
    // The name and ID read back prove the item came from the JSON on the matching line.
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(graph->item, nullptr);
    EXPECT_EQ(graph->item->GetName(), *row.itemName);
    EXPECT_EQ(GUIDToString(graph->item->GetID()), kId);
}

// Differs from kId only in the last group, so it never matches it.
const std::string kOther = "{0A1B2C3D-0000-4000-8000-00000000FFFF}";

// Field 0 matches without regard to case and may be quoted, but it must have braces. The first
// line whose field 0 matches decides the result: a short matching line gives none, even with a
// full line below it. JSON that does not parse, or that names another type, also gives none.
// "../x", "..\\x" and "" never reach x.csv.
INSTANTIATE_TEST_SUITE_P(
    Lines, CatalogLookupTest,
    ::testing::Values(
        LookupRow{"UpperCaseKey", Line(kOther, "X", "Other") + "\n" + Line(kId, "T8", "Found") + "\n",
                  "ZAV_Lighting", "Found"},
        LookupRow{"LowerCaseFieldZero", Line("{0a1b2c3d-0000-4000-8000-00000000abcd}", "T8", "Found") + "\n",
                  "ZAV_Lighting", "Found"},
        LookupRow{"FieldZeroWithoutBracesNeverMatches",
                  Line("0A1B2C3D-0000-4000-8000-00000000ABCD", "T8", "Found") + "\n", "ZAV_Lighting", std::nullopt},
        LookupRow{"QuotedFieldZero", Line("\"" + std::string(kId) + "\"", "T8", "Found") + "\n", "ZAV_Lighting",
                  "Found"},
        LookupRow{"FirstOfTwoLines", Line(kId, "T8", "First") + "\n" + Line(kId, "T8", "Second") + "\n",
                  "ZAV_Lighting", "First"},
        LookupRow{"MissingClassFile", "", "ZAV_Lighting", std::nullopt},
        LookupRow{"IdNotInFile", Line(kOther, "T8", "Other") + "\n", "ZAV_Lighting", std::nullopt},
        LookupRow{"MatchingLineWithFewerThanFiveFields",
                  std::string(kId) + ",a,b,c\n" + Line(kId, "T8", "Later") + "\n", "ZAV_Lighting", std::nullopt},
        LookupRow{"MatchingLineWithoutItemText", std::string(kId) + ",a,b,c,T8\n", "ZAV_Lighting", std::nullopt},
        LookupRow{"ItemTextThatDoesNotParse", std::string(kId) + ",a,b,c,T8,\"{\"Name\":\"\n", "ZAV_Lighting",
                  std::nullopt},
        LookupRow{"ItemTextOfAnotherClass",
                  std::string(kId) + ",a,b,c,T8,\"{\"$typename\":\"ZAV_Area\",\"ID\":\"" + kId + "\"}\"\n",
                  "ZAV_Lighting", std::nullopt},
        // The caption also stands earlier on the line: the cut after field 4 still finds the item
        // (cutting after the caption's first occurrence lost it).
        LookupRow{"CaptionAlsoEarlierOnTheLine", Line(kId, "b", "Found", "a,b,c") + "\n", "ZAV_Lighting", "Found"},
        // An empty caption "occurs" at the start of every line; the item is still found.
        LookupRow{"EmptyCaption", Line(kId, "", "Found") + "\n", "ZAV_Lighting", "Found"},
        LookupRow{"CrLfLines", Line(kOther, "X", "Other") + "\r\n" + Line(kId, "T8", "Found") + "\r\n",
                  "ZAV_Lighting", "Found"},
        LookupRow{"ByteOrderMarkBeforeTheMatchingLine", "\xEF\xBB\xBF" + Line(kId, "T8", "Found") + "\r\n",
                  "ZAV_Lighting", "Found"},
        LookupRow{"Utf8Name", Line(kId, "Lampe", "Leuchtstoffröhre") + "\n", "ZAV_Lighting",
                  "Leuchtstoffröhre"},
        LookupRow{"ClassIdentifierLeavingTheFolder", Line(kId, "T8", "Found") + "\n", "../x", std::nullopt},
        LookupRow{"EmptyClassIdentifier", Line(kId, "T8", "Found") + "\n", "", std::nullopt},
        LookupRow{"ClassIdentifierWithBackslash", Line(kId, "T8", "Found") + "\n", "..\\x", std::nullopt}),
    RowName());

// A lookup with no data folder returns null and must create nothing on the way.
TEST_F(CatalogFilesTest, LookupMakesNoFolderAndSurvivesAFolderInPlaceOfTheFile) {
    EXPECT_EQ(GetAreaItemObject(*StringToGUID(kId), "ZAV_Lighting"), nullptr);
    EXPECT_FALSE(fs::exists(dataFolder())) << "looking up makes nothing";
    // A folder standing where the class file should be gives null as well.
    fs::create_directories(csvFolder() / "ZAV_Lighting.csv");
    EXPECT_EQ(GetAreaItemObject(*StringToGUID(kId), "ZAV_Lighting"), nullptr);
}

TEST_F(CatalogFilesTest, EveryLookupMakesANewItem) {
    Write(csvFolder() / "ZAV_Lighting.csv", Line(kId, "T8", "Found") + "\n");
    const auto first = GetAreaItemObject(*StringToGUID(kId), "ZAV_Lighting");
    const auto second = GetAreaItemObject(*StringToGUID(kId), "ZAV_Lighting");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each lookup builds its own item, so the two results never share an object.
    EXPECT_NE(first->item, second->item);
}

// FindCatalogItemText returns the text after field 4, with its enclosing quotes removed, or
// nullopt.
TEST(CatalogItemTextTest, CutsAtTheEndOfFieldFour) {
    // The commas inside the JSON stay because nothing after field 4 is split.
    EXPECT_EQ(FindCatalogItemText("{X},a,b,c,d,\"{\"k\":\"v,w\"}\"", "{X}"), "{\"k\":\"v,w\"}");
    // The key "{x}" matches "{X}". The quoted fields holding a comma or doubled quotes each count
    // as one field, and the CR LF is not part of the result.
    EXPECT_EQ(FindCatalogItemText("{x},\"a,b\",\"\"\"\",c,\"d,e\",\"{}\"\r\n", "{X}"), "{}");
    // An empty quoted field gives "", which is distinct from no text at all.
    EXPECT_EQ(FindCatalogItemText("{X},a,b,c,d,\"\"", "{X}"), "");
    // An unclosed quote and a missing sixth field both give nullopt.
    EXPECT_EQ(FindCatalogItemText("{X},a,b,c,d,\"", "{X}"), std::nullopt);
    EXPECT_EQ(FindCatalogItemText("{X},a,b,c,d,", "{X}"), std::nullopt);
    // The text may hold several lines; the empty ones before the match are passed over.
    EXPECT_EQ(FindCatalogItemText("\n\n{X},a,b,c,d,\"1\"", "{X}"), "1");
}

}  // namespace
}  // namespace dral
