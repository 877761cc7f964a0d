// Expression trees and the script lists of a program: deep copies, the reading routines of the
// two lists, and the nesting limit on trees read from text.
#include "model/expression_documents.h"

#include <gtest/gtest.h>

#include <string>

#include "model/json_document.h"
#include "model/measure_documents.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// Builds a leaf operand of type "literal" holding `value`; its other members keep their
// constructed values, and the caller owns the result.
std::unique_ptr<Operand> Literal(const std::string& value) {
    auto operand = std::make_unique<Operand>();
    operand->_type = "literal";
    operand->_literal = value;
    return operand;
}

// "a" + (7), the second operand holding a nested expression with one literal operand.
Expression TreeWithNestedLiteral() {
    // The root owns both operands through unique_ptr, so a copy is independent only if the copy
    // constructor clones every node. The nested expression leaves its second and third operands
    // null, and the copy test checks that they stay null.
    Expression tree;
    tree._operator = "+";
    tree.resultStoragePropertyName = "Sum";
    tree._operand1 = std::make_unique<Operand>();
    tree._operand1->_type = "variable";
    tree._operand1->_variable = "a";
    tree._operand2 = std::make_unique<Operand>();
    tree._operand2->_type = "expression";
    tree._operand2->_expression = std::make_unique<Expression>();
    tree._operand2->_expression->_operator = "()";
    tree._operand2->_expression->_operand1 = Literal("7");
    return tree;
}

// Three checks: the written text shows the copy has the same shape, pointer inequality shows its
// nodes are distinct, and changing the copy shows the source is unaffected.
TEST(ExpressionCopy, GivesATreeOfTheSameShapeThatSharesNothing) {
    auto source = std::make_unique<Expression>(TreeWithNestedLiteral());
    // The written text works as a fingerprint of the whole source tree. It is taken before copying
    // and compared again after the copy is changed.
    const std::string sourceText = WriteJsonDocument(*source);

    Expression copy(*source);
    EXPECT_EQ(WriteJsonDocument(copy), sourceText);
    EXPECT_EQ(copy._operand3, nullptr);
    EXPECT_EQ(copy._operand2->_expression->_operand2, nullptr);
    EXPECT_NE(copy._operand2.get(), source->_operand2.get());
    EXPECT_NE(copy._operand2->_expression.get(), source->_operand2->_expression.get());

    // A leaf two levels down in the copy is changed; the source must still hold "7" and write the
    // same text as before.
    copy._operand2->_expression->_operand1->_literal = "8";
    EXPECT_EQ(source->_operand2->_expression->_operand1->_literal, "7");
    EXPECT_EQ(WriteJsonDocument(*source), sourceText);

    // The copy outlives its source; AddressSanitizer reports any node they shared.
    source.reset();
    // This read through the copy, after its source is freed, works only if every node was cloned
    // rather than shared.
    EXPECT_EQ(copy._operand2->_expression->_operand1->_literal, "8");
}

TEST(OperandCopy, CopiesTheNestedTreeDeeply) {
    Expression tree = TreeWithNestedLiteral();
    // Copies the operand that holds the nested expression, so Operand's own copy constructor is
    // tested, not only through Expression.
    auto source = std::make_unique<Operand>(*tree._operand2);
    // A non-default variable name makes the text comparison cover plain string members as well as
    // the nested tree.
    source->_variable = "v";
    Operand copy(*source);
    EXPECT_EQ(WriteJsonDocument(copy), WriteJsonDocument(*source));
    ASSERT_NE(copy._expression, nullptr);
    EXPECT_NE(copy._expression.get(), source->_expression.get());
    source.reset();
    EXPECT_EQ(copy._expression->_operand1->_literal, "7");

    // A literal leaf has no nested expression, so its copy must keep a null _expression rather
    // than allocate an empty one.
    Operand leaf(*Literal("x"));
    EXPECT_EQ(leaf._expression, nullptr);
    EXPECT_EQ(leaf._literal, "x");
}

// Empty text and the texts "null" or blanks are told apart: empty text gives an object with an
// empty list, while the others give no object at all.
TEST(ScriptLists, EmptyTextGivesAnEmptyListAndNullOrBlanksNone) {
    auto scripts = JSONAuditScripts::FromJSONString("");
    ASSERT_NE(scripts, nullptr);
    EXPECT_TRUE(scripts->scripts.empty());
    auto sets = JSONProgramExpressions::FromJSONString("");
    ASSERT_NE(sets, nullptr);
    EXPECT_TRUE(sets->items.empty());

    for (const char* text : {"null", " \r\n\t"}) {
        EXPECT_EQ(JSONAuditScripts::FromJSONString(text), nullptr) << text;
        EXPECT_EQ(JSONProgramExpressions::FromJSONString(text), nullptr) << text;
    }
    // A new list writes its array as empty rather than null. The program list writes it under
    // "items" and the audit list under "scripts".
    EXPECT_EQ(JSONProgramExpressions().ToJSONString(), R"({"items":[]})");
    EXPECT_EQ(JSONAuditScripts().ToJSONString(), R"({"scripts":[]})");
}

// The message of the EJsonDocumentError that `read` raises.
template <class Read>
std::string DocumentErrorOf(Read read) {
    // Any exception other than EJsonDocumentError escapes and fails the calling test. A read that
    // returns normally gives "no error", which never equals an expected message.
    try {
        read();
    } catch (const EJsonDocumentError& e) {
        return e.what();
    }
    return "no error";
}

TEST(ScriptLists, TextThatIsNoObjectIsRefused) {
    // Arrays, numbers, strings, truncated objects and a misspelled literal all give the same
    // message, so the message does not tell a syntax error from a value of another kind.
    for (const char* text : {"[]", "42", R"("items")", "{\"items\":[", "nul"}) {
        EXPECT_EQ(DocumentErrorOf([&] { JSONProgramExpressions::FromJSONString(text); }),
                  "The input value is not a valid Object")
            << text;
        EXPECT_EQ(DocumentErrorOf([&] { JSONAuditScripts::FromJSONString(text); }),
                  "The input value is not a valid Object")
            << text;
    }
}

// Keys are matched exactly: the underscored keys of trees and sets, and "items" for the one
// member without an explicit key.
TEST(ScriptLists, ReadOnlyTheExactKeys) {
    // Each exact key has a twin with other casing or without the underscore, holding a different
    // value. If the unprefixed "expressions":[{}] were read, the expression count would be 2, not
    // 1.
    auto sets = JSONProgramExpressions::FromJSONString(
        R"({"items":[{"classIdentifier":"Wall","ClassIdentifier":"x","expressions":[{}],
            "_expressions":[{"_operator":"=","operator":"x","_operand1":{"_type":"literal","type":"x",
            "_literal":"1","literal":"2"}}],"_scriptExpressions":[{"script":"s"}]}]})");
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->items.size(), 1u);
    const Expressions& set = sets->items[0];
    EXPECT_EQ(set.classIdentifier, "Wall");
    ASSERT_EQ(set._expressions.size(), 1u);
    EXPECT_EQ(set._expressions[0]._operator, "=");
    ASSERT_NE(set._expressions[0]._operand1, nullptr);
    EXPECT_EQ(set._expressions[0]._operand1->_type, "literal");
    EXPECT_EQ(set._expressions[0]._operand1->_literal, "1");
    // at(0) throws if the script list is empty, so this line also checks that "_scriptExpressions"
    // was read.
    EXPECT_EQ(set._scriptExpressions.at(0).script, "s");

    // Neither "FItems" nor "Items" equals "items", so no set is read and the list stays empty.
    EXPECT_TRUE(JSONProgramExpressions::FromJSONString(R"({"FItems":[{}],"Items":[{}]})")->items.empty());
}

TEST(ExpressionDocuments, NewDocumentsWriteTheirZeroValuesAndNullOperands) {
    // Missing nested objects are written as null and strings as "", with keys in the order shown.
    EXPECT_EQ(WriteJsonDocument(Expression()),
              R"({"_operator":"","_operand1":null,"_operand2":null,"_operand3":null,"resultStoragePropertyName":""})");
    EXPECT_EQ(WriteJsonDocument(Operand()), R"({"_type":"","_variable":"","_literal":"","_expression":null})");
    EXPECT_EQ(WriteJsonDocument(ScriptExpression()), R"({"version":"","script":"","resultStoragePropertyName":""})");
}

// --- nesting limit ---------------------------------------------------------------------------

// A chain of `depth` expressions, each but the last holding the next in its first operand.
std::string NestedTree(int depth) {
    // Each opening prefix leaves two braces open, and each "}}" closes one level. Example: depth 2
    // gives one prefix, then the literal leaf expression, then "}}". Depth 1 gives only the leaf.
    std::string text;
    for (int i = 1; i < depth; ++i) text += R"({"_operator":"-","_operand1":{"_type":"expression","_expression":)";
    text += R"({"_operator":"-","_operand1":{"_type":"literal","_literal":"1"}})";
    for (int i = 1; i < depth; ++i) text += "}}";
    return text;
}

int DepthOf(const Expression& tree) {
    // Counts the root as 1 and adds one for each expression reached through a first operand. It
    // stops at a null first operand or one with no expression, so NestedTree(n) read back gives n.
    int depth = 1;
    for (const Expression* node = &tree; node->_operand1 && node->_operand1->_expression;
         node = node->_operand1->_expression.get()) {
        ++depth;
    }
    return depth;
}

// Reads `tree` as a root of a real document and hands the tree out.
std::unique_ptr<Expression> ReadInProgramExpressions(const std::string& tree) {
    // Wraps the tree as the only expression of the only set, so the depth check runs inside the
    // program-expression reader.
    auto sets = JSONProgramExpressions::FromJSONString(R"({"items":[{"_expressions":[)" + tree + "]}]}");
    // The tree is moved out before `sets` is destroyed on return. at() throws if the document held
    // no set or no expression.
    return std::make_unique<Expression>(std::move(sets->items.at(0)._expressions.at(0)));
}

std::unique_ptr<Expression> ReadInMeasureIncentive(const std::string& tree) {
    // Puts the tree at items[0].transformations[0].actionV1.incentive of a measures document, a
    // second reader path held to the same limit.
    auto library = ReadJsonDocument<TMeasures>(R"({"items":[{"transformations":[{"actionV1":{"incentive":)" + tree +
                                               "}}]}]}");
    return std::move(library->items.at(0).transformations.at(0).actionV1->incentive);
}

struct DepthRow {
    const char* name;
    std::unique_ptr<Expression> (*read)(const std::string& tree);
};

// Makes gtest print a row by its name, through the fixture helper PrintRow, instead of dumping the
// bytes of the struct.
void PrintTo(const DepthRow& row, std::ostream* os) { PrintRow(os, row.name); }

class ExpressionDepthTest : public testing::TestWithParam<DepthRow> {};

TEST_P(ExpressionDepthTest, ReadsTreesUpToTheLimit) {
    // A tree exactly at the limit must be read in full. Copying it must also keep every level.
    std::unique_ptr<Expression> tree = GetParam().read(NestedTree(kMaxExpressionDepth));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(DepthOf(*tree), kMaxExpressionDepth);
    Expression copy(*tree);
    EXPECT_EQ(DepthOf(copy), kMaxExpressionDepth);
}

TEST_P(ExpressionDepthTest, RefusesDeeperTreesNamingTheKey) {
    // Far past the limit too: the reader stops at the limit instead of recursing through the rest.
    for (int depth : {kMaxExpressionDepth + 1, 100000}) {
        // The message states the limit as 256 and names the key where reading stopped. Depth
        // 100000 gets the same message as one level past the limit.
        EXPECT_EQ(DocumentErrorOf([&] { GetParam().read(NestedTree(depth)); }),
                  "Expressions nested deeper than 256 levels at member \"_expression\"")
            << depth;
    }
    // A refused document leaves the next reading on the thread its full depth.
    EXPECT_EQ(DepthOf(*GetParam().read(NestedTree(kMaxExpressionDepth))), kMaxExpressionDepth);
}

// Each row runs both tests, so the two reader paths must give the same limit and message.
// RowName() labels the cases by row name.
INSTANTIATE_TEST_SUITE_P(Documents, ExpressionDepthTest,
                         testing::Values(DepthRow{"ProgramExpressions", ReadInProgramExpressions},
                                         DepthRow{"MeasureIncentive", ReadInMeasureIncentive}),
                         RowName());

}  // namespace
}  // namespace dral
