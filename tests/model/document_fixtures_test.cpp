// Stored program documents (a measure library, audit-step scripts, program expression sets) that
// together use every measure, expression and script document class: read and written again they
// give the same bytes, and the members that have keys of their own hold the right values.
#include <gtest/gtest.h>

#include <ostream>

#include "model/expression_documents.h"
#include "model/json_document.h"
#include "model/measure_documents.h"
#include "tests/fixtures/fixture_file.h"

namespace dral {
namespace {

std::string RoundTripMeasures(const std::string& text) {
    std::unique_ptr<TMeasures> library = ReadJsonDocument<TMeasures>(text);
    return library ? WriteJsonDocument(*library) : "<none>";
}

std::string RoundTripAuditScripts(const std::string& text) {
    std::unique_ptr<JSONAuditScripts> scripts = JSONAuditScripts::FromJSONString(text);
    return scripts ? scripts->ToJSONString() : "<none>";
}

std::string RoundTripProgramExpressions(const std::string& text) {
    std::unique_ptr<JSONProgramExpressions> sets = JSONProgramExpressions::FromJSONString(text);
    return sets ? sets->ToJSONString() : "<none>";
}

// A fixture file under documents/ and the round-trip function for its document class.
struct FixtureRow {
    const char* file;
    std::string (*roundTrip)(const std::string&);
};

void PrintTo(const FixtureRow& row, std::ostream* os) { *os << row.file; }

class DocumentFixtureTest : public testing::TestWithParam<FixtureRow> {};

// Every value of the fixtures differs from a new document's, so a member that reading missed
// or writing dropped changes the bytes.
TEST_P(DocumentFixtureTest, ReadAndWrittenGivesTheSameBytesTwice) {
    const std::string stored = ReadFixtureFile(std::string("documents/") + GetParam().file);
    ASSERT_FALSE(stored.empty());
    // Writing must reproduce the stored bytes exactly, and reading and writing that output again
    // must too, so the written form is stable.
    const std::string written = GetParam().roundTrip(stored);
    EXPECT_EQ(written, stored);
    EXPECT_EQ(GetParam().roundTrip(written), stored);
}

// Each test is named after its fixture file up to the first dot, for example measure_library.
INSTANTIATE_TEST_SUITE_P(Fixtures, DocumentFixtureTest,
                         testing::Values(FixtureRow{"measure_library.json", RoundTripMeasures},
                                         FixtureRow{"audit_scripts.json", RoundTripAuditScripts},
                                         FixtureRow{"program_expressions.json", RoundTripProgramExpressions}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// Checks members stored under keys other than their own names, such as _type, _to and _operator,
// along with non-ASCII text, escaped characters in a note, nested filters, and a parse tree three
// levels deep. The second measure shows that absent objects read as null and that a negative
// lifetime of -0.5 survives.
TEST(DocumentFixtures, MeasureLibraryFillsTheMembersBehindRenamedKeys) {
    auto library = ReadJsonDocument<TMeasures>(ReadFixtureFile("documents/measure_library.json"));
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->items.size(), 2u);
    const Measure& measure = library->items[0];
    EXPECT_EQ(measure.title, "LED Retrofit \xE2\x80\x93 B\xC3\xBCro");
    EXPECT_EQ(measure.scopeMeasureIDs, (std::vector<std::string>{"m-2", "m-3"}));

    ASSERT_EQ(measure.transformations.size(), 1u);
    const TransformationV1& transformation = measure.transformations[0];
    ASSERT_NE(transformation.filter, nullptr);
    EXPECT_EQ(transformation.filter->classIdentifier, "Lighting");
    ASSERT_NE(transformation.filter->propertiesV1, nullptr);
    const FilterPropertyItem& item = transformation.filter->propertiesV1->items.at(0);
    EXPECT_EQ(item._type, "string");
    EXPECT_EQ(item.ranges.at(0).from, "0");
    EXPECT_EQ(item.ranges.at(0)._to, "40");
    ASSERT_NE(transformation.actionV1, nullptr);
    EXPECT_EQ(transformation.actionV1->note, "Line one\nLine two\ttabbed \"quoted\" C:\\Temp");
    EXPECT_EQ(transformation.actionV1->targets.at(0).controlTargets.at(0).filter->classIdentifier,
              "OccupancySensor");
    EXPECT_EQ(measure.automaticAreaItems.at(0).arrayIndex, 2);

    // The pre-condition tree has the operator ">" and no third operand. Its second operand holds a
    // nested expression whose second operand is the literal "1.5".
    const Expression* tree = measure.preConditionParseTree.get();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->_operator, ">");
    EXPECT_EQ(tree->_operand3, nullptr);
    ASSERT_NE(tree->_operand2, nullptr);
    ASSERT_NE(tree->_operand2->_expression, nullptr);
    ASSERT_NE(tree->_operand2->_expression->_operand2, nullptr);
    EXPECT_EQ(tree->_operand2->_expression->_operand2->_literal, "1.5");

    const Measure& empty = library->items[1];
    EXPECT_EQ(empty.preConditionParseTree, nullptr);
    EXPECT_EQ(empty.areaItemClassHandling, nullptr);
    EXPECT_EQ(empty.lifeTimeInYears, -0.5);
}

// Program expression sets fill _expressions and _scriptExpressions, and the second set has no
// expressions. Audit scripts read the order, an accented title, and the flags for each file type.
TEST(DocumentFixtures, ScriptListsFillTheUnderscoredMembers) {
    auto sets = JSONProgramExpressions::FromJSONString(ReadFixtureFile("documents/program_expressions.json"));
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->items.size(), 2u);
    EXPECT_EQ(sets->items[0].classIdentifier, "Lighting");
    EXPECT_EQ(sets->items[0]._expressions.size(), 2u);
    EXPECT_EQ(sets->items[0]._scriptExpressions.at(0).resultStoragePropertyName, "Total");
    EXPECT_TRUE(sets->items[1]._expressions.empty());

    auto scripts = JSONAuditScripts::FromJSONString(ReadFixtureFile("documents/audit_scripts.json"));
    ASSERT_NE(scripts, nullptr);
    ASSERT_EQ(scripts->scripts.size(), 2u);
    EXPECT_EQ(scripts->scripts[1].order, 2);
    EXPECT_EQ(scripts->scripts[1].title, "Step 2 \xC3\xA9");
    EXPECT_FALSE(scripts->scripts[1].evaluateOnFTSiteAssessmentData);
    EXPECT_TRUE(scripts->scripts[1].evaluateOnFTCallbackNoTransformations);
}

}  // namespace
}  // namespace dral
