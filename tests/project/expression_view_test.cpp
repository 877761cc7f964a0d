// The expression view without its window: stored trees to script text (a table of operators and
// their quoting and bracketing), the parse tree, the editor lines and the view's content, and
// generated text compiled by a real scripter with DRAL and the libraries registered.
#include <functional>

#include <gtest/gtest.h>

#include "dral_test_host.h"
#include "engine/libraries/library_startup.h"
#include "model/json_document.h"
#include "platform/exception.h"
#include "project/expression_view.h"
#include "project/script_literal.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

using Lines = std::vector<std::string>;

// --- building trees --------------------------------------------------------------------------

std::unique_ptr<Operand> Var(std::string name) {
    // Renders in the text as dral.GetProperty('name'), with single quotes in the name doubled and
    // line breaks written as character codes, whatever operator it sits under.
    auto operand = std::make_unique<Operand>();
    operand->_type = "variable";
    operand->_variable = std::move(name);
    return operand;
}

// A literal is quoted under "==", the other comparisons, the table lookups and the second and
// third operands of "?". It stays bare, exactly as stored, under arithmetic, "and", "or", "not",
// "=" and "sqrt".
std::unique_ptr<Operand> Lit(std::string value) {
    auto operand = std::make_unique<Operand>();
    operand->_type = "literal";
    operand->_literal = std::move(value);
    return operand;
}

// Only the exact lowercase types "variable", "literal" and "expression" are rendered. Any other
// spelling, such as "Variable", adds no text and no parse-tree child.
std::unique_ptr<Operand> OfType(std::string type) {
    auto operand = std::make_unique<Operand>();
    operand->_type = std::move(type);
    return operand;
}

// Operands left null are read as missing only where the operator uses them. Binary operators read
// two, "=", "not" and "sqrt" read one, and "?" and "tl2" read three.
Expression Expr(std::string op, std::unique_ptr<Operand> a = nullptr, std::unique_ptr<Operand> b = nullptr,
                std::unique_ptr<Operand> c = nullptr) {
    Expression expression;
    expression._operator = std::move(op);
    expression._operand1 = std::move(a);
    expression._operand2 = std::move(b);
    expression._operand3 = std::move(c);
    return expression;
}

// A nested expression operand; without a tree, one whose expression is missing.
std::unique_ptr<Operand> Sub(std::optional<Expression> nested) {
    auto operand = OfType("expression");
    // Left null when `nested` is empty. The text then shows "(// expression not assigned)" and the
    // parse tree an error leaf.
    if (nested) operand->_expression = std::make_unique<Expression>(std::move(*nested));
    return operand;
}

// The store flag follows whether a property name was given. With "Total", the text of expression 0
// becomes dral.SetProperty('Total', ...); and its parse tree gets a result-property leaf.
Expressions SetOf(Expression expression, std::string resultProperty = {}) {
    Expressions item;
    expression.resultStoragePropertyName = std::move(resultProperty);
    item.isStoreResultInItem = !expression.resultStoragePropertyName.empty();
    item._expressions.push_back(std::move(expression));
    return item;
}

// --- script text -----------------------------------------------------------------------------

struct TextRow {
    // Used as the test instance's name and in the failure printout.
    const char* name;
    // A factory, so each test instance builds its own tree when it runs.
    std::function<Expressions()> make;
    std::string text;
};

// Lets gtest show a failing row by its name and expected text instead of raw bytes.
void PrintTo(const TextRow& row, std::ostream* os) { PrintRow(os, row.name, row.text); }

std::vector<TextRow> TextRows() {
    // Rules the rows pin down. Operators match case-sensitively, so "AND" yields "". An unknown
    // nested operator yields "()". A missing operand adds nothing, so "+" over one literal gives
    // "1 + ". "%1" in an operand is copied, not substituted. Nested operands are bracketed, while
    // "not", "=" and "sqrt" also pad the nested text with spaces.
    return {
        {"EqualsQuotesTheLiteral", [] { return SetOf(Expr("==", Var("Heating Type"), Lit("Gas"))); },
         "dral.GetProperty('Heating Type') = 'Gas'"},
        {"PlusKeepsLiteralsBare", [] { return SetOf(Expr("+", Lit("2"), Lit("3"))); }, "2 + 3"},
        {"PlusBracketsNested", [] { return SetOf(Expr("+", Lit("2"), Sub(Expr("*", Var("x"), Lit("4"))))); },
         "2 + (dral.GetProperty('x') * 4)"},
        {"NotSpacesNestedWithLeadingSpace", [] { return SetOf(Expr("not", Sub(Expr("==", Var("a"), Lit("b"))))); },
         " not ( dral.GetProperty('a') = 'b' )"},
        {"NotKeepsLiteralBare", [] { return SetOf(Expr("not", Lit("True"))); }, " not (True)"},
        {"AndOrBracketNested",
         [] { return SetOf(Expr("or", Lit("False"), Sub(Expr("and", Lit("True"), Sub(Expr("<=", Var("n"), Lit("5"))))))); },
         "False or (True and (dral.GetProperty('n') <= '5'))"},
        {"ComparisonsQuote",
         [] { return SetOf(Expr("<>", Sub(Expr(">=", Lit("1"), Lit("2"))), Sub(Expr("<", Lit("3"), Sub(Expr(">", Lit("4"), Lit("5"))))))); },
         "('1' >= '2') <> ('3' < ('4' > '5'))"},
        {"ArithmeticBare",
         [] { return SetOf(Expr("-", Sub(Expr("/", Lit("6"), Lit("3"))), Sub(Expr("^", Lit("2"), Lit("8"))))); },
         "(6 / 3) - (2 ^ 8)"},
        {"AssignGivesOperandAlone", [] { return SetOf(Expr("=", Lit("5"), Lit("6"))); }, "5"},
        {"AssignSpacesNested", [] { return SetOf(Expr("=", Sub(Expr("+", Lit("1"), Lit("2"))))); }, " 1 + 2 "},
        {"SqrtSpacesNested", [] { return SetOf(Expr("sqrt", Sub(Expr("*", Lit("2"), Lit("8"))))); }, "sqrt( 2 * 8 )"},
        {"TableLookupQuotes", [] { return SetOf(Expr("tl1", Lit("rates"), Lit("k"))); }, "dral.TableLookup('rates', 'k')"},
        {"TableLookupDualQuotes", [] { return SetOf(Expr("tl2", Lit("t"), Var("p"), Lit("s"))); },
         "dral.TableLookupDual('t', dral.GetProperty('p'), 's')"},
        {"IfThenConditionBareOthersQuoted", [] { return SetOf(Expr("?", Var("c"), Lit("1"), Lit("0"))); },
         "IfThen2(dral.GetProperty('c'), '1', '0')"},
        {"IfThenBareLiteralCondition", [] { return SetOf(Expr("?", Lit("True"), Lit("1"), Sub(Expr("+", Lit("1"), Lit("2"))))); },
         "IfThen2(True, '1', (1 + 2))"},
        {"StoreWrapsAsSetProperty", [] { return SetOf(Expr("+", Lit("2"), Lit("3")), "Total"); },
         "dral.SetProperty('Total', 2 + 3);"},
        {"BinaryIgnoresThirdOperand", [] { return SetOf(Expr("*", Lit("2"), Lit("3"), Lit("4"))); }, "2 * 3"},
        {"MissingOperandGivesNothing", [] { return SetOf(Expr("+", Lit("1"))); }, "1 + "},
        {"MissingNestedExpression", [] { return SetOf(Expr("+", Lit("1"), Sub(std::nullopt))); },
         "1 + (// expression not assigned)"},
        {"UnknownOperandTypeGivesNothing", [] { return SetOf(Expr("+", OfType("Variable"), Lit("2"))); }, " + 2"},
        {"OperatorsCompareWithCase", [] { return SetOf(Expr("AND", Lit("True"), Lit("False"))); }, ""},
        {"UnknownNestedOperatorGivesEmptyText", [] { return SetOf(Expr("+", Lit("1"), Sub(Expr("mod", Lit("2"))))); }, "1 + ()"},
        {"PercentInOperandIsNotAMarker", [] { return SetOf(Expr("==", Var("%2"), Lit("%1"))); },
         "dral.GetProperty('%2') = '%1'"},
        // Single quotes and line breaks in quoted insertions would end the literal or the line.
        {"QuotedLiteralDoublesQuotes", [] { return SetOf(Expr("==", Var("O'Brien"), Lit("it's"))); },
         "dral.GetProperty('O''Brien') = 'it''s'"},
        {"ResultPropertyDoublesQuotes", [] { return SetOf(Expr("=", Lit("1")), "Bob's"); }, "dral.SetProperty('Bob''s', 1);"},
        {"LineBreakAsCharacterCodes", [] { return SetOf(Expr("tl1", Lit("a\r\nb"), Lit("\tk\n"))); },
         "dral.TableLookup('a'#13#10'b', #9'k'#10)"},
        {"BareLiteralKeptAsStored", [] { return SetOf(Expr("+", Lit("it's"), Lit("a\nb"))); }, "it's + a\nb"},
    };
}

class ExpressionTextRows : public ::testing::TestWithParam<TextRow> {};

TEST_P(ExpressionTextRows, ConvertsAsTheViewShows) {
    const TextRow& row = GetParam();
    // Index 0 converts the first, and here only, expression of the set.
    EXPECT_EQ(ConvertExpression(row.make(), 0), row.text);
}

// RowName names each instance after the row's `name`.
INSTANTIATE_TEST_SUITE_P(All, ExpressionTextRows, ::testing::ValuesIn(TextRows()), RowName());

TEST(ExpressionView, IndexOutOfRangeGivesEmptyParseTreeText) {
    const Expressions item = SetOf(Expr("+", Lit("1"), Lit("2")), "Total");
    // Both -1 and one past the last index fall back to the placeholder comment instead of failing.
    EXPECT_EQ(ConvertExpression(item, -1), "// parse tree is empty");
    EXPECT_EQ(ConvertExpression(item, 1), "// parse tree is empty");
    // With no expressions, the Calculate wrapper is still produced around the placeholder.
    EXPECT_EQ(ExpressionScriptLines(Expressions{}, 0),
              (Lines{"function Calculate;", "begin", "  // parse tree is empty", "end;"}));
    // Out of range, there is no tree rather than an empty node.
    EXPECT_FALSE(ExpressionParseTree(item, 1));
    EXPECT_FALSE(ExpressionParseTree(item, -1));
}

// --- parse tree ------------------------------------------------------------------------------

ParseTreeNode Leaf(std::string caption) { return {std::move(caption), {}}; }

TEST(ExpressionView, ParseTreeShapes) {
    // "?" takes three operands, a missing one shows as an error, an operand of an unknown type
    // adds nothing, a nested tree its own node.
    Expressions item = SetOf(Expr("?", Sub(Expr("not", Var("c"), Lit("ignored"))), nullptr, OfType("other")));
    // The nested "not" keeps only its first operand ("ignored" is dropped). The null second
    // operand becomes an error leaf. The "other" third operand adds no child.
    EXPECT_EQ(ExpressionParseTree(item, 0),
              (ParseTreeNode{"?", {{"not", {Leaf("Variable: c")}}, Leaf("Error: operand not assigned")}}));

    // All three "tl2" operands appear, then the result-property leaf comes last.
    item = SetOf(Expr("tl2", Lit("t"), Lit("a"), Lit("b")), "Rate");
    EXPECT_EQ(ExpressionParseTree(item, 0),
              (ParseTreeNode{"tl2", {Leaf("Value: t"), Leaf("Value: a"), Leaf("Value: b"),
                                     Leaf("Result Storage Property: Rate")}}));

    // One operand for "=" and "sqrt"; two for the rest; the view's own spelling for a missing tree;
    // an unknown nested operator adds no child.
    item = SetOf(Expr("+", Sub(Expr("=", Lit("1"), Lit("2"))), Sub(Expr("sqrt", Sub(std::nullopt), Lit("x"))), Lit("3")));
    // The second expression's nested "Sqrt" is not the known "sqrt", so that whole operand
    // disappears and only the variable remains.
    item._expressions.push_back(Expr("==", Sub(Expr("Sqrt", Lit("4"))), Var("v")));
    // The nested "=" keeps its first operand only. The nested "sqrt" shows the missing tree's
    // error and drops "x". The root's third operand "3" is dropped because "+" takes two.
    EXPECT_EQ(ExpressionParseTree(item, 0),
              (ParseTreeNode{"+", {{"=", {Leaf("Value: 1")}}, {"sqrt", {Leaf("Error: expression not asigned")}}}}));
    // Index 1 selects the second expression of the same set.
    EXPECT_EQ(ExpressionParseTree(item, 1), (ParseTreeNode{"==", {Leaf("Variable: v")}}));

    // An unknown root operator gives no tree, even with the result property set.
    EXPECT_FALSE(ExpressionParseTree(SetOf(Expr("TL1", Lit("a"), Lit("b")), "Total"), 0));
}

// --- editor lines and the view's content -----------------------------------------------------

Expressions TwoExpressionsAndScripts() {
    Expressions item = SetOf(Expr("+", Lit("1"), Lit("2")), "A");
    // The second expression does not go through SetOf, so its result property is set by hand. The
    // item's store flag is already true from SetOf.
    item._expressions.push_back(Expr("tl1", Lit("t"), Lit("k")));
    item._expressions.back().resultStoragePropertyName = "B";
    item._scriptExpressions.resize(2);
    // Mixed "\r\n" and "\n" both split lines, and the trailing break adds no empty line.
    item._scriptExpressions[0].script = "procedure Extra;\r\nbegin\nend;\n";
    // Only the first script expression is used, so this text appears nowhere in the results.
    item._scriptExpressions[1].script = "ignored";
    return item;
}

TEST(ExpressionView, AllExpressionsAsOneScript) {
    Expressions item = TwoExpressionsAndScripts();
    // One Calculate function holds a line per expression, each wrapped in SetProperty. The first
    // script's lines follow it.
    EXPECT_EQ(AllExpressionsScriptLines(item),
              (Lines{"function Calculate;", "begin", "  dral.SetProperty('A', 1 + 2);",
                     "  dral.SetProperty('B', dral.TableLookup('t', 'k'));", "end;", "procedure Extra;", "begin", "end;"}));
    item._expressions.clear();
    // Without expressions the Calculate function is omitted entirely, not replaced by the
    // placeholder.
    EXPECT_EQ(AllExpressionsScriptLines(item), (Lines{"procedure Extra;", "begin", "end;"}));
    // An item with neither expressions nor scripts gives no lines at all. ExpressionScriptLines
    // differs here, since it gives the placeholder.
    EXPECT_TRUE(AllExpressionsScriptLines(Expressions{}).empty());
}

TEST(ExpressionView, PresentFillsFlagsExpressionsTreeAndEditor) {
    Expressions item = TwoExpressionsAndScripts();
    item.importCompleteFileData = true;
    item.evaluateOnItemInfoPropertyChange = true;
    item.isStoreResultInItem = true;  // not one of the flags shown
    // The name given here reaches only the caption.
    ExpressionViewContent content = PresentExpressions("Furnace", &item);

    EXPECT_EQ(content.caption, "Content of Furnace");
    EXPECT_TRUE(content.filled);
    std::vector<std::pair<std::string, bool>> flags;
    for (const auto& flag : content.flags) flags.emplace_back(flag.name, flag.checked);
    // The eight check marks come in this fixed order, whatever their values. The same order is
    // what CopyExpressionFlagsToProject reads by position.
    EXPECT_EQ(flags, (std::vector<std::pair<std::string, bool>>{{"importBasicFileData", false},
                                                                {"importCompleteFileData", true},
                                                                {"isJSONResult", false},
                                                                {"evaluateOnAddToArea", false},
                                                                {"evaluateOnItemInfoButton", false},
                                                                {"evaluateOnItemInfoClose", false},
                                                                {"evaluateOnProposalCalculation", false},
                                                                {"evaluateOnItemInfoPropertyChange", true}}));
    ASSERT_EQ(content.expressionLines.size(), 2u);
    // One JSON line per expression. Every field is written, including the empty _variable, null
    // operands and null _expression, in the order shown.
    EXPECT_EQ(content.expressionLines[1],
              R"({"_operator":"tl1","_operand1":{"_type":"literal","_variable":"","_literal":"t","_expression":null},)"
              R"("_operand2":{"_type":"literal","_variable":"","_literal":"k","_expression":null},"_operand3":null,)"
              R"("resultStoragePropertyName":"B"})");
    // With expressions present, the first is selected, and the parse tree and editor follow it.
    EXPECT_EQ(content.selectedLine, 0);
    EXPECT_EQ(content.parseTree,
              (ParseTreeNode{"+", {Leaf("Value: 1"), Leaf("Value: 2"), Leaf("Result Storage Property: A")}}));
    // The first script expression replaces the Calculate lines of expression 0.
    EXPECT_EQ(content.editorLines, (Lines{"procedure Extra;", "begin", "end;"}));

    item._scriptExpressions.clear();
    // Without script expressions, the editor shows the Calculate lines of the selected expression
    // only, so B's line is absent.
    EXPECT_EQ(PresentExpressions("Furnace", &item).editorLines,
              (Lines{"function Calculate;", "begin", "  dral.SetProperty('A', 1 + 2);", "end;"}));
}

TEST(ExpressionView, CheckMarksGoToTheProjectOptionsOfTheSameNames) {
    testing::RecordingMessageDialog messages;
    TProject project{messages};
    // Lies outside the eight flags, so the copy must leave it untouched.
    project.evaluateOnItemInfoOpen = true;  // not one of the eight: kept
    project.importBasicFileData = true;
    // Positions follow the flag order of the view. Index 1 is importCompleteFileData, 5 is
    // evaluateOnItemInfoClose and 7 is evaluateOnItemInfoPropertyChange. All the others are set
    // false, so the earlier importBasicFileData true is cleared.
    CopyExpressionFlagsToProject({false, true, false, false, false, true, false, true}, project);
    EXPECT_FALSE(project.importBasicFileData);
    EXPECT_TRUE(project.importCompleteFileData);
    EXPECT_FALSE(project.isJSONResult);
    EXPECT_FALSE(project.evaluateOnAddToArea);
    EXPECT_FALSE(project.evaluateOnItemInfoButton);
    EXPECT_TRUE(project.evaluateOnItemInfoClose);
    EXPECT_FALSE(project.evaluateOnProposalCalculation);
    EXPECT_TRUE(project.evaluateOnItemInfoPropertyChange);
    EXPECT_TRUE(project.evaluateOnItemInfoOpen);
}

TEST(ExpressionView, PresentEmptyAndMissingItem) {
    const Expressions empty;
    ExpressionViewContent content = PresentExpressions("Boiler", &empty);
    // An empty item still counts as filled, with all eight flags.
    EXPECT_TRUE(content.filled);
    EXPECT_EQ(content.flags.size(), 8u);
    EXPECT_TRUE(content.expressionLines.empty());
    // -1 marks that no line is selected, because there are no expression lines.
    EXPECT_EQ(content.selectedLine, -1);
    EXPECT_FALSE(content.parseTree);
    EXPECT_EQ(content.editorLines, (Lines{"function Calculate;", "begin", "  // parse tree is empty", "end;"}));

    // Without an item, only the caption is filled.
    content = PresentExpressions("Boiler", nullptr);
    EXPECT_EQ(content.caption, "Content of Boiler");
    EXPECT_FALSE(content.filled);
    EXPECT_TRUE(content.flags.empty());
    EXPECT_TRUE(content.editorLines.empty());
}

// --- generated text through a real scripter --------------------------------------------------

// The test host's scripter takes its libraries (IfThen2, sqrt) from the start-up, which has to run
// before it is created.
struct LibrariesStarted {
    // Runs in the constructor so that the libraries are in place before anything built later uses
    // them.
    LibrariesStarted() { StartEngineLibraries(); }
};

// Bases are constructed in declaration order. LibrariesStarted must stay listed before
// DralTestHost so the start-up runs before the host's scripter exists.
class ExpressionViewScriptTest : public ::testing::Test, private LibrariesStarted, public testing::DralTestHost {
protected:
    // Compiles `lines`; answers "" or the compile error with the source.
    std::string CompileError(const Lines& lines) {
        std::string source;
        // Each line is joined with "\n". The source is kept so a failure can show it.
        for (const std::string& line : lines) source += line + "\n";
        try {
            // The host uses the default raised errors, so a compile error arrives here as an
            // Exception.
            Compile(source);
            return {};
        } catch (const Exception& e) {
            // The message and the numbered-free source both go into the mismatch, so a failing
            // tree can be read off the test output.
            return e.Message().ToUtf8() + "\n" + source;
        }
    }
};

TEST_F(ExpressionViewScriptTest, GeneratedTreesOfEveryOperatorCompile) {
    const std::vector<std::string> operators = {"and", "or", "not", "==", "<",  ">",    "<=", ">=",  "<>", "+",
                                                "-",   "*",  "/",   "^",  "=",  "sqrt", "?",  "tl1", "tl2"};
    // Each operator at the root over the next one over the one after, nested in every operand
    // position: every operator at every level. Names and quoted literals carry quotes and line
    // breaks.
    Expressions item;
    item.isStoreResultInItem = true;
    // With 19 operators, k = 0 gives "and" over "or" over "not", and k = 17 gives "tl1" over "tl2"
    // over "and" (19 % 19 = 0). Across all k, every operator appears at every level.
    for (size_t k = 0; k < operators.size(); ++k) {
        // Three operands, so "?" and "tl2" are complete at every level too. Each Sub below copies
        // this leaf.
        const Expression leaf = Expr(operators[(k + 2) % operators.size()], Var("O'Brien"), Lit("2"), Var("line\r\nbreak"));
        const Expression middle = Expr(operators[(k + 1) % operators.size()], Sub(leaf), Sub(leaf), Sub(leaf));
        Expression root = Expr(operators[k], Sub(middle), Sub(middle), Sub(middle));
        // The apostrophe makes the stored property name need its quotes doubled.
        root.resultStoragePropertyName = "Result of " + operators[k] + "'s";
        item._expressions.push_back(std::move(root));
    }
    item._expressions.push_back(Expr("==", Var("it's"), Lit("it's")));
    // The literals carry a quote, a line break and a pair of quotes, which must all survive
    // quoting.
    item._expressions.push_back(Expr("tl2", Lit("a'b"), Lit("line\nbreak"), Lit("''")));
    item._expressions.back().resultStoragePropertyName = "Tab\there";

    const Lines lines = AllExpressionsScriptLines(item);
    // The three extra lines are the header, "begin" and "end;". Each expression must stay on one
    // line, which holds only if every line break inside quotes became character codes.
    ASSERT_EQ(lines.size(), item._expressions.size() + 3);
    EXPECT_EQ(CompileError(lines), "");
}

TEST_F(ExpressionViewScriptTest, StringLiteralsReadBackAsTheirText) {
    // RunScript answers "error: ..." on failure, so a bad literal shows its message in the
    // mismatch. The last string is multi-byte UTF-8 text.
    for (const std::string text : {"", "it's", "'", "''", "a\r\nb", "\tx\n", "caf\xc3\xa9 \xe2\x82\xac"}) {
        SCOPED_TRACE(text);
        // Main is RunScript's default routine.
        EXPECT_EQ(RunScript("function Main;\nbegin\n  Result := " + ScriptStringLiteral(text) + ";\nend;\n"), text);
    }
    EXPECT_EQ(ScriptStringLiteral("it's"), "'it''s'");
    EXPECT_EQ(ScriptStringLiteral("a\r\nb"), "'a'#13#10'b'");
    // The empty string still needs its pair of quotes.
    EXPECT_EQ(ScriptStringLiteral(""), "''");
}

}  // namespace
}  // namespace dral
