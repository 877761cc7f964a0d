// The measure library documents: keys that differ from their member names, missing members and
// trees, and input of the wrong shape.
#include "model/measure_documents.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "model/json_document.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// On failure this only records a test failure and still returns, so the caller gets a null
// pointer.
template <class Document>
std::unique_ptr<Document> Read(const std::string& text) {
    std::unique_ptr<Document> document = ReadJsonDocument<Document>(text);
    if (!document) ADD_FAILURE() << "no document from " << text;
    return document;
}

// One member behind a key that is not its member name: what a new document writes, and what
// reading a text holding the key, or the member name instead, leaves in the member.
struct RenamedKeyRow {
    // Labels the instance through `RowName`.
    const char* name;
    // The key the member is written and read under.
    const char* key;
    // Returns the text written for a new, default document of the row's type.
    std::string (*written)();
    // Reads a text into a new document and returns the member as a string, so every row compares
    // strings whatever the member's type.
    std::string (*readMember)(const std::string& text);
    // A text that uses the key and must set the member to `expected`.
    const char* withKey;
    const char* expected;
    // A text that uses the member's own name and must leave the member as if the key were absent.
    const char* withMemberName;
};

void PrintTo(const RenamedKeyRow& row, std::ostream* os) { PrintRow(os, row.name, row.withKey, row.expected, row.withMemberName); }

// Joins with commas and no trailing separator; an empty list gives "".
std::string JoinTexts(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : ",") + text;
    return joined;
}

// The last row's member-name text tries both the field spelling and the property spelling, and
// neither may reach the member.
const RenamedKeyRow kRenamedKeyRows[] = {
    {"FilterClassIdentifier", "areaItemType", [] { return WriteJsonDocument(Filter()); },
     [](const std::string& text) { return Read<Filter>(text)->classIdentifier; },
     R"({"areaItemType":"Lighting"})", "Lighting", R"({"classIdentifier":"Lighting"})"},
    {"FilterPropertyItemType", "type", [] { return WriteJsonDocument(FilterPropertyItem()); },
     [](const std::string& text) { return Read<FilterPropertyItem>(text)->_type; },
     R"({"type":"number"})", "number", R"({"_type":"number"})"},
    {"FilterPropertyItemRangeTo", "to", [] { return WriteJsonDocument(FilterPropertyItemRange()); },
     [](const std::string& text) { return Read<FilterPropertyItemRange>(text)->_to; },
     R"({"from":"1","to":"9"})", "9", R"({"from":"1","_to":"9"})"},
    {"MeasureScopeMeasureIDs", "scopeMeasureID", [] { return WriteJsonDocument(Measure()); },
     [](const std::string& text) { return JoinTexts(Read<Measure>(text)->scopeMeasureIDs); },
     R"({"scopeMeasureID":["a","b"]})", "a,b", R"({"scopeMeasureIDs":["a","b"]})"},
    {"ReplacementArrayIndex", "arrayIndex", [] { return WriteJsonDocument(AutomaticAreaItemReplacement()); },
     [](const std::string& text) { return std::to_string(Read<AutomaticAreaItemReplacement>(text)->arrayIndex); },
     R"({"arrayIndex":3})", "3", R"({"FArrayIndex":3,"ArrayIndex":3})"},
};

class RenamedKeyTest : public testing::TestWithParam<RenamedKeyRow> {};

TEST_P(RenamedKeyTest, IsWrittenAndReadOnlyUnderItsKey) {
    const RenamedKeyRow& row = GetParam();
    // Looks for the key in quotes followed by a colon, so a key that merely contains it as a
    // substring does not count.
    EXPECT_NE(row.written().find("\"" + std::string(row.key) + "\":"), std::string::npos) << row.written();
    EXPECT_EQ(row.readMember(row.withKey), row.expected);
    // Reading "{}" gives the member's zero value as text, the baseline against which the
    // member-name text is checked.
    const std::string zero = row.readMember("{}");
    // The member name is an unknown key: it is ignored rather than refused, and the member keeps
    // its zero value.
    EXPECT_EQ(row.readMember(row.withMemberName), zero);
}

INSTANTIATE_TEST_SUITE_P(Keys, RenamedKeyTest, testing::ValuesIn(kRenamedKeyRows),
                         RowName());

// The zero values are written under their exact keys and in a fixed order: empty strings, false,
// empty lists, 0 for numbers and null for nested objects.
TEST(MeasureDocuments, NewDocumentsWriteTheirZeroValuesUnderTheExactKeys) {
    EXPECT_EQ(WriteJsonDocument(FilterPropertyItem()),
              R"({"matchOperator":"","invert":false,"name":"","type":"","regexes":[],"ranges":[]})");
    EXPECT_EQ(WriteJsonDocument(Filter()),
              R"({"areaItemType":"","filterMode":"","filterHash":"","transformationID":"","propertiesV1":null})");
    EXPECT_EQ(WriteJsonDocument(AutomaticAreaItemReplacement()),
              R"({"id":"","choiceConditionParseTree":null,"jsonObject":"","accessories":[],"unitInstallationCost":0,)"
              R"("unitItemCost":0,"incentive":null,"estimatedUnitLifetimeYears":0,"arrayIndex":0})");
    EXPECT_EQ(WriteJsonDocument(TMeasures()), R"({"items":[]})");
}

// An empty item object must come out exactly like a new `Measure`. An explicit null gives a null
// tree and an empty list.
TEST(MeasureDocuments, MissingMembersKeepTheValuesOfANewDocument) {
    auto library = Read<TMeasures>(R"({"items":[{},{"id":"x","preConditionParseTree":null,"transformations":null}]})");
    ASSERT_EQ(library->items.size(), 2u);
    EXPECT_EQ(WriteJsonDocument(library->items[0]), WriteJsonDocument(Measure()));
    EXPECT_EQ(library->items[1].id, "x");
    EXPECT_EQ(library->items[1].preConditionParseTree, nullptr);
    EXPECT_TRUE(library->items[1].transformations.empty());
}

// Only the post-condition tree is given, so the pre-condition tree stays null and is written as
// null just before it.
TEST(MeasureDocuments, AMeasureWithoutAPreConditionTreeWritesNull) {
    auto measure = Read<Measure>(R"({"id":"m","postConditionParseTree":{"_operator":"not"}})");
    EXPECT_EQ(measure->preConditionParseTree, nullptr);
    ASSERT_NE(measure->postConditionParseTree, nullptr);
    const std::string written = WriteJsonDocument(*measure);
    // The trailing comma in the searched text shows that more members follow `_operator` in the
    // written tree.
    EXPECT_NE(written.find(R"("preConditionParseTree":null,"postConditionParseTree":{"_operator":"not",)"),
              std::string::npos)
        << written;
}

// `message` is the exact text the exception must carry.
struct BadInputRow {
    const char* name;
    const char* text;
    const char* message;
};

void PrintTo(const BadInputRow& row, std::ostream* os) { PrintRow(os, row.name, row.text, row.message); }

class MeasureBadInputTest : public testing::TestWithParam<BadInputRow> {};

// Reading must throw `EJsonDocumentError`; returning normally records "no error". The message
// names the innermost key whose value has the wrong shape, however deep that key sits.
TEST_P(MeasureBadInputTest, IsRefusedNamingTheKey) {
    try {
        ReadJsonDocument<TMeasures>(GetParam().text);
        ADD_FAILURE() << "no error";
    } catch (const EJsonDocumentError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// 4294967296 is 2^32, one past the largest 32-bit unsigned value, so `count` does not fit. A
// top-level array fails before any key, so its message names no member.
INSTANTIATE_TEST_SUITE_P(
    Rows, MeasureBadInputTest,
    testing::Values(
        BadInputRow{"TextForReal", R"({"items":[{"lifeTimeInYears":"12"}]})", R"(Invalid value for member "lifeTimeInYears")"},
        BadInputRow{"IntegerPast32Bits",
                    R"({"items":[{"automaticAreaItems":[{"accessories":[{"count":4294967296}]}]}]})",
                    R"(Invalid value for member "count")"},
        BadInputRow{"NumberForNestedObject", R"({"items":[{"transformations":[{"filter":5}]}]})",
                    R"(Invalid value for member "filter")"},
        BadInputRow{"ObjectForList", R"({"items":[{"scopeMeasureID":{"a":"b"}}]})",
                    R"(Invalid value for member "scopeMeasureID")"},
        BadInputRow{"NumberForOperand", R"({"items":[{"preConditionParseTree":{"_operand2":true}}]})",
                    R"(Invalid value for member "_operand2")"},
        BadInputRow{"ListForLibrary", "[]", "The input value is not a valid Object"}),
    RowName());

}  // namespace
}  // namespace dral
