// The parser on the real Pascal grammar: a script using every statement kind parses, keywords
// match in any case, reserved words are refused as names through a veto, and a syntax error is
// located at the furthest position reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/generated_script.h"
#include "engine/languages/syntax_parser.h"
#include "platform/ascii_case.h"
#include "platform/utf.h"
#include "tests/engine/languages/parse_outcome.h"
#include "tests/fixtures/pascal_grammar.h"

namespace dral {
namespace {

// Stand-in for the dialect's identifier veto: a reserved word is a name only as a member after a
// full stop (its parent has the same rule as the parent's parent).
struct ReservedWords {
    bool Accept(TNoTerminalNode& node) {
        static const std::vector<std::u16string> words = {
            u"begin", u"end",  u"var",  u"try",  u"except", u"finally",   u"do",       u"if",
            u"then",  u"while", u"for", u"repeat", u"until", u"case",     u"with",     u"not",
            u"and",   u"or",   u"xor",  u"div",  u"mod",    u"shl",       u"shr",      u"is",
            u"as",    u"procedure", u"function", u"program", u"to", u"step", u"const", u"forward"};
        const std::u16string text = AsciiLowerCase(node.InputToken());
        if (std::find(words.begin(), words.end(), text) == words.end()) return true;
        TNoTerminalNode* parent = node.ParentNode();
        TNoTerminalNode* grand = parent ? parent->ParentNode() : nullptr;
        return grand && parent->NoTerminalIndex() == grand->NoTerminalIndex();
    }
};

class PascalGrammarTest : public ::testing::Test {
protected:
    void SetUp() override {
        TStringList grammar;
        for (const char16_t* line : test_fixtures::kPascalGrammarLines) grammar.Add(line);
        parser.SetGrammar(grammar);
        parser.NoTerminals()[52]->OnAcceptNode = MakeCallback<&ReservedWords::Accept>(&reserved);
        parser.Comments().Clear();
        parser.Comments().Add(u"{", u"}");
        parser.Comments().Add(u"(*", u"*)");
        parser.Comments().Add(u"//", u"\r");
    }
    TParsingResults Parse(std::string_view source) {
        parser.Strings().SetText(Utf8ToUtf16(source));
        return parser.CheckLanguage();
    }
    std::vector<std::string> TopRules() {
        std::vector<std::string> out;
        for (int i = 0; i < parser.Node()->Nodes.Count(); ++i)
            out.push_back(Utf16ToUtf8(parser.Node()->GetItem(i)->NoTerminal()->IdS()));
        return out;
    }
    // Sub-parses that fail on their first character are settled without running them, unless a
    // handler watches nodes; a parse of `source` both ways must give the same results, effort
    // and tree (`label` names the case in a failure).
    void ExpectFastMatchesFull(std::string_view source, const std::string& label);
    TdiSyntaxParser parser;
    ReservedWords reserved;
};

TEST_F(PascalGrammarTest, GrammarHasItsRulesInOrder) {
    ASSERT_EQ(parser.NoTerminals().Count(), 73);
    EXPECT_EQ(parser.NoTerminals()[0]->IdS(), u"program");
    EXPECT_EQ(parser.NoTerminals()[72]->IdS(), u"arraydecl");
    EXPECT_TRUE(parser.NoTerminals()[35]->ReverseScanning);
    EXPECT_EQ(parser.NoTerminals()[4]->Syntax(), u"uses <52>[( , <52>)][ ;]");
    EXPECT_EQ(parser.NoTerminals()[36]->Syntax(), u"");
}

const char* const kEveryStatementKind = R"(program Test;
uses Classes;
const Max = 10;
var i, total: Integer;
    names: array[0..5] of string;

procedure Add(var acc: Integer; value: Integer);
begin
  acc := acc + value; // running sum
end;

function Twice(x: Double): Double;
begin
  Result := x * 2;
end;

begin
  total := 0;
  for i := 1 to Max do
    Add(total, i);
  if (total > 50) and not (i = 3) then
    ShowMessage('big: ' + IntToStr(total))
  else
    ShowMessage('it''s small' + #13#10);
  while total > 0 do begin
    total := total - Twice(1.5e0);
  end;
  repeat i := i - 1 until i <= 0;
  case i of
    1, 2: total := 1;
  else
    total := 2;
  end;
  try
    Dral.GetProperty('Ductless Type').Value := $FF; { hex }
    names[1] := [1, 2, 3];
  except
    total := -1;
  end;
  with Dral do Log(total);
end.)";

TEST_F(PascalGrammarTest, ScriptWithEveryStatementKindParses) {
    TParsingResults r = Parse(kEveryStatementKind);
    EXPECT_EQ(r.Result, srCorrect) << "furthest failure at " << r.MaxInputPos;
    EXPECT_EQ(TopRules(), (std::vector<std::string>{"libraries", "globaldecl", "subroutine", "subroutine", "main"}));
}

TEST_F(PascalGrammarTest, KeywordsInAnyCaseAndStatementsWithoutBlock) {
    EXPECT_EQ(Parse("BEGIN x := 1 End.").Result, srCorrect);
    EXPECT_EQ(Parse("x := 1;\ny := x.end;").Result, srCorrect);  // a member may be named end
    // The libraries rule matches nothing here but still leaves its node.
    EXPECT_EQ(TopRules(), (std::vector<std::string>{"libraries", "main"}));
}

TEST_F(PascalGrammarTest, SyntaxErrorIsReportedAtTheFurthestPosition) {
    struct Case {
        const char* source;
        int32_t row, col;
    };
    for (Case c : {Case{"begin\n  x := ;\nend.", 2, 8}, Case{"var end: Integer;\nbegin end.", 1, 8},
                   Case{"for i := 1 downto 0 step 2 do x := i;", 1, 22}}) {
        TParsingResults r = Parse(c.source);
        EXPECT_NE(r.Result, srCorrect) << c.source;
        int32_t row = 0, col = 0;
        GetRowColFromStrings(parser.Strings(), r.MaxInputPos - 1, row, col);
        EXPECT_EQ(row, c.row) << c.source;
        EXPECT_EQ(col, c.col) << c.source;
    }
}

void PascalGrammarTest::ExpectFastMatchesFull(std::string_view source, const std::string& label) {
    parser.OnNewNode = {};
    const TParsingResults fast = Parse(source);
    const ParseOutcome fastOutcome = OutcomeOf(parser, fast);
    TurnFastPathsOff(parser);
    const TParsingResults full = Parse(source);
    ExpectSameOutcome(fastOutcome, OutcomeOf(parser, full), label);
    parser.OnNewNode = {};
}

// Statements, remarks, white space and failures parse the same with and without the fast paths.
TEST_F(PascalGrammarTest, EarlyFailuresMatchFullSubParses) {
    const std::string generated = GeneratedScript(60);
    for (const char* source :
         {kEveryStatementKind, "begin\n  x := ;\nend.", "var end: Integer;\nbegin end.",
          "for i := 1 downto 0 step 2 do x := i;", "if a then", "x := (1 + ", generated.c_str(),
          // remarks inside and right after names, numbers and white space
          "x{a}y := 1;", "Ab(*c*)9 := x1{q}2 {r} + 3;", "x := a // note\n  + b;", "x := a {c}   [1];",
          // the text ending inside a name, a number or white space
          "x := abc", "x := abc   ", "x := a\n\n", "x := 12", "x := _", "x := a_9 ",
          // white space before the groups that follow a name
          "x := a   [1]", "x := f (1, 2) ;", "x := a . b;", "x := a  as  T;", "x := $1F + 12.5e3 + 'a''b' + #13#10;",
          // failures after white space
          "x := a  ) ;", "x := a +   ;", "x := a   9;", "x := f(1,   ;", "x :=   ", "x := 1..2;",
          "x := $G;", "x := $", "x := 1e;", "x := 1.;", "for i := 1 to 2 step e do x := i;"}) {
        ExpectFastMatchesFull(source, source);
    }
}

// The same with the parse ending early (code insight parses up to the caret).
TEST_F(PascalGrammarTest, EarlyFailuresMatchFullSubParsesUpToATarget) {
    const std::string source = "x := ab12 + f (1,  c) [2] . d;\ny := 'q' + $1F {r}  // s\n;";
    for (int32_t target = 1; target <= static_cast<int32_t>(source.size()) + 1; ++target) {
        parser.TargetPos = target;
        ExpectFastMatchesFull(source, std::to_string(target));
    }
    parser.TargetPos = 0;
}

// Nesting far beyond hand-written scripts stays under the parser's depth cap.
TEST_F(PascalGrammarTest, DeepButRealisticNestingParses) {
    std::string parens = "x := " + std::string(500, '(') + "1" + std::string(500, ')') + ";";
    EXPECT_EQ(Parse(parens).Result, srCorrect);
    std::string blocks = "begin\n";
    for (int i = 0; i < 150; ++i) blocks += "if a then begin\n";
    for (int i = 0; i < 150; ++i) blocks += "end;\n";
    EXPECT_EQ(Parse(blocks + "end.").Result, srCorrect);
}

}  // namespace
}  // namespace dral
