// The script text the row dialogs, the templates and "Insert StringList as Array" write, and the
// clipboard documents, without a window.
#include "project/script_lines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/libraries/library_startup.h"
#include "model/expression_documents.h"
#include "model/json_document.h"
#include "platform/format_settings.h"
#include "project/project.h"
#include "tests/fixtures/table_rows.h"
#include "tests/project/dral_test_host.h"

namespace dral {
namespace {

// --- compare values ----------------------------------------------------------------------------

struct ValueTextRow {
    // PrintTo is the hook GoogleTest calls to print a parameter, so a failing row is shown by its
    // name, value and expected text.
    const char* name;
    const char* value;
    char16_t decimalSeparator;
    const char* expected;
    friend void PrintTo(const ValueTextRow& row, std::ostream* os) { PrintRow(os, row.name, row.value, row.expected); }
};

class BulkRowValueTextTest : public ::testing::TestWithParam<ValueTextRow> {};

TEST_P(BulkRowValueTextTest, WritesTheValueAsTheRowNeedsIt) {
    const ValueTextRow& row = GetParam();
    FormatSettings settings = CurrentFormatSettings();
    settings.DecimalSeparator = row.decimalSeparator;
    // A comma decimal gets a point for thousands and any other decimal gets a comma, so the two
    // separators never coincide; "1,5" is still expected quoted under a point decimal, where the
    // comma is then the thousands mark.
    settings.ThousandSeparator = row.decimalSeparator == u',' ? u'.' : u',';
    // Keeps these settings in force while BulkRowValueText runs, so the row rather than the
    // machine decides the result.
    ScopedFormatSettings pinned(settings);
    EXPECT_EQ(BulkRowValueText(row.value), row.expected);
}

// "12" and "-1.5E3" stay bare; "1,5" stays bare only under a comma decimal, and "1.5" is quoted
// under one; valIgnore stays bare in any letter case; an apostrophe is doubled; an empty value
// gives ''; and CR LF splits the literal as 'a'#13#10'b'.
INSTANTIATE_TEST_SUITE_P(
    Rows, BulkRowValueTextTest,
    ::testing::Values(ValueTextRow{"Integer", "12", u'.', "12"},
                      ValueTextRow{"NegativeFloatWithExponent", "-1.5E3", u'.', "-1.5E3"},
                      ValueTextRow{"CommaDecimalWhenCommaIsTheSeparator", "1,5", u',', "1,5"},
                      ValueTextRow{"CommaDecimalWhenPointIsTheSeparator", "1,5", u'.', "'1,5'"},
                      ValueTextRow{"PointDecimalWhenCommaIsTheSeparator", "1.5", u',', "'1.5'"},
                      ValueTextRow{"Word", "abc", u'.', "'abc'"},
                      ValueTextRow{"IgnoreInCapitals", "VALIGNORE", u'.', "VALIGNORE"},
                      ValueTextRow{"IgnoreAsListed", "valIgnore", u'.', "valIgnore"},
                      ValueTextRow{"Apostrophe", "it's", u'.', "'it''s'"},
                      ValueTextRow{"Empty", "", u'.', "''"},
                      ValueTextRow{"LineBreak", "a\r\nb", u'.', "'a'#13#10'b'"}),
    RowName());

// --- rows --------------------------------------------------------------------------------------

TEST(BulkRowTest, AValidationRowListsItsPartsInOrder) {
    // The eight parts keep argument order inside brackets, with a trailing comma: the property
    // name and the non-numeric 'boiler' are quoted, and the operation and the remaining
    // identifiers are bare.
    EXPECT_EQ(BulkValidationRow("Ductless Type", "valEquals", "boiler", "valIgnore", "valDefault", "StrelbyDangerRed",
                                "valTrue", "valFalse"),
              "['Ductless Type', valEquals, 'boiler', valIgnore, valDefault, StrelbyDangerRed, valTrue, valFalse],");
}

TEST(BulkRowTest, APropertyOrMessageWithAQuoteStillGivesALiteral) {
    // Apostrophes are doubled in the property name, and the numeric bounds 1 and 5 stay bare.
    EXPECT_EQ(BulkValidationRow("Owner's Type", "valInRange", "1", "5", "valDontChange", "valDefault", "valFalse",
                                "valDontChange"),
              "['Owner''s Type', valInRange, 1, 5, valDontChange, valDefault, valFalse, valDontChange],");
    // A message row ends with the quoted message and then a false that the caller does not pass.
    EXPECT_EQ(BulkMessageRow("Type", "valEquals", "x", "valIgnore", "Don't"),
              "['Type', valEquals, 'x', valIgnore, 'Don''t', false],");
}

TEST(BulkRowTest, AMessageRowForValAlwaysNamesNoProperty) {
    // With valAlways the given property name is written as ''.
    EXPECT_EQ(BulkMessageRow("Ductless Type", "valAlways", "valIgnore", "valIgnore", "msg"),
              "['', valAlways, valIgnore, valIgnore, 'msg', false],");
    // Any other operation keeps the name, and an empty message still gives ''.
    EXPECT_EQ(BulkMessageRow("Ductless Type", "valLess", "3", "valIgnore", ""),
              "['Ductless Type', valLess, 3, valIgnore, '', false],");
}

TEST(BulkRowTest, TheChoiceListsKeepTheirOrder) {
    // The lists are indexed by position, so index 6 must stay the two-parameter valInRange and
    // valAlways must stay the last, parameterless entry.
    EXPECT_STREQ(kBulkRowOperations.front().name, "valEquals");
    EXPECT_STREQ(kBulkRowOperations[6].name, "valInRange");
    EXPECT_EQ(kBulkRowOperations[6].parameters, TBulkRowParameters::Two);
    EXPECT_STREQ(kBulkRowOperations.back().name, "valAlways");
    EXPECT_EQ(kBulkRowOperations.back().parameters, TBulkRowParameters::None);
    EXPECT_STREQ(kBulkRowOperations.back().info, "Operation:\r\nTrue\n\rAlways true, the true case will always be used.");
    EXPECT_STREQ(kBulkRowColors.front(), "valDefault");
    EXPECT_STREQ(kBulkRowColors.back(), "StrelbyActiveYellow");
    EXPECT_STREQ(kBulkRowVisibilities.front(), "valTrue");
}

// --- string list as array ----------------------------------------------------------------------

struct ArrayRow {
    const char* name;
    const char* text;
    const char* expected;
    friend void PrintTo(const ArrayRow& row, std::ostream* os) { PrintRow(os, row.name, row.text, row.expected); }
};

class StringListAsArrayTest : public ::testing::TestWithParam<ArrayRow> {};

// Each input line becomes one quoted element with a comma on its own line, between "   Arr := ["
// and "   ];", and every output line ends in CR LF whatever break the input used.
TEST_P(StringListAsArrayTest, WritesOneElementALine) {
    EXPECT_EQ(StringListAsArray(GetParam().text), GetParam().expected);
}

// A trailing break adds no element; a lone CR is a break, so "\r\r" gives an empty element;
// "\n\r\n" is LF then CR LF, giving one empty element; empty text gives no elements but "\r\n"
// gives one; and every apostrophe becomes a double quote rather than being doubled.
INSTANTIATE_TEST_SUITE_P(
    Rows, StringListAsArrayTest,
    ::testing::Values(
        ArrayRow{"TwoLinesWithAnApostrophe", "a\r\nit's", "   Arr := [\r\n'a',\r\n'it\"s',\r\n   ];\r\n"},
        ArrayRow{"FinalLineBreakAddsNoLine", "a\nb\n", "   Arr := [\r\n'a',\r\n'b',\r\n   ];\r\n"},
        ArrayRow{"LoneCarriageReturns", "a\rb\r\rc", "   Arr := [\r\n'a',\r\n'b',\r\n'',\r\n'c',\r\n   ];\r\n"},
        ArrayRow{"MixedBreaks", "a\n\r\nb", "   Arr := [\r\n'a',\r\n'',\r\n'b',\r\n   ];\r\n"},
        ArrayRow{"EmptyText", "", "   Arr := [\r\n   ];\r\n"},
        ArrayRow{"OnlyALineBreak", "\r\n", "   Arr := [\r\n'',\r\n   ];\r\n"},
        ArrayRow{"EveryQuote", "''x'", "   Arr := [\r\n'\"\"x\"',\r\n   ];\r\n"}),
    RowName());

// --- templates ---------------------------------------------------------------------------------

TEST(ScriptTemplateTest, TheTemplatesKeepTheirLinesVerbatim) {
    // Lines are checked by index, so inserting or removing a template line moves these positions
    // and also the insertion points used further down.
    EXPECT_STREQ(kAuditScriptTemplate[2], "function HandleState;");
    EXPECT_STREQ(kAuditScriptTemplate[17], "");
    EXPECT_STREQ(kAuditScriptTemplate.back(), "end;");
    EXPECT_STREQ(kExpressionScriptTemplate[8], "    validationArray := ");
    EXPECT_STREQ(kExpressionScriptTemplate[12], "    ");
    EXPECT_STREQ(kExpressionScriptTemplate[21], "// handle the IsComplete funcition (if required)");
    // The separator goes between entries and not after the last, and an empty entry still yields
    // its own line.
    EXPECT_EQ(JoinTemplate(std::array<const char*, 3>{"a", "", "b"}, "\n"), "a\n\nb");
}

// Base classes are built in the order listed, so as a private base placed before DralTestHost this
// starts the engine libraries before the host exists.
struct LibrariesStarted {
    LibrariesStarted() { StartEngineLibraries(); }
};

class ScriptTemplateCompileTest : public ::testing::Test,
                                  private LibrariesStarted,
                                  public testing::DralTestHost {};

TEST_F(ScriptTemplateCompileTest, BothTemplatesCompileInTheWorkbench) {
    // Each template is joined with LF and compiled on its own, with the source attached to any
    // failure.
    for (const std::string& source :
         {JoinTemplate(kAuditScriptTemplate, "\n"), JoinTemplate(kExpressionScriptTemplate, "\n")}) {
        SCOPED_TRACE(source);
        EXPECT_NO_THROW(host.Compile(UString::FromUtf8(source), {}));
        EXPECT_TRUE(host.Compiled());
    }
}

// Each row is one element of its array; the array's last element takes no comma, which the
// author drops, so the rows are put in twice here with the comma of the second dropped.
TEST_F(ScriptTemplateCompileTest, TheTemplateWithGeneratedRowsCompiles) {
    // Gives the row, a newline, then the row with its last character, the trailing comma, removed:
    // "…false]," becomes "…false],\n…false]".
    const auto twice = [](const std::string& row) { return row + "\n" + row.substr(0, row.size() - 1); };
    std::vector<std::string> lines(kExpressionScriptTemplate.begin(), kExpressionScriptTemplate.end());
    lines.insert(lines.begin() + 17, twice(BulkMessageRow("it's", "valAlways", "valIgnore", "valIgnore", "Don't")));
    lines.insert(lines.begin() + 10, twice(BulkValidationRow("Owner's", "valEquals", "it's", "valIgnore", "valDefault",
                                                             "StrelbyDangerRed", "valTrue", "valFalse")));
    std::string source;
    // Unlike JoinTemplate, this also gives the last line a trailing LF.
    for (const std::string& line : lines) source += line + "\n";
    EXPECT_NO_THROW(host.Compile(UString::FromUtf8(source), {}));
    EXPECT_TRUE(host.Compiled());
}

// --- clipboard documents -----------------------------------------------------------------------

class ClipboardDocumentTest : public ::testing::Test, private LibrariesStarted, public testing::DralTestHost {
protected:
    // A reference into the host, so what the tests set here is what ExpressionSetClipboardText
    // reads.
    TProject& project = host.Project();
};

TEST_F(ClipboardDocumentTest, AnExpressionSetCarriesTheScriptAndTheNineteenFlags) {
    project.importCompleteFileData = true;
    project.evaluateOnFTCallbackNoTransformations = true;
    project.showExistingItem = true;
    // The read result tests false when there is no document, hence the ASSERT before it is
    // dereferenced.
    const auto set = ReadExpressionSetClipboardText(ExpressionSetClipboardText(project, "x := 1;"));
    ASSERT_TRUE(set);
    ASSERT_EQ(set->_scriptExpressions.size(), 1u);
    EXPECT_EQ(set->_scriptExpressions[0].script, "x := 1;");
    EXPECT_EQ(set->_scriptExpressions[0].version, "");
    // With importCompleteFileData set in the project, the set carries isStoreResultInItem as true;
    // the button text comes back as "Evaluate", and the class identifier and the plain expression
    // list stay empty.
    EXPECT_EQ(set->evaluateOnItemInfoButtonText, "Evaluate");
    EXPECT_TRUE(set->isStoreResultInItem);
    EXPECT_TRUE(set->importCompleteFileData);
    EXPECT_TRUE(set->evaluateOnFTCallbackNoTransformations);
    EXPECT_FALSE(set->importBasicFileData);
    EXPECT_EQ(set->classIdentifier, "");
    EXPECT_TRUE(set->_expressions.empty());

    // Every one of the nineteen flags travels on its own.
    const std::vector<bool TProject::*> flags = {
        &TProject::importBasicFileData, &TProject::importCompleteFileData, &TProject::isJSONResult,
        &TProject::evaluateOnAddToArea, &TProject::evaluateOnItemInfoButton, &TProject::evaluateOnItemInfoClose,
        &TProject::evaluateOnItemInfoOpen, &TProject::evaluateOnProposalCalculation,
        &TProject::evaluateOnItemInfoPropertyChange, &TProject::evaluateOnIsCompleteQuery,
        &TProject::evaluateOnBeforeItemDeleting, &TProject::evaluateOnFTSiteAssessmentData,
        &TProject::evaluateOnFTProposalData, &TProject::evaluateOnFTInstallationData,
        &TProject::evaluateOnFTVerificationData, &TProject::evaluateOnFTSiteAssessmentDataNoTransformations,
        &TProject::evaluateOnFTInstallationDataNoTransformations,
        &TProject::evaluateOnFTVerificationDataNoTransformations, &TProject::evaluateOnFTCallbackNoTransformations};
    // An added or lost entry would let the loop check a different number of flags than nineteen.
    ASSERT_EQ(flags.size(), 19u);
    for (std::size_t i = 0; i < flags.size(); ++i) {
        SCOPED_TRACE(i);
        // Clear all flags, set only flag i and write with an empty script, then clear i and
        // showExistingItem so that only the paste can turn anything on.
        for (bool TProject::*flag : flags) project.*flag = false;
        project.*flags[i] = true;
        const std::string text = ExpressionSetClipboardText(project, "");
        project.*flags[i] = false;
        project.showExistingItem = false;
        ApplyExpressionSetFlags(*ReadExpressionSetClipboardText(text), project);
        // Exactly flag i is on after the paste, so each flag travels in its own place and none
        // lands on another; j names the wrong one.
        for (std::size_t j = 0; j < flags.size(); ++j) EXPECT_EQ(project.*flags[j], i == j) << j;
        // showExistingItem, set at the start of the test, does not come back from any of the
        // nineteen pastes.
        EXPECT_FALSE(project.showExistingItem);
    }
}

// The project's importCompleteFileData follows the set's isStoreResultInItem, not the set's own
// importCompleteFileData.
TEST_F(ClipboardDocumentTest, StoreResultInItemDecidesCompleteFileDataOnPaste) {
    Expressions set;
    set.importCompleteFileData = true;
    set.isStoreResultInItem = false;
    ApplyExpressionSetFlags(set, project);
    EXPECT_FALSE(project.importCompleteFileData);
    set.importCompleteFileData = false;
    set.isStoreResultInItem = true;
    ApplyExpressionSetFlags(set, project);
    EXPECT_TRUE(project.importCompleteFileData);
}

struct BadTextRow {
    const char* name;
    const char* text;
    bool raises;  // false: no document
    friend void PrintTo(const BadTextRow& row, std::ostream* os) { PrintRow(os, row.name, row.text, row.raises); }
};

class ClipboardBadTextTest : public ::testing::TestWithParam<BadTextRow> {};

// Both readers must agree on each text, giving either an empty result or EJsonDocumentError.
TEST_P(ClipboardBadTextTest, GivesNoDocumentOrRaises) {
    const BadTextRow& row = GetParam();
    if (row.raises) {
        EXPECT_THROW(ReadExpressionSetClipboardText(row.text), EJsonDocumentError);
        EXPECT_THROW(ReadAuditScriptClipboardText(row.text), EJsonDocumentError);
    } else {
        EXPECT_FALSE(ReadExpressionSetClipboardText(row.text));
        EXPECT_FALSE(ReadAuditScriptClipboardText(row.text));
    }
}

// JSON null, blanks only and empty text give no document; a cut-off object, a top-level array and
// plain script text raise.
INSTANTIATE_TEST_SUITE_P(Rows, ClipboardBadTextTest,
                         ::testing::Values(BadTextRow{"Null", "null", false}, BadTextRow{"Blanks", "  \r\n ", false},
                                           BadTextRow{"Empty", "", false}, BadTextRow{"Broken", "{\"script\":", true},
                                           BadTextRow{"Array", "[1, 2]", true}, BadTextRow{"Text", "x := 1;", true}),
                         RowName());

TEST(ClipboardScriptExpressionsTest, ANumberForTheScriptListIsAnError) {
    // The text parses as an object, but a number where the script list belongs raises rather than
    // giving an empty set.
    EXPECT_THROW(ReadExpressionSetClipboardText("{\"_scriptExpressions\": 3}"), EJsonDocumentError);
}

TEST(ClipboardAuditScriptTest, AnAuditScriptCarriesOnlyTheScript) {
    // The CR LF and the apostrophe survive unchanged, and order and title come back as 0 and
    // empty.
    const auto expression = ReadAuditScriptClipboardText(AuditScriptClipboardText("begin end;\r\n'x'"));
    ASSERT_TRUE(expression);
    EXPECT_EQ(expression->script, "begin end;\r\n'x'");
    EXPECT_EQ(expression->order, 0);
    EXPECT_EQ(expression->title, "");
    // The clipboard text is the JSON document of an AuditScriptExpression with only the script
    // set, so the other fields are written with their defaults.
    EXPECT_EQ(AuditScriptClipboardText("s"), WriteJsonDocument([] {
                  AuditScriptExpression e;
                  e.script = "s";
                  return e;
              }()));
}

}  // namespace
}  // namespace dral
