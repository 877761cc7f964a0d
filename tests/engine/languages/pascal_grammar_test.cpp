// The Pascal grammar through the syntax parser: which texts it accepts, the shape of the trees
// for keyword-like names, and that names starting with a keyword parse in linear effort.
#include "engine/languages/pascal_grammar.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/languages/syntax_parser.h"
#include "platform/utf.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// Wraps a syntax parser loaded with the Pascal grammar. Each Parse replaces the text and runs the
// check again, so one instance can parse several sources in turn. Count always reads the tree left
// by the latest parse.
class PascalParser {
public:
    // The grammar is loaded once, in the constructor, so it is in place before the first Parse.
    PascalParser() { LoadPascalGrammar(parser_); }
    // The parser's strings take UTF-16 text, so the UTF-8 source is converted first. The returned
    // Result is srCorrect for an accepted text, and MaxInputPos reports how far the parser got
    // before it failed.
    TParsingResults Parse(std::string_view source) {
        parser_.Strings().SetText(Utf8ToUtf16(source));
        return parser_.CheckLanguage();
    }
    // Number of nodes of `rule` in the tree.
    int Count(int32_t rule) const { return Count(parser_.Node(), rule); }
    // Exposed so the effort test can read the parser's Effort counter after a parse.
    TdiSyntaxParser& parser() { return parser_; }

private:
    // Walks the tree depth first: the node counts 1 if its rule index equals rule, plus the counts
    // of all its children. For example, a root with two assignment children yields 2 for prAssign.
    static int Count(const TNoTerminalNode* node, int32_t rule) {
        int n = node->NoTerminalIndex() == rule ? 1 : 0;
        for (int i = 0; i < node->Nodes.Count(); ++i) n += Count(node->GetItem(i), rule);
        return n;
    }
    TdiSyntaxParser parser_;
};

// Checks that the grammar yields exactly kPascalRuleCount rules, that the pr constants index the
// rules named as shown, and which rules scan in reverse. The loop fails if two rules share a name,
// because IndexOf could not then give each of them its own index.
TEST(PascalGrammar, HasOneRulePerLine) {
    TdiSyntaxParser parser;
    parser.SetGrammar(PascalGrammar());
    ASSERT_EQ(parser.NoTerminals().Count(), kPascalRuleCount);
    EXPECT_EQ(Utf16ToUtf8(parser.NoTerminals()[prProgram]->IdS()), "program");
    EXPECT_EQ(Utf16ToUtf8(parser.NoTerminals()[prId]->IdS()), "id");
    EXPECT_EQ(Utf16ToUtf8(parser.NoTerminals()[prArrayDecl]->IdS()), "arraydecl");
    // Reverse scanning is set on the assignment and uses rules, but not on the expression rule.
    EXPECT_TRUE(parser.NoTerminals()[prAssign]->ReverseScanning);
    EXPECT_TRUE(parser.NoTerminals()[prUses]->ReverseScanning);
    EXPECT_FALSE(parser.NoTerminals()[prExpression]->ReverseScanning);
    for (int i = 0; i < kPascalRuleCount; ++i)
        EXPECT_EQ(parser.NoTerminals().IndexOf(parser.NoTerminals()[i]->IdS()), i);
}

// One table row: the test name, the Pascal source, and whether the grammar must accept it.
struct ParseCase {
    const char* name;
    const char* source;
    bool accepted;
};
// Lets gtest print a row through PrintRow when an expectation fails.
void PrintTo(const ParseCase& row, std::ostream* os) { PrintRow(os, row.name, row.source, row.accepted); }

class PascalParseTest : public ::testing::TestWithParam<ParseCase> {};

// A row passes when acceptance, meaning Result equals srCorrect, matches the row. On a mismatch,
// the furthest failure position is printed.
TEST_P(PascalParseTest, AcceptsOrRefuses) {
    PascalParser p;
    TParsingResults r = p.Parse(GetParam().source);
    EXPECT_EQ(r.Result == srCorrect, GetParam().accepted) << "furthest failure " << r.MaxInputPos;
}

// Empty text is accepted. Names that begin with a keyword's letters (RepeatCount, UsesCount,
// programName, forwardCount, elseCount) must parse as plain identifiers. Keywords after a dot, as
// in o.end, are member names. A reserved word as a variable and downto combined with step are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Programs, PascalParseTest,
    ::testing::Values(
        ParseCase{"Empty", "", true},
        ParseCase{"StatementsOnly", "x := 1;\ny := x + 2;", true},
        ParseCase{"MainBlockWithFullStop", "begin\n  x := 1;\nend.", true},
        ParseCase{"ProgramHeading", "program Test;\nbegin x := 1 end.", true},
        ParseCase{"UsesAndImports", "uses Classes, Forms;\nimports Lib;\nbegin end;", true},
        ParseCase{"Routines",
                  "var g: Integer;\nprocedure P(a, b: Integer; var c);\nvar l;\nbegin\n  c := a + b;\nend;\n"
                  "function F: Integer;\nbegin Result := 1 end;\nbegin P(1, 2, g); end.",
                  true},
        ParseCase{"Forward", "procedure P(a); forward;\nprocedure P(a);\nbegin end;\nbegin P(1) end;", true},
        ParseCase{"External", "function Beep(f, d: Integer): Integer; stdcall; external 'kernel32.dll' name 'Beep';\nbegin end;", true},
        ParseCase{"ConstAndArrays", "const A = 1; B = 'x';\nvar a, b: array[10];\nvar c: array[0..5] of Integer;\nbegin end;", true},
        ParseCase{"Expressions",
                  "x := -1 + 2 * (3 - y) div 4 mod 5 shl 1 shr 2 xor 3 or 4 and not z;\n"
                  "b := (x <> 1) and (x >= 2) or (x <= 3) or (x = 4) or (x > 5) or (x < 6);\n"
                  "s := 'It''s'#13#$0A + #65;\nh := $FFFFFFFF;\nf := 1.5e-3 + 2.0 ^ 3;\nv := [1, 2, [3]];",
                  true},
        ParseCase{"Statements",
                  "if a then b := 1 else b := 2;\nwhile a do a := a - 1;\nrepeat a := a + 1 until a > 3;\n"
                  "for i := 1 to 10 step 2 do x := i;\nfor i := 10 downto 1 do x := i;\n"
                  "case x of 1, 2: y := 1; 3: y := 2; else y := 3 end;\n"
                  "try x := 1; finally y := 2; end;\ntry x := 1; except y := 2; end;\nwith o do Foo;",
                  true},
        ParseCase{"Chains", "a.b(1).c[2, 3] := x.y.z as TFoo;\nFoo.Bar;\nx := o.end + o.begin;", true},
        ParseCase{"KeywordsInAnyCase", "BEGIN If A THEN B := 1; End.", true},
        ParseCase{"ReservedWordAsVariable", "end := 1;", false},
        ParseCase{"DowntoWithStep", "for i := 10 downto 1 step 2 do x := i;", false},
        ParseCase{"CommentsEverywhere", "x := y// note\ny := {c}x (* d *);\nif x then y := 1// done\n", true},
        ParseCase{"CommentAfterEnd", "begin\n  if x then begin z := 1; end// done\n  z := 2;\nend// done\n", true},
        ParseCase{"RepeatCountName", "RepeatCount := 1;\nRepeatCount := RepeatCount + 1;", true},
        ParseCase{"UsesCountFirst", "UsesCount := 1;", true},
        ParseCase{"ImportsCountFirst", "ImportsCount := 1;", true},
        ParseCase{"ProgramNameAsVariable", "programName := 1;", true},
        ParseCase{"ForwardCountInRoutine", "procedure P;\nforwardCount := 1;\nbegin P end;", true},
        ParseCase{"ElseCountAfterIf", "if c then x := 2; elseCount := 3;", true}),
    RowName());

// elseCount after an if statement gives no prElse node and two prAssign nodes, so it becomes a
// second assignment rather than the if's else branch.
TEST(PascalGrammar, NameStartingWithElseIsAStatementAfterIf) {
    PascalParser p;
    ASSERT_EQ(p.Parse("if c then x := 2; elseCount := 3;").Result, srCorrect);
    EXPECT_EQ(p.Count(prElse), 0);
    EXPECT_EQ(p.Count(prAssign), 2);
}

// The first text, with a real else, is accepted. The second is refused, so the letters "else" at
// the start of elseCount do not open the case's else part.
TEST(PascalGrammar, NameStartingWithElseIsNotACaseElse) {
    PascalParser p;
    EXPECT_EQ(p.Parse("case x of 1: y := 2 else z := 3 end;").Result, srCorrect);
    EXPECT_NE(p.Parse("case x of 1: y := 2; elseCount := 3 end;").Result, srCorrect);
}

// UsesCount parses as one assignment, and no prUses node appears in the tree.
TEST(PascalGrammar, NameStartingWithUsesIsAStatement) {
    PascalParser p;
    ASSERT_EQ(p.Parse("UsesCount := 1;").Result, srCorrect);
    EXPECT_EQ(p.Count(prUses), 0);
    EXPECT_EQ(p.Count(prAssign), 1);
}

// Each statement that begins with a keyword's letters costs a bounded number of sub-parses, so
// doubling the statements roughly doubles the effort (without the word boundary after "repeat"
// the effort doubled with every statement and 100 of them never finished).
TEST(PascalGrammar, KeywordPrefixedNamesParseInLinearEffort) {
    // Builds count copies of two keyword-prefixed statements, so 2 × count statements in all. It
    // parses them and returns the parser's effort counter.
    auto effort = [](int count) {
        std::string source;
        for (int i = 0; i < count; ++i) source += "RepeatCount := RepeatCount + 1;\nelseCount := 2;\n";
        PascalParser p;
        EXPECT_EQ(p.Parse(source).Result, srCorrect);
        return p.parser().Effort();
    };
    // With linear effort, hundred is about twice fifty, so the bound of 3 × fifty leaves slack.
    // For example, if fifty is 1000, then hundred must stay under 3000, and a doubling per
    // statement would blow far past that.
    int32_t fifty = effort(50);
    int32_t hundred = effort(100);
    EXPECT_LT(hundred, 3 * fifty);
}

// Matching is case-insensitive (END, Forward, Do, sHr) and must cover the whole word: beginx,
// procedureprocedure, _do, 9do and dO_ are refused. else, of, downto, uses, nil, true and Result
// are not reserved by this function. Empty text and a non-ASCII first letter are refused too.
TEST(PascalGrammar, ReservedWords) {
    for (const char16_t* word : {u"begin", u"END", u"Forward", u"procedure", u"step", u"as", u"Do", u"sHr"})
        EXPECT_TRUE(IsPascalReservedWord(word)) << Utf16ToUtf8(word);
    for (const char16_t* word : {u"else", u"of", u"downto", u"uses", u"nil", u"true", u"Result", u"beginx", u"e", u"",
                                 u"_do", u"9do", u"dO_", u"procedureprocedure", u"\u00e9nd"})
        EXPECT_FALSE(IsPascalReservedWord(word)) << Utf16ToUtf8(word);
}

}  // namespace
}  // namespace dral
