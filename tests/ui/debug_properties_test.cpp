// The debug-property panel's rows, options and write-back without a window: the blocks under
// each combination of flags, the two expression prefixes, the option order, converting edited
// texts under the pinned format settings, and the property calls put into the editor.
#include "ui/debug_properties.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/json_document.h"
#include "platform/exception.h"
#include "platform/format_settings.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// A message dialog that fails the test if the project shows any message at all.
class NoMessages : public IMessageDialog {
public:
    void ShowMessage(std::string_view text) override { ADD_FAILURE() << "message: " << text; }
};

// Only valueDouble is set; the data type stays at TResult's default. The write-back rows treat "A
// item" as a floating point value.
TResultPtr Number(double value) {
    auto result = std::make_shared<TResult>();
    result->valueDouble = value;
    return result;
}
TResultPtr Text(std::string value) {
    auto result = std::make_shared<TResult>();
    result->dataType = TResultDatatype::rdtString;
    result->valueString = std::move(value);
    return result;
}
TResultPtr Boolean(bool value) {
    auto result = std::make_shared<TResult>();
    result->dataType = TResultDatatype::rdtBoolean;
    result->valueBoolean = value;
    return result;
}

// Keys are kept in row order, so comparing them checks the order as well as which keys are
// present.
std::vector<std::string> Keys(const std::vector<DebugPropertyRow>& rows) {
    std::vector<std::string> keys;
    for (const DebugPropertyRow& row : rows) keys.push_back(row.key);
    return keys;
}

// One key of each block, a key in two blocks ("Shared"), keys that sort without regard to case
// and the stored expression sets under both spellings of their prefix.
class DebugPropertiesTest : public ::testing::Test {
protected:
    NoMessages messages;
    // messages is declared first, so it is already constructed when project is built from it.
    TProject project{messages};

    // "b item" is added before "A item", so the sorted lists show a case-insensitive sort. Two
    // expression keys use the exact prefix "Internal.Sexpressions", and "Internal.SExpressions9"
    // differs only in case. The expected order, "10" before "3", is a text sort, not a numeric
    // one.
    void SetUp() override {
        project.areaItemData.TryAdd("b item", Number(2));
        project.areaItemData.TryAdd("Internal.Sexpressions3", Text("{}"));
        project.areaItemData.TryAdd("A item", Number(1.5));
        project.areaItemData.TryAdd("Internal.SExpressions9", Text(""));
        project.areaItemData.TryAdd("Shared", Boolean(true));
        project.areaItemData.TryAdd("Internal.Sexpressions10", Text("null"));
        project.existingAreaItemData.TryAdd("existing", Text("old"));
        project.defaultFileData.TryAdd("Shared", Text("default"));
        project.defaultFileData.TryAdd("default", Text("d"));
        project.basicFileData.TryAdd("basic", Text("b"));
        project.completeFileData.TryAdd("complete", Text("c"));
    }
};

struct BlockRow {
    const char* name;
    bool showExistingItem;
    bool importBasicFileData;
    bool importCompleteFileData;
    std::vector<std::string> keys;
};
void PrintTo(const BlockRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.showExistingItem, row.importBasicFileData, row.importCompleteFileData);
}

class DebugPropertyBlocksTest : public DebugPropertiesTest, public ::testing::WithParamInterface<BlockRow> {};

TEST_P(DebugPropertyBlocksTest, ListsTheBlocksTheFlagsAskFor) {
    const BlockRow& row = GetParam();
    project.showExistingItem = row.showExistingItem;
    project.importBasicFileData = row.importBasicFileData;
    project.importCompleteFileData = row.importCompleteFileData;
    const DebugPropertyRows rows = BuildDebugPropertyRows(project);
    // Block order is the item, then the existing item if shown, then the default file, basic and
    // complete. "Shared" appears once in each block that holds it.
    EXPECT_EQ(Keys(rows.properties), row.keys);
    // The stored sets are never among the properties, whatever the flags.
    EXPECT_EQ(Keys(rows.expressions), (std::vector<std::string>{"Internal.Sexpressions10", "Internal.Sexpressions3"}));
}

// The item's block keeps "Internal.SExpressions9": only the exact prefix moves a key.
const std::vector<std::string> kItem = {"A item", "b item", "Internal.SExpressions9", "Shared"};
// a is taken by value, so kItem is never changed by building a row.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The complete flag also brings the basic block in, so "Complete" and "BasicAndComplete" list the
// same keys.
INSTANTIATE_TEST_SUITE_P(
    Flags, DebugPropertyBlocksTest,
    ::testing::Values(
        BlockRow{"None", false, false, false, Join(kItem, {"default", "Shared"})},
        BlockRow{"Existing", true, false, false, Join(kItem, {"existing", "default", "Shared"})},
        BlockRow{"Basic", false, true, false, Join(kItem, {"default", "Shared", "basic"})},
        BlockRow{"Complete", false, false, true, Join(kItem, {"default", "Shared", "basic", "complete"})},
        BlockRow{"BasicAndComplete", false, true, true, Join(kItem, {"default", "Shared", "basic", "complete"})},
        BlockRow{"All", true, true, true, Join(kItem, {"existing", "default", "Shared", "basic", "complete"})}),
    RowName());

TEST_F(DebugPropertiesTest, ValuesAreTheirGridTextsAndGlobalsKeepTheirOrder) {
    // The globals are expected in this order, zeta before alpha, so they are not sorted.
    project.GlobalScriptProperties().items = {{"zeta", "1"}, {"alpha", "2"}};
    ScopedFormatSettings comma(FormatSettings{.DecimalSeparator = u',', .ThousandSeparator = u'.'});
    const DebugPropertyRows rows = BuildDebugPropertyRows(project);
    ASSERT_GE(rows.properties.size(), 4u);
    // Under the pinned comma setting, 1.5 shows as "1,5" and a boolean shows as "True". Index 3 is
    // "Shared", after "A item", "b item" and "Internal.SExpressions9".
    EXPECT_EQ(rows.properties[0], (DebugPropertyRow{"A item", "1,5"}));
    EXPECT_EQ(rows.properties[3], (DebugPropertyRow{"Shared", "True"}));
    EXPECT_EQ(rows.globals, (std::vector<DebugPropertyRow>{{"zeta", "1"}, {"alpha", "2"}}));
}

// The grid split needs the exact case of "Internal.Sexpressions". The command check ignores case
// and takes the bare prefix with no number, but both reject "Sexpression" without its final "s".
TEST(DebugPropertyKeys, TheGridSplitRegardsCaseAndTheCommandsDoNot) {
    EXPECT_TRUE(IsExpressionsGridKey("Internal.Sexpressions1"));
    EXPECT_FALSE(IsExpressionsGridKey("Internal.SExpressions1"));
    EXPECT_FALSE(IsExpressionsGridKey("Internal.Sexpression"));
    EXPECT_TRUE(IsExpressionsKey("Internal.Sexpressions1"));
    EXPECT_TRUE(IsExpressionsKey("internal.SEXPRESSIONS"));
    EXPECT_FALSE(IsExpressionsKey("Internal.SExpression"));
    EXPECT_FALSE(IsExpressionsKey(""));
}

// Each pass checks one option: setting it and reading it back gives the same array, and the
// option's field pointer reaches a field that is now true. The array of 20 must be at least as
// long as kProjectDebugOptions.
TEST_F(DebugPropertiesTest, EachCheckIsItsFlag) {
    for (size_t i = 0; i < kProjectDebugOptions.size(); ++i) {
        std::array<bool, 20> checks{};
        checks[i] = true;
        SetDebugOptions(project, checks);
        EXPECT_EQ(DebugOptionChecks(project), checks) << i;
        EXPECT_TRUE(project.*kProjectDebugOptions[i].field) << kProjectDebugOptions[i].name;
    }
    // Index 9 alone sets evaluateOnBeforeItemDeleting and not the two other evaluateOn flags
    // checked.
    std::array<bool, 20> ninth{};
    ninth[9] = true;
    SetDebugOptions(project, ninth);
    EXPECT_TRUE(project.evaluateOnBeforeItemDeleting);
    EXPECT_FALSE(project.evaluateOnIsCompleteQuery);
    EXPECT_FALSE(project.evaluateOnItemInfoPropertyChange);
    // Index 11 is showExistingItem.
    std::array<bool, 20> eleventh{};
    eleventh[11] = true;
    SetDebugOptions(project, eleventh);
    EXPECT_TRUE(project.showExistingItem);
}

struct WriteBackRow {
    const char* name;
    const char* key;
    const char* text;
    const char* error;  // nullptr: converts
    double number;      // the value of "A item" afterwards
};
void PrintTo(const WriteBackRow& row, std::ostream* os) { PrintRow(os, row.name, row.key, row.text); }

class DebugPropertyWriteBackTest : public DebugPropertiesTest, public ::testing::WithParamInterface<WriteBackRow> {};

TEST_P(DebugPropertyWriteBackTest, ConvertsUnderTheCurrentFormatSettings) {
    const WriteBackRow& row = GetParam();
    // The decimal separator is pinned to a comma and the thousand separator to a dot. So "1.5"
    // fails even though the dot is a separator in this setting.
    ScopedFormatSettings comma(FormatSettings{.DecimalSeparator = u',', .ThousandSeparator = u'.'});
    const std::u16string text = UString::FromUtf8(row.text).ToU16String();
    if (row.error) {
        try {
            (void)WriteBackProperty(project, row.key, text);
            ADD_FAILURE() << "no conversion error";
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), row.error);
        }
    } else {
        EXPECT_TRUE(WriteBackProperty(project, row.key, text));
    }
    // When conversion fails, "A item" keeps its SetUp value 1.5. The BooleanWord row writes to
    // "Shared", so "A item" stays 1.5 there too. "-2,5e1" reads as -25.
    EXPECT_EQ((*project.areaItemData.Find("A item"))->valueDouble, row.number);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DebugPropertyWriteBackTest,
    ::testing::Values(WriteBackRow{"RegionalSeparator", "A item", "1,5", nullptr, 1.5},
                      WriteBackRow{"Exponent", "A item", "-2,5e1", nullptr, -25},
                      WriteBackRow{"OtherSeparator", "A item", "1.5", "'1.5' is not a valid floating point value", 1.5},
                      WriteBackRow{"Letters", "A item", "abc", "'abc' is not a valid floating point value", 1.5},
                      WriteBackRow{"Empty", "A item", "", "'' is not a valid floating point value", 1.5},
                      WriteBackRow{"PartialSign", "A item", "-", "'-' is not a valid floating point value", 1.5},
                      WriteBackRow{"BooleanWord", "Shared", "yes", "'yes' is not a valid boolean value", 1.5}),
    RowName());

TEST_F(DebugPropertiesTest, BooleansTextsAndTheLookUpOrder) {
    // "False", "1" and "0" are taken as booleans, unlike "yes" in the rows above.
    ASSERT_TRUE(WriteBackProperty(project, "Shared", u"False"));
    // The current item's value is found first; the default file's value of the same key stays.
    EXPECT_FALSE((*project.areaItemData.Find("Shared"))->valueBoolean);
    EXPECT_EQ((*project.defaultFileData.Find("Shared"))->valueString, "default");
    ASSERT_TRUE(WriteBackProperty(project, "Shared", u"1"));
    EXPECT_TRUE((*project.areaItemData.Find("Shared"))->valueBoolean);
    ASSERT_TRUE(WriteBackProperty(project, "Shared", u"0"));
    EXPECT_FALSE((*project.areaItemData.Find("Shared"))->valueBoolean);

    // The existing item is searched whether it is shown or not.
    ASSERT_FALSE(project.showExistingItem);
    ASSERT_TRUE(WriteBackProperty(project, "existing", u"new text"));
    EXPECT_EQ((*project.existingAreaItemData.Find("existing"))->valueString, "new text");

    // The file blocks only under their flags.
    EXPECT_FALSE(WriteBackProperty(project, "basic", u"x"));
    EXPECT_FALSE(WriteBackProperty(project, "complete", u"x"));
    project.importCompleteFileData = true;
    ASSERT_TRUE(WriteBackProperty(project, "basic", u"x"));
    ASSERT_TRUE(WriteBackProperty(project, "complete", u"y"));
    EXPECT_EQ((*project.basicFileData.Find("basic"))->valueString, "x");
    EXPECT_EQ((*project.completeFileData.Find("complete"))->valueString, "y");
    // A key in no block returns false rather than throwing.
    EXPECT_FALSE(WriteBackProperty(project, "nobody", u"x"));
}

TEST_F(DebugPropertiesTest, AnErrorValueTakesTheText) {
    auto error = std::make_shared<TResult>();
    error->dataType = TResultDatatype::rdtError;
    project.areaItemData.TryAdd("broken", error);
    // A value of error type takes the text as its error message without converting it.
    ASSERT_TRUE(WriteBackProperty(project, "broken", u"Division by zero"));
    EXPECT_EQ(error->valueError, "Division by zero");
}

TEST(DebugPropertyCalls, NamesAreStringLiterals) {
    // The name is written as a single-quoted string literal. In the SetProperty text, "newValue"
    // follows the name as the second argument.
    EXPECT_EQ(GetPropertyCallText("Ductless Type"), "DRAL.GetProperty('Ductless Type')");
    EXPECT_EQ(SetPropertyCallText("Ductless Type"), "DRAL.SetProperty('Ductless Type', newValue)");
    // Regression: a quote in the name ended the literal early and the line did not compile.
    EXPECT_EQ(GetPropertyCallText("O'Brien"), "DRAL.GetProperty('O''Brien')");
    // A quote inside the name is doubled, so the literal stays whole.
    EXPECT_EQ(SetPropertyCallText("O'Brien"), "DRAL.SetProperty('O''Brien', newValue)");
}

TEST(DebugPropertyExpressions, BlanksNullAndEmptyReadAsNoSet) {
    // Empty text, text of only blanks or line ends, and "null" give no set (nullptr) rather than
    // an error.
    for (const char* text : {"", "   ", " \r\n", "null"}) EXPECT_EQ(ReadExpressionsText(text), nullptr) << text;
    // JSON that is cut off throws EJsonDocumentError rather than giving no set.
    EXPECT_THROW(ReadExpressionsText("{\"_expressions\": ["), EJsonDocumentError);
    const std::unique_ptr<Expressions> read =
        ReadExpressionsText(R"({"importCompleteFileData": true, "_scriptExpressions": [{"script": "x"}]})");
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->importCompleteFileData);
    ASSERT_EQ(read->_scriptExpressions.size(), 1u);
    EXPECT_EQ(read->_scriptExpressions[0].script, "x");
}

}  // namespace
}  // namespace dral
