// Syntax parser: the grammar notation through a table of (grammar, input, result, furthest
// failure), then handlers, vetoes, walk order, comments, includes, positions and rewriting.
#include "engine/languages/syntax_parser.h"
#include "engine/languages/parser_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/error_texts.h"
#include "engine/languages/basic_grammar.h"
#include "engine/languages/pascal_grammar.h"
#include "platform/utf.h"
#include "tests/engine/languages/parse_outcome.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// Grammar lines are separated by '\n' in these tests.
void LoadGrammar(TdiSyntaxParser& parser, std::u16string_view grammar) {
    // Each '\n' ends a grammar line and the text after the last one becomes the final line, so a
    // trailing '\n' would add an empty line.
    TStringList lines;
    size_t start = 0;
    for (;;) {
        size_t end = grammar.find(u'\n', start);
        // When no '\n' is left, substr with npos takes the rest of the text.
        lines.Add(std::u16string(grammar.substr(start, end == std::u16string_view::npos ? end : end - start)));
        if (end == std::u16string_view::npos) break;
        start = end + 1;
    }
    parser.SetGrammar(lines);
}

// The input is the text of the source lines: every line ends with CR LF.
void SetSource(TdiSyntaxParser& parser, std::u16string_view text) {
    // Empty text skips SetText, so the list ends with no lines; BeginUpdate and EndUpdate make the
    // clear and the fill one change.
    parser.Strings().BeginUpdate();
    parser.Strings().Clear();
    if (!text.empty()) parser.Strings().SetText(text);
    parser.Strings().EndUpdate();
}

std::string Utf8(std::u16string_view s) { return Utf16ToUtf8(s); }

// Names instead of numbers make failures readable; the array is indexed by the enum value, so it
// must follow the declaration order of TSyntaxResult.
std::string Name(TSyntaxResult r) {
    static const char* const names[] = {"srNotDefined", "srCorrect", "srIncomplete", "srOverFlow", "srIncorrect"};
    return names[r];
}

// One row: targetPos 0 asks for no cursor, maxInputPos is the furthest position the parse reached,
// and suggestion, the character an incomplete parse expects next, is checked only in srIncomplete
// rows.
struct NotationCase {
    const char* name;
    std::u16string grammar;
    std::u16string input;
    int32_t targetPos;
    TSyntaxResult result;
    int32_t maxInputPos;
    char16_t suggestion = 0;
};

void PrintTo(const NotationCase& row, std::ostream* os) {
    PrintRow(os, row.name, row.grammar, row.input, row.targetPos, row.result, row.maxInputPos,
             row.suggestion);
}

class NotationTest : public ::testing::TestWithParam<NotationCase> {};

// Inputs end with CR LF (one source line), so start rules end with a blank where a test wants
// the whole input consumed.
const std::u16string kIdentifier = u"<s>:<id> \n<id>:{@|_}[({@|#|_})]";

// Worked rows: {a|ab}b on 'ab' takes a, then b matches; {a|ab} on 'ab' also takes a and never
// retries with ab, so 'b' is left over as srOverFlow. A choice of literals likewise keeps the
// first that matches, so "<" before "<>" overflows. $ reads a quoted string in which a doubled
// quote stays inside; ( ) must match at least once, [ ] may match nothing, <s>:<s>a fails at the
// nesting cap, and a blank inside a literal is exactly one space, so 'a  b' fails at position 3.
INSTANTIATE_TEST_SUITE_P(
    Grammar, NotationTest,
    ::testing::Values(
        NotationCase{"AlternativesInOrder", u"<s>:{a|ab}b ", u"ab", 0, srCorrect, 2},
        NotationCase{"MatchedAlternativeIsFinal", u"<s>:{a|ab} ", u"ab", 0, srOverFlow, 2},
        NotationCase{"LongerSymbolFirst", u"<s>:{\"<>\"|\"<\"} ", u"<>", 0, srCorrect, 3},
        NotationCase{"ShorterSymbolFirst", u"<s>:{\"<\"|\"<>\"} ", u"<>", 0, srOverFlow, 2},
        NotationCase{"Identifier", kIdentifier, u"a1_b", 0, srCorrect, 5},
        NotationCase{"IdentifierStartsWithDigit", kIdentifier, u"1a", 0, srIncorrect, 1},
        NotationCase{"CommentInsideIdentifier", kIdentifier, u"ab{x}c", 0, srCorrect, 7},
        NotationCase{"WordEndBeforeParenthesis", u"<s>:begin~% ", u"begin(", 0, srCorrect, 0},
        NotationCase{"WordEndBeforeSemicolon", u"<s>:begin~% ", u"begin;", 0, srCorrect, 0},
        NotationCase{"WordEndBeforeBlank", u"<s>:begin~% ", u"begin x", 0, srCorrect, 0},
        NotationCase{"WordEndBeforeLetter", u"<s>:begin~% ", u"beginx", 0, srIncorrect, 6},
        NotationCase{"WordEndBeforeFullStop", u"<s>:begin~% ", u"begin.", 0, srIncorrect, 6},
        NotationCase{"WordEndAtEndOfInput", u"<s>:begin~% ", u"begin", 5, srIncomplete, 6},
        NotationCase{"DoubledDelimiter", u"<s>:$ ", u"'it''s'", 0, srCorrect, 0},
        NotationCase{"StringEndsAtSingleDelimiter", u"<s>:$ ", u"'a'b", 0, srOverFlow, 4},
        NotationCase{"UnterminatedString", u"<s>:$ ", u"'abc", 0, srIncomplete, 7, 0},
        NotationCase{"IncompleteSuggestsCharacter", u"<s>:ab", u"a", 1, srIncomplete, 2, u'b'},
        NotationCase{"InputLeftOver", u"<s>:a ", u"ab", 0, srOverFlow, 2},
        NotationCase{"RepetitionMustMatchOnce", u"<s>:(a)b ", u"b", 0, srIncorrect, 1},
        NotationCase{"OptionalRepetition", u"<s>:[(a)]b ", u"b", 0, srCorrect, 1},
        NotationCase{"EmptyIterationEndsRepetition", u"<s>:([a])b ", u"b", 0, srCorrect, 1},
        NotationCase{"LeftRecursionFailsAtNestingCap", u"<s>:<s>a", u"a", 0, srIncorrect, 1},
        NotationCase{"EmptyInputEmptyMatch", u"<s>:[a]", u"", 0, srCorrect, 1},
        NotationCase{"LiteralKeywordAnyCase", u"<s>:\"begin\" ", u"BeGiN", 0, srCorrect, 6},
        NotationCase{"BlankInLiteralIsOneSpace", u"<s>:\"a b\" ", u"a  b", 0, srIncorrect, 3}),
    RowName());

// Every row also leaves Parsing() false once CheckLanguage returns, failing rows included.
TEST_P(NotationTest, ResultAndFurthestFailure) {
    const NotationCase& c = GetParam();
    TdiSyntaxParser parser;
    LoadGrammar(parser, c.grammar);
    SetSource(parser, c.input);
    parser.TargetPos = c.targetPos;
    TParsingResults r = parser.CheckLanguage();
    EXPECT_EQ(Name(r.Result), Name(c.result));
    EXPECT_EQ(r.MaxInputPos, c.maxInputPos);
    if (c.result == srIncomplete) {
        EXPECT_EQ(r.Suggestion, c.suggestion);
    }
    EXPECT_FALSE(parser.Parsing());
}

// A parse as the fast paths settle it and as the interpreter runs every sub-parse must agree in
// every result, the effort and the tree.
void ExpectSameOutcomeWithAndWithoutFastPaths(std::u16string_view grammar, std::u16string_view input, int32_t targetPos) {
    // run(false) lets the fast paths settle what they can and run(true) turns them off so the
    // interpreter does every sub-parse; both parsers add a (* *) comment pair so rows may hold
    // remarks.
    auto run = [&](bool watched) {
        TdiSyntaxParser parser;
        LoadGrammar(parser, grammar);
        parser.Comments().Add(u"(*", u"*)");
        SetSource(parser, input);
        parser.TargetPos = targetPos;
        if (watched) TurnFastPathsOff(parser);
        const TParsingResults results = parser.CheckLanguage();
        return OutcomeOf(parser, results);
    };
    // The label names grammar, input and target, so a mismatch says which parse differed.
    ExpectSameOutcome(run(false), run(true), Utf8(grammar) + " / " + Utf8(input) + " / " + std::to_string(targetPos));
}

TEST_P(NotationTest, SameOutcomeWithoutFastPaths) {
    const NotationCase& c = GetParam();
    ExpectSameOutcomeWithAndWithoutFastPaths(c.grammar, c.input, c.targetPos);
}

// Character classes and choices between them, and groups that begin by reading white space,
// failing and matching at every position of their input.
TEST(ParserFastPaths, SameOutcomeAsTheInterpreter) {
    struct Row {
        const char16_t* grammar;
        const char16_t* input;
    };
    const Row rows[] = {
        {u"<s>:x({#|y})", u"xz"},
        {u"<s>:x({#|y})", u"x12y3"},
        {u"<s>:x(#)", u"xa"},
        {u"<s>:x[{#|y}]z", u"xq"},
        {u"<s>:x{a|b|c}", u"xd"},
        {u"<s>:x{a|b|c}", u"xC"},
        {u"<s>:<id>\n<id>:{@|_}[({@|#|_})]", u"ab(*c*)1_ "},
        {u"<s>:<id>\n<id>:{@|_}[({@|#|_})]", u"9"},
        {u"<s>:a[( b)]c", u"a  d"},
        {u"<s>:a[( b)]c", u"a b bc"},
        {u"<s>:a( b)c", u"a   c"},
        {u"<s>:a<t>c\n<t>: b", u"a  c"},
        {u"<s>:a<t>c\n<t>: b", u"a (*r*) c"},
        {u"<s>:a{ b| c}d", u"a   d"},
        {u"<s>:a{ b| c}d", u"a   c d"},
        {u"<s>:a{ b|c}d", u"a   d"},
        {u"<s>:a[ \"xy\"]b", u"a  x b"},
        {u"<s>:a[ <t>]b\n<t>:{x|y}z", u"a  yb"},
        {u"<s>:a[ <t>]b\n<t>:{x|y}z", u"a  q"},
        // an opener's first character that opens no remark, and one that does
        {u"<s>:a[ \"(\" b \")\"]{c|\"(\"}", u"a ( b ) c"},
        {u"<s>:a[ \"(\" b \")\"]{c|\"(\"}", u"a (*x*) ("},
        {u"<s>:a[ \"(\" b \")\"]{c|\"(\"}", u"a ("},
        // repeated choices, so that later rounds find what the first ones put in the tables:
        // ways of every kind failing first, a way that reads on and then fails, one way only,
        // and a remark or white space where the choice starts
        {u"<s>:({<t>|<u>|#|c|{d|e}})\n<t>:ab\n<u>:q", u"c5qabdec5qab"},
        {u"<s>:({<t>|<u>|#|c|{d|e}})\n<t>:ab\n<u>:q", u"c5qa5c"},
        {u"<s>:({<t>|<u>|#|c|{d|e}})\n<t>:ab\n<u>:q", u"cqc(*r*)q5z"},
        {u"<s>:({<t>|<u>|y}z)\n<t>:pq\n<u>:pr", u"prz pqzyzprzps"},
        {u"<s>:({<t>|<u>|y}z)\n<t>:pq\n<u>:pr", u"yzyzpqzprzpr"},
        {u"<s>:(a{<t>})\n<t>:b", u"abababac"},
        {u"<s>:(a{ <t>|c})\n<t>:b", u"a bacaba  c"},
        {u"<s>:(<v>;)\n<v>:{<n>|<w>|<n>x}\n<n>:(#)\n<w>:{@|_}[({@|#|_})]", u"12;ab;12x;ab_1;_;x;12y;"},
        // rules that are one option, met again after white space, a remark or the option itself
        {u"<s>:(<t>x)\n<t>:[ y]", u"xx  x yx x"},
        {u"<s>:(<t>x)\n<t>:[ y]", u"x x (*r*)x  (*r*) yx"},
        {u"<s>:(<t>{x|z})\n<t>:[{y|w}]", u"xzyxwzxq"},
        {u"<s>:(<t>x)\n<t>:[<u>]\n<u>: y", u"xx x yxx y"},
    };
    // Targets run from 0, no cursor, to three past the text: with its CR LF the source is size + 2
    // characters, so the last target lies one position beyond it.
    for (const Row& row : rows) {
        const std::u16string input = row.input;
        for (int32_t target = 0; target <= static_cast<int32_t>(input.size()) + 3; ++target)
            ExpectSameOutcomeWithAndWithoutFastPaths(row.grammar, input, target);
    }
}

// Loading rewrites every sub-rule name to its rule's index: names in any case (also beyond
// ASCII) find their rule, an unknown name becomes -1 and an unclosed reference ends the text.
TEST(GrammarLoading, SubRuleNamesBecomeIndexes) {
    struct Row {
        const char16_t* grammar;
        const char16_t* syntax0;
    };
    // <ID> and <Id> both become <1>, rule id's index; a name inside quotes stays text; Ä and ä
    // fold together; an unknown name gives <-1>; '<id' with no '>' drops the rest; when two rules
    // share a name, references take the first, index 1, while <s> is 0.
    const Row rows[] = {
        {u"<s>:<ID> <Id>\n<id>:a", u"<1> <1>"},
        {u"<s>:\"<id>\"<id>\n<id>:a", u"\"<id>\"<1>"},
        {u"<s>:<N\u00c4ME>\n<n\u00e4me>:a", u"<1>"},
        {u"<s>:<other>x\n<id>:a", u"<-1>x"},
        {u"<s>:x<id\n<id>:a", u"x"},
        {u"<s>:<id><s>[<ID>]\n<id>:a\n<id>:b", u"<1><0>[<1>]"},
    };
    for (const Row& row : rows) {
        TdiSyntaxParser parser;
        LoadGrammar(parser, row.grammar);
        // Only the first loaded rule's rewritten syntax is compared.
        EXPECT_EQ(Utf8(parser.NoTerminals()[0]->Syntax()), Utf8(row.syntax0)) << Utf8(row.grammar);
    }
}

// Grammars compiled with the program give the rules CompileGrammar makes of the same lines.
void ExpectSameRules(const CompiledGrammar& made, const CompiledGrammar& compiled) {
    // Sizes must match before any index is used; each mismatch is labelled with the rule's index
    // and name, and the program tables are compared element by element.
    ASSERT_EQ(made.size(), compiled.size());
    for (size_t i = 0; i < made.size(); ++i) {
        const GrammarRuleDef& a = made[i];
        const GrammarRuleDef& b = compiled[i];
        const std::string rule = std::to_string(i) + " " + Utf8(b.name);
        EXPECT_EQ(Utf8(a.name), Utf8(b.name)) << rule;
        EXPECT_EQ(a.reverseScanning, b.reverseScanning) << rule;
        EXPECT_EQ(Utf8(a.syntaxText), Utf8(b.syntaxText)) << rule;
        EXPECT_EQ(Utf8(a.syntax), Utf8(b.syntax)) << rule;
        const RuleProgram& p = *a.program;
        const RuleProgram& q = *b.program;
        EXPECT_TRUE(std::ranges::equal(p.elements, q.elements)) << rule;
        EXPECT_TRUE(std::ranges::equal(p.sequences, q.sequences)) << rule;
        EXPECT_TRUE(std::ranges::equal(p.alternatives, q.alternatives)) << rule;
        EXPECT_TRUE(std::ranges::equal(p.literals, q.literals)) << rule;
    }
}

// Turns the rules a loader put into a parser back into GrammarRuleDef values, so they can be
// compared with what CompileGrammar builds from the same lines.
CompiledGrammar LoadedRules(void (*load)(TdiSyntaxParser&)) {
    TdiSyntaxParser parser;
    load(parser);
    CompiledGrammar rules;
    for (int i = 0; i < parser.NoTerminals().Count(); ++i) {
        const TNoTerminal& rule = *parser.NoTerminals()[i];
        GrammarRuleDef def;
        def.name = rule.IdS();
        def.reverseScanning = rule.ReverseScanning;
        def.syntaxText = rule.SyntaxText();
        def.syntax = rule.Syntax();
        // Program() is copied into a new shared RuleProgram so the definition outlives the local
        // parser.
        def.program = std::make_shared<RuleProgram>(rule.Program());
        rules.push_back(std::move(def));
    }
    return rules;
}

TEST(GrammarLoading, DialectGrammarsCompiledWithTheProgramMatchTheirText) {
    // The loaded rules' programs are views of tables the process holds, so copying them is safe.
    ExpectSameRules(LoadedRules(&LoadPascalGrammar), *CompileGrammar(PascalGrammarLines()));
    ExpectSameRules(LoadedRules(&LoadBasicGrammar), *CompileGrammar(BasicGrammarLines()));
}

// Every corner of the notation: quotes running on into the next rule, unclosed and unknown
// references, names in any case and repeated, numbers as names, faults, flags, custom and
// blank elements, empty alternatives, lines without a name or a colon.
constexpr auto kCornerLines = std::to_array<std::u16string_view>({
    u"<start>R:a<B>\"x<b>[ \\ <Other>]( ^&3&){|y|}",
    u"<b>:y\"<start>\"q\"<-1><12>",
    u"<B>:second",
    u"<12>X:<b",
    u"no name:[]x",
    u"<last>",
    u"<faults>:(a{b|c\"d",
    u"<more>:\"un",
    u"<empty>:",
    u"<nested>:{a{b|c}|[d(e)]}~%#@$ ",
});

TEST(GrammarLoading, CornersCompiledWithTheProgramMatchTheirText) {
    // kCornerLines is constexpr because StaticGrammar takes the array itself as a template
    // argument; for the run-time compile its views are copied into owned strings.
    const std::vector<std::u16string> lines(kCornerLines.begin(), kCornerLines.end());
    ExpectSameRules(StaticGrammar<kCornerLines>::Rules(), *CompileGrammar(lines));
}

// Records handler calls of a parse and its walk.
struct Recorder {
    // Each entry names the rule and the node's inclusive span, and walk events add the scanning
    // position at that moment.
    std::vector<std::string> log;
    TdiSyntaxParser* parser = nullptr;
    // vetoAll makes Veto refuse every node it is asked about; disableRule -1 matches no rule
    // index.
    bool vetoAll = false;
    int disableRule = -1;

    std::string Describe(TNoTerminalNode& node) {
        return Utf8(node.NoTerminal()->IdS()) + "[" + std::to_string(node.InputInitialPos()) + "," +
               std::to_string(node.InputFinalPos()) + "]";
    }
    void Before(TNoTerminalNode& node) {
        log.push_back("B " + Describe(node) + "@" + std::to_string(parser->ScanningInputPos));
        // Setting DisableBranching on entering the chosen rule keeps the walk out of that node's
        // children, as the second walk in the order test shows.
        if (node.NoTerminalIndex() == disableRule) parser->DisableBranching = true;
    }
    void After(TNoTerminalNode& node) {
        log.push_back("A " + Describe(node) + "@" + std::to_string(parser->ScanningInputPos));
    }
    bool Veto(TNoTerminalNode& node) {
        log.push_back("veto " + Describe(node));
        // Returning true accepts the node.
        return !vetoAll;
    }
    void Refused(TNoTerminalNode& node) { log.push_back("refused " + Describe(node)); }
    void Remark(TdiSyntaxParser& p, int32_t start, int32_t final) {
        log.push_back("remark " + std::to_string(start) + "," + std::to_string(final));
    }
};

// Direct children only, each as rule=token with the token as InputToken gives it.
std::vector<std::string> Children(TNoTerminalNode* node) {
    std::vector<std::string> out;
    for (int i = 0; i < node->Nodes.Count(); ++i) {
        TNoTerminalNode* child = node->GetItem(i);
        out.push_back(Utf8(child->NoTerminal()->IdS()) + "=" + Utf8(child->InputToken()));
    }
    return out;
}

class ParserTest : public ::testing::Test {
protected:
    // Loads a fresh grammar on each call, so one fixture parser serves several grammars and keeps
    // flags set between calls.
    TParsingResults Parse(std::u16string_view grammar, std::u16string_view input, int32_t targetPos = 0) {
        LoadGrammar(parser, grammar);
        SetSource(parser, input);
        parser.TargetPos = targetPos;
        return parser.CheckLanguage();
    }
    TdiSyntaxParser parser;
    Recorder rec;
};

TEST_F(ParserTest, TreeHoldsRuleNodesWithInclusiveSpans) {
    TParsingResults r = Parse(u"<s>:<w>[( <w>)] \n<w>:(@)", u"ab cde");
    ASSERT_EQ(r.Result, srCorrect);
    TNoTerminalNode* root = parser.Node();
    EXPECT_EQ(root->InputInitialPos(), 1);
    EXPECT_EQ(root->InputFinalPos(), 8);  // the CR LF ending the line belongs to the root
    EXPECT_EQ(Children(root), (std::vector<std::string>{"w=ab", "w=cde"}));
    TNoTerminalNode* second = root->GetItem(1);
    EXPECT_EQ(second->InputInitialPos(), 4);
    EXPECT_EQ(second->InputFinalPos(), 6);
    EXPECT_EQ(second->TokenLenght(), 3);
    EXPECT_EQ(second->ParentNode(), root);
    // GetInputChar is 1-based within the token: 1 gives the d of cde.
    EXPECT_EQ(second->GetInputChar(1), u'd');
    // Rule names are found in any case.
    EXPECT_EQ(root->Nodes.FindByNoTerminalName(u"W"), root->GetItem(0));
    // FindNodeByPosition gives the deepest node covering the position; 3 is the blank between the
    // words, covered only by the root.
    EXPECT_EQ(parser.FindNodeByPosition(5), second);
    EXPECT_EQ(parser.FindNodeByPosition(3), root);
}

TEST_F(ParserTest, EmptyInputGivesEmptyRootSpan) {
    TParsingResults r = Parse(u"<s>:[a]", u"");
    EXPECT_EQ(r.Result, srCorrect);
    // With no text the root's final position is 0 and no child is built.
    EXPECT_EQ(parser.Node()->InputFinalPos(), 0);
    EXPECT_EQ(parser.Node()->Nodes.Count(), 0);
}

TEST_F(ParserTest, CommentInsideIdentifierStaysInSpanButNotInStrToken) {
    ASSERT_EQ(Parse(u"<s>:<id> \n<id>:@(@)", u"ab{x}c").Result, srCorrect);
    TNoTerminalNode* id = parser.Node()->GetItem(0);
    // InputToken is the raw span with the {x} comment; StrToken stops at the comment's opener.
    EXPECT_EQ(Utf8(id->InputToken()), "ab{x}c");
    EXPECT_EQ(Utf8(id->StrToken()), "ab");
}

// StrToken cuts at the earliest opener of any comment pair, whichever pair is declared first,
// with openers compared without regard to case and an opener's prior delimiters honoured.
TEST_F(ParserTest, StrTokenCutsAtTheEarliestCommentOpener) {
    struct Row {
        const char* name;
        std::u16string input;
        std::string token;
    };
    // <s>:(%) takes every character, so the root's token is the whole line and only the cut
    // decides each expected text; where no opener counts, StrToken keeps the CR LF too.
    const Row rows[] = {
        {"later pair, earlier place", u"ab(*c{d", "ab"},
        {"earlier pair, earlier place", u"a{b(*c", "a"},
        {"long opener across a later cut", u"a(*{b", "a"},
        {"prior delimiter missing", u"xrem y", "xrem y\r\n"},
        {"prior delimiter present, other case", u"x Rem y", "x "},
        {"opener at the start", u"REM y", ""},
        {"half an opener at the end", u"a/", "a/\r\n"},
        {"two-character opener", u"ab//c", "ab"},
        {"no comment", u"abc", "abc\r\n"},
    };
    LoadGrammar(parser, u"<s>:(%)");
    parser.Comments().Clear();
    parser.Comments().Add(u"{", u"}");
    parser.Comments().Add(u"(*", u"*)");
    // 'rem' counts as an opener only after one of its PriorDelims: 'xrem y' keeps the whole line,
    // 'x Rem y' is cut after the blank, and at the start of the line 'REM' needs no delimiter.
    parser.Comments().Add(u"rem", u"\r").PriorDelims = u" ";
    parser.Comments().Add(u"//", u"\r");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetSource(parser, row.input);
        ASSERT_EQ(parser.CheckLanguage().Result, srCorrect);
        EXPECT_EQ(Utf8(parser.Node()->StrToken()), row.token);
    }
}

TEST_F(ParserTest, VetoedNodeDisappearsWithItsChildren) {
    LoadGrammar(parser, u"<s>:{<a>|<b>} \n<a>:<x><x>\n<b>:<x>(@)\n<x>:@");
    // Only rule index 1, <a>, has the veto handler, so <b> and <x> are accepted without asking.
    rec.parser = &parser;
    rec.vetoAll = true;
    parser.NoTerminals()[1]->OnAcceptNode = MakeCallback<&Recorder::Veto>(&rec);
    parser.OnRefuseNode = MakeCallback<&Recorder::Refused>(&rec);
    SetSource(parser, u"pq");
    ASSERT_EQ(parser.CheckLanguage().Result, srCorrect);
    // <a> matched 'pq' as two <x> nodes, so the veto came at its full span 1..2; refusing it
    // removed those children too, and the second alternative built <b> afresh.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"veto a[1,2]", "refused a[1,2]"}));
    EXPECT_EQ(Children(parser.Node()), (std::vector<std::string>{"b=pq"}));
    EXPECT_EQ(Children(parser.Node()->GetItem(0)), (std::vector<std::string>{"x=p"}));
}

TEST_F(ParserTest, FailedBranchRefusesItsNodesLastFirst) {
    LoadGrammar(parser, u"<s>:{<x><x>c|(@)} \n<x>:@");
    parser.OnRefuseNode = MakeCallback<&Recorder::Refused>(&rec);
    SetSource(parser, u"pq");
    ASSERT_EQ(parser.CheckLanguage().Result, srCorrect);
    // The first alternative built x at 1 and x at 2 before c failed; they are refused newest
    // first. The second alternative (@) refers to no rule, so the root keeps no child.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"refused x[2,2]", "refused x[1,1]"}));
    EXPECT_EQ(parser.Node()->Nodes.Count(), 0);
}

TEST_F(ParserTest, WalkOrderHonoursReverseScanningAndDisableBranching) {
    // <r> is flagged R after its name, so its children are walked from last to first.
    LoadGrammar(parser, u"<s>:<a> <r> \n<a>:<x><x>\n<r>R:<x> <x>\n<x>:@");
    rec.parser = &parser;
    for (int i = 0; i < parser.NoTerminals().Count(); ++i)
        parser.NoTerminals()[i]->AssignNodeScanningEvents(MakeCallback<&Recorder::Before>(&rec),
                                                          MakeCallback<&Recorder::After>(&rec));
    SetSource(parser, u"pq s t");
    ASSERT_EQ(parser.CheckLanguage().Result, srCorrect);
    // 'pq s t' puts p at 1, q at 2, s at 4, t at 6 and the CR LF at 7..8. Before logs a node's
    // start as the scanning position and After its end, also under <r>, whose x at 6 comes before
    // x at 4.
    EXPECT_TRUE(parser.ScanSyntaxTree());
    EXPECT_EQ(rec.log, (std::vector<std::string>{
                           "B s[1,8]@1", "B a[1,2]@1", "B x[1,1]@1", "A x[1,1]@1", "B x[2,2]@2",
                           "A x[2,2]@2", "A a[1,2]@2", "B r[4,6]@4", "B x[6,6]@6", "A x[6,6]@6",
                           "B x[4,4]@4", "A x[4,4]@4", "A r[4,6]@6", "A s[1,8]@8"}));
    rec.log.clear();
    // Entering <a>, index 1, now disables branching, so its x nodes are skipped; x's own events
    // are removed as well, so r's children log nothing either.
    rec.disableRule = 1;
    parser.NoTerminals()[3]->AssignNodeScanningEvents({}, {});
    parser.ScanSyntaxTree();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"B s[1,8]@1", "B a[1,2]@1", "A a[1,2]@2", "B r[4,6]@4",
                                                  "A r[4,6]@6", "A s[1,8]@8"}));
}

// A rule whose subtrees are dropped once walked: the walk still meets every node in order, even
// when the tree spans many pool chunks and some of them are freed under it; the parser parses and
// walks again after the drops, and after its tree was freed.
TEST_F(ParserTest, WalkDropsSubtreesOfRulesMarkedForIt) {
    // Only <d>, index 1, is marked and only <x>, index 2, logs, so each word adds one After entry.
    LoadGrammar(parser, u"<s>:(<d> )\n<d>:<x>\n<x>:@(@)");
    rec.parser = &parser;
    parser.NoTerminals()[1]->DropAfterScan = true;
    parser.NoTerminals()[2]->AssignNodeScanningEvents({}, MakeCallback<&Recorder::After>(&rec));
    // Words of letters only: "w" and the number's digits spelled a to j.
    auto word = [](int i) {
        std::u16string text = u"w";
        // Each decimal digit becomes a letter because @ takes letters only; 12 becomes 'wbc'.
        for (char digit : std::to_string(i)) text += static_cast<char16_t>(u'a' + (digit - '0'));
        return text;
    };
    std::u16string input;
    std::vector<std::string> expected;
    // 3000 words make a tree large enough for the walk to cross and free many pool chunks.
    for (int i = 0; i < 3000; ++i) {
        // A word starts one past the text so far, as spans are 1-based; end is its last letter,
        // which is also the scanning position at its After event.
        const auto start = static_cast<int32_t>(input.size()) + 1;
        const auto end = start + static_cast<int32_t>(word(i).size()) - 1;
        expected.push_back("A x[" + std::to_string(start) + "," + std::to_string(end) + "]@" + std::to_string(end));
        input += word(i) + u" ";
    }
    SetSource(parser, input);
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        rec.log.clear();
        ASSERT_EQ(parser.CheckLanguage().Result, srCorrect);
        ASSERT_EQ(parser.Node()->Nodes.Count(), 3000);
        parser.ScanSyntaxTree();
        EXPECT_EQ(rec.log, expected);
        // Every root child is a <d>, so once walked none remains.
        EXPECT_EQ(parser.Node()->Nodes.Count(), 0);
        // Pass 2 parses after FreeTree released the whole tree, pass 1 after only the drops.
        if (pass == 1) parser.FreeTree();
    }
    // Unmarked, the tree stays whole after the walk.
    parser.NoTerminals()[1]->DropAfterScan = false;
    ASSERT_EQ(parser.CheckLanguage().Result, srCorrect);
    parser.ScanSyntaxTree();
    EXPECT_EQ(parser.Node()->Nodes.Count(), 3000);
    // The last child and a middle one still hold their own words after the walk.
    EXPECT_EQ(parser.Node()->GetItem(2999)->InputToken(), word(2999));
    EXPECT_EQ(parser.Node()->GetItem(1500)->InputToken(), word(1500));
}

// Children of the root are told as soon as no backtracking can take them back: when the parse
// still runs, as the last child, and only where nothing after them in the groups around them can
// fail. Inputs are one line: the CR LF ends it.
struct TopNodeCase {
    const char* name;
    std::u16string grammar;
    std::u16string input;
    // told lists, in order, the root children the handler heard of; the handler marks any heard
    // when not last or after the parse ended.
    std::vector<std::string> told;
};

void PrintTo(const TopNodeCase& row, std::ostream* os) { PrintRow(os, row.name, row.grammar, row.input); }

class TopNodeTest : public ::testing::TestWithParam<TopNodeCase> {};

TEST_P(TopNodeTest, ToldOnceFinal) {
    const TopNodeCase& row = GetParam();
    TdiSyntaxParser parser;
    LoadGrammar(parser, row.grammar);
    SetSource(parser, row.input);
    struct Listener {
        TdiSyntaxParser& parser;
        std::vector<std::string> told;
        void Final(TNoTerminalNode& node) {
            // A node is final in time when it is the root's current last child while the parse
            // still runs.
            const bool last = node.ParentNode() == parser.Node() && parser.Node()->LastChild() == &node;
            told.push_back(Utf8(node.NoTerminal()->IdS()) + "=" + Utf8(node.InputToken()) +
                           (parser.Parsing() && last ? "" : " (not last or not parsing)"));
        }
    } listener{parser, {}};
    parser.OnTopNodeFinal = MakeCallback<&Listener::Final>(&listener);
    parser.CheckLanguage();
    EXPECT_EQ(listener.told, row.told);
    // A parse for the editor (to a target position) tells nothing.
    listener.told.clear();
    parser.TargetPos = 3;
    parser.CheckLanguage();
    EXPECT_TRUE(listener.told.empty());
}

// In TopSequenceFailingLater <b> fails on c, so only a is heard. In FailingElementAfter the ';'
// after each <a> can still fail, and in AlternativeGoesOn a later alternative can take <a> back,
// so neither tells any node. RuleInsideRule tells a but not b, which is not a child of the root.
INSTANTIATE_TEST_SUITE_P(
    Parser, TopNodeTest,
    ::testing::Values(
        TopNodeCase{"TopSequence", u"<s>:<a> <b> \n<a>:a\n<b>:b", u"a b", {"a=a", "b=b"}},
        TopNodeCase{"TopSequenceFailingLater", u"<s>:<a> <b> \n<a>:a\n<b>:b", u"a c", {"a=a"}},
        TopNodeCase{"RepeatInOption", u"<s>:[(<a> )]<b> \n<a>:a\n<b>:b", u"a a b", {"a=a", "a=a", "b=b"}},
        TopNodeCase{"ChoiceInRepeat", u"<s>:[( {<a>|<b>})] \n<a>:a\n<b>:b", u"a b a", {"a=a", "b=b", "a=a"}},
        TopNodeCase{"OptionAndBlankAfter", u"<s>:[(<a>[;] )] \n<a>:a", u"a; a", {"a=a", "a=a"}},
        TopNodeCase{"FailingElementAfter", u"<s>:[(<a>; )] \n<a>:a", u"a; a;", {}},
        TopNodeCase{"AlternativeGoesOn", u"<s>:{<a>x|<a>y} \n<a>:a", u"ay", {}},
        TopNodeCase{"RuleInsideRule", u"<s>:<a> \n<a>:<b>\n<b>:b", u"b", {"a=b"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A listener may walk and drop each told node while the parse goes on: the walk meets every node
// once and in order, also where alternatives built and dropped nodes before (they are reused),
// and the tree left at the end holds only what was not dropped.
TEST_F(ParserTest, TopNodesWalkedAndDroppedWhileParsing) {
    // For every 'wa.' the first alternative of <d> builds an x and fails on ';', so the second
    // builds x again; the walk must still meet each word once.
    LoadGrammar(parser, u"<s>:[( <d>)] <e> \n<d>:{<x>;|<x>.}\n<e>:end\n<x>:@(@)");
    rec.parser = &parser;
    parser.NoTerminals()[1]->DropAfterScan = true;
    parser.NoTerminals()[3]->AssignNodeScanningEvents({}, MakeCallback<&Recorder::After>(&rec));
    struct Walker {
        TdiSyntaxParser& parser;
        int walked = 0;
        void Final(TNoTerminalNode& node) {
            // Only marked nodes are walked and dropped; the final <e> stays in the tree.
            if (!node.NoTerminal()->DropAfterScan) return;
            parser.ScanNode(&node);
            parser.DropNode(&node);
            ++walked;
        }
    } walker{parser};
    parser.OnTopNodeFinal = MakeCallback<&Walker::Final>(&walker);
    std::u16string input;
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        const auto start = static_cast<int32_t>(input.size()) + 1;
        // Each 'wa. ' is four characters, so word i starts at 4i + 1 and its x covers
        // start..start+1.
        expected.push_back("A x[" + std::to_string(start) + "," + std::to_string(start + 1) + "]@" +
                           std::to_string(start + 1));
        input += u"wa. ";
    }
    input += u"end";
    SetSource(parser, input);
    // The second pass shows the same parser parses again after such drops.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        rec.log.clear();
        walker.walked = 0;
        ASSERT_EQ(parser.CheckLanguage().Result, srCorrect);
        EXPECT_EQ(walker.walked, 3000);
        EXPECT_EQ(rec.log, expected);
        EXPECT_EQ(Children(parser.Node()), (std::vector<std::string>{"e=end"}));
    }
}

TEST_F(ParserTest, TargetPosStopsAtTheCursorAndKeepsIncompleteBranches) {
    const std::u16string grammar = u"<s>:<call> \n<call>:@\"(\"@\")\"";
    // With the cursor at 3 the parse stops there and keeps the unfinished call, whose token is the
    // 'f(x' read so far, and the result counts as correct.
    TParsingResults r = Parse(grammar, u"f(x)", 3);
    EXPECT_EQ(r.Result, srCorrect);
    EXPECT_EQ(Children(parser.Node()), (std::vector<std::string>{"call=f(x"}));
    // Without a target the same text is an incomplete call and leaves no node.
    r = Parse(grammar, u"f(x", 0);
    EXPECT_EQ(r.Result, srIncorrect);
    EXPECT_EQ(parser.Node()->Nodes.Count(), 0);
}

TEST_F(ParserTest, TargetPosPastTheInputStopsAtItsEnd) {
    const std::u16string grammar = u"<s>:<call> \n<call>:@\"(\"@\")\"";
    // The input is "f(x" CR LF: the cursor far behind it reads no further than the text.
    TParsingResults r = Parse(grammar, u"f(x", 50);
    // 'f(x' plus CR LF is 5 characters, so the end is 5 however far the target lies.
    EXPECT_EQ(parser.EndPos(), 5);
    EXPECT_EQ(r.Result, srIncorrect);
    r = Parse(u"<s>:(%)", u"abc", 50);
    EXPECT_EQ(r.Result, srCorrect);
    // (%) reads every character, the CR LF included, and stops at 5.
    EXPECT_EQ(parser.Node()->InputFinalPos(), 5);
}

TEST_F(ParserTest, UnicodeLettersOnlyWhenAllowed) {
    EXPECT_EQ(Parse(u"<s>:@ ", u"\u00e9").Result, srIncorrect);
    parser.AllowUnicodeIds = true;
    // AllowUnicodeIds stays set for the next Parse since the fixture keeps the parser; it widens
    // letters, yet # still rejects this non-ASCII digit.
    EXPECT_EQ(Parse(u"<s>:@ ", u"\u00e9").Result, srCorrect);
    EXPECT_EQ(Parse(u"<s>:# ", u"\u0663").Result, srIncorrect);  // an Arabic-Indic digit
}

TEST_F(ParserTest, CustomLexemesAndCharacterHandler) {
    // Lexeme 3 is the set of '+' and '-': &3&3 matches '-+' and rejects '*'.
    parser.SetCustomLexeme(3, u"+-");
    EXPECT_EQ(Parse(u"<s>:&3&3 ", u"-+").Result, srCorrect);
    EXPECT_EQ(Parse(u"<s>:&3 ", u"*").Result, srIncorrect);
    // "&" without a digit asks the rule; without a handler it fails.
    EXPECT_EQ(Parse(u"<s>:& ", u"*").Result, srIncorrect);
    struct Star {
        int32_t pos = 0;
        bool Accept(TNoTerminalNode* node, int32_t at) {
            pos = at;
            // The position given to the handler is 1-based, hence at - 1 as the index into
            // Input(); in 'x*' the star is at 2.
            return node && node->diSyntaxParser()->Input()[static_cast<size_t>(at - 1)] == u'*';
        }
    } star;
    LoadGrammar(parser, u"<s>:x& ");
    parser.NoTerminals()[0]->OnAcceptCharacter = MakeCallback<&Star::Accept>(&star);
    SetSource(parser, u"x*");
    EXPECT_EQ(parser.CheckLanguage().Result, srCorrect);
    EXPECT_EQ(star.pos, 2);
    // Index 10 is refused with an exception.
    EXPECT_THROW(parser.SetCustomLexeme(10, u"x"), Exception);
}

TEST_F(ParserTest, GrammarFaultsAreRaisedWhenReached) {
    struct Fault {
        const char* grammar;
        std::string text;
    };
    const Fault faults[] = {
        {"<s>:a[b", "Incorrect grammar. Subexpression not terminated on 's'"},
        {"<s>:a\n<t>:{x|y", "Incorrect grammar. Subexpression not terminated on 't'"},
        {"<s>:a[]", "Incorrect grammar. Subexpression is empty on 's'"},
        {"<s>:a\"b", "Incorrect grammar. Literal string not terminated on 's'"},
    };
    for (const Fault& fault : faults) {
        // For the two-rule grammar, position 4 is the 'a' after '<s>:', so '<s>:a' becomes
        // '<s>:a<t>' and the parse reaches rule t.
        std::u16string grammar = Utf8ToUtf16(fault.grammar);
        // The first rule refers to the faulty rule only when there are two.
        if (grammar.find(u"<t>") != std::u16string::npos) grammar.replace(4, 1, u"a<t>");
        TdiSyntaxParser p;
        // Grammar errors are not found when loading; each is raised only when the parse reaches
        // the broken rule, and Parsing() is false again afterwards.
        EXPECT_NO_THROW(LoadGrammar(p, grammar));
        SetSource(p, u"ab");
        try {
            p.CheckLanguage();
            ADD_FAILURE() << fault.grammar;
        } catch (const EParserError& e) {
            EXPECT_EQ(std::string(e.what()), fault.text);
        }
        EXPECT_FALSE(p.Parsing());
    }
    // The rule's name fills the %s of this text.
    EXPECT_EQ(std::string(error_text::GrammarSubexpressionNotTerminated),
              "Incorrect grammar. Subexpression not terminated on '%s'");
    // A fault the parse never reaches is never raised.
    EXPECT_EQ(Parse(u"<s>:{a|<bad>} \n<bad>:[x", u"a").Result, srCorrect);
    // A reference to an unknown rule fails with an index error when reached.
    EXPECT_THROW(Parse(u"<s>:<nowhere>", u"a"), Exception);
}

TEST_F(ParserTest, ClearWhileParsingIsRefused) {
    struct Clearer {
        TdiSyntaxParser* parser;
        // Called from OnNewNode, so Clear runs in the middle of CheckLanguage.
        void NewNode(TNoTerminalNode&) { parser->Clear(); }
    } clearer{&parser};
    LoadGrammar(parser, u"<s>:<x>\n<x>:a");
    parser.OnNewNode = MakeCallback<&Clearer::NewNode>(&clearer);
    SetSource(parser, u"a");
    try {
        parser.CheckLanguage();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot clear parser when parsing");
    }
    EXPECT_FALSE(parser.Parsing());
    parser.OnNewNode = {};
    // Outside a parse Clear is allowed.
    EXPECT_NO_THROW(parser.Clear());
}

TEST_F(ParserTest, DeepNestingFailsAsSyntaxErrorWithoutCrashing) {
    // Each '(' nests one more <e>; 50000 of them pass the nesting cap, so the parse ends as
    // srIncorrect with its furthest position inside the opening parentheses.
    LoadGrammar(parser, u"<s>:<e> \n<e>:{\"(\"<e>\")\"|@}");
    std::u16string deep(50000, u'(');
    deep += u'a';
    deep.append(50000, u')');
    SetSource(parser, deep);
    TParsingResults r = parser.CheckLanguage();
    EXPECT_EQ(r.Result, srIncorrect);
    EXPECT_GT(r.MaxInputPos, 1);
    EXPECT_LT(r.MaxInputPos, 50000);
    EXPECT_FALSE(parser.Parsing());
    // Nesting well inside the cap still parses, and the parser stays usable.
    std::u16string fine(300, u'(');
    fine += u'a';
    fine.append(300, u')');
    SetSource(parser, fine);
    EXPECT_EQ(parser.CheckLanguage().Result, srCorrect);
}

TEST_F(ParserTest, CommentPairsWithPriorDelimitersAndRemarkEvents) {
    LoadGrammar(parser, u"<s>:(@ ) ");
    parser.Comments().Clear();
    parser.Comments().Add(u"{", u"}");
    // '//' runs to the CR; '#' counts as an opener only after a blank.
    parser.Comments().Add(u"//", u"\r");
    parser.Comments().Add(u"#", u"#").PriorDelims = u" ";
    parser.OnExtractRemark = MakeCallback<&Recorder::Remark>(&rec);
    // The "//" comment ends at the CR; the LF is left to the blank. "#" counts only after a space.
    SetSource(parser, u"a//x\r\nb #c# d");
    EXPECT_EQ(parser.CheckLanguage().Result, srCorrect);
    // In 'a//x' CR LF 'b #c# d' the first remark spans 2..5, ending on the CR, and the second
    // 9..11, from # to #.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"remark 2,5", "remark 9,11"}));
    // Behind a letter "#" is no comment opener, and "#" is no letter.
    EXPECT_EQ(Parse(u"<s>:(@ ) ", u"a#c#").Result, srOverFlow);
}

TEST_F(ParserTest, RemarksGivenUpByBacktrackingAreReported) {
    struct Refusals {
        std::vector<std::string> log;
        void Remark(TdiSyntaxParser&, int32_t start, int32_t final) {
            log.push_back("remark " + std::to_string(start) + "," + std::to_string(final));
        }
        void Refuse(TInclude* include, int32_t pos) {
            log.push_back("refuse " + std::to_string(pos) + (include ? " include" : ""));
        }
    } refusals;
    LoadGrammar(parser, u"<s>:{a b c|a b d} ");
    parser.OnExtractRemark = MakeCallback<&Refusals::Remark>(&refusals);
    parser.OnRefuseRemarks = MakeCallback<&Refusals::Refuse>(&refusals);
    SetSource(parser, u"a {x} b d");
    // Between the two reports of the same remark, OnRefuseRemarks got position 1 and no include.
    EXPECT_EQ(parser.CheckLanguage().Result, srCorrect);
    // The first alternative read the comment and failed; the second reads it again.
    EXPECT_EQ(refusals.log, (std::vector<std::string>{"remark 3,5", "refuse 1", "remark 3,5"}));
}

TEST_F(ParserTest, RemarkHandlerReplacingTheInputNeverReadsPastIt) {
    struct Shortener {
        void Remark(TdiSyntaxParser& p, int32_t, int32_t) {
            // The input becomes two characters and the position is set below 1 while the parse is
            // inside a remark.
            p.SetInput(u"ab");
            p.SetCurrentInputPos(-5);
        }
    } shortener;
    LoadGrammar(parser, u"<s>:(%)");
    parser.OnExtractRemark = MakeCallback<&Shortener::Remark>(&shortener);
    SetSource(parser, u"a{x}bcdefghijk");
    // Reading goes on from position 1 of the two-character text and stops at its end.
    TParsingResults r = parser.CheckLanguage();
    EXPECT_NE(r.Result, srNotDefined);
    // Neither the read position nor the end may pass the new text, which ends at 2.
    EXPECT_LE(r.InputPos, 3);
    EXPECT_LE(parser.EndPos(), 2);
}

TEST_F(ParserTest, HandlerMayCheckAnExpressionDuringAParse) {
    struct Nested {
        TdiSyntaxParser* parser;
        int checks = 0;
        // The inner CheckExpression runs while the outer CheckLanguage still goes on; it is
        // limited to target 1, and the target is set back to 0 so the outer parse reads to the
        // end.
        bool Accept(TNoTerminalNode&) {
            ++checks;
            parser->TargetPos = 1;
            TParsingResults inner = parser->CheckExpression();
            parser->TargetPos = 0;
            // Accepts only if the outer parse is still marked as running after the inner one
            // returned.
            return parser->Parsing() && inner.Result != srNotDefined;
        }
    } nested{&parser};
    LoadGrammar(parser, u"<s>:<w> <w> \n<w>:(@)");
    parser.NoTerminals()[1]->OnAcceptNode = MakeCallback<&Nested::Accept>(&nested);
    SetSource(parser, u"ab cd");
    EXPECT_EQ(parser.CheckLanguage().Result, srCorrect);
    // Both words remain, so the inner checks left the outer tree whole.
    EXPECT_EQ(Children(parser.Node()), (std::vector<std::string>{"w=ab", "w=cd"}));
    EXPECT_GT(nested.checks, 0);
    EXPECT_FALSE(parser.Parsing());
}

TEST_F(ParserTest, RemarkHandlerMayContinueOnRemarks) {
    struct Skipper {
        void Remark(TdiSyntaxParser& p, int32_t start, int32_t final) {
            // start and final are 1-based and inclusive, hence start - 1 and the + 1 in the
            // length.
            std::u16string text = p.Input().substr(static_cast<size_t>(start - 1), static_cast<size_t>(final - start + 1));
            if (text == u"{off}") p.SetContinueOnRemarks(true);
            if (text == u"{on}") p.SetContinueOnRemarks(false);
        }
    } skipper;
    LoadGrammar(parser, u"<s>:(@ ) ");
    parser.OnExtractRemark = MakeCallback<&Skipper::Remark>(&skipper);
    // Between {off} and {on} the parse carries on over remarks, so the digits, which @ would
    // reject, are passed over and the result is correct.
    SetSource(parser, u"a {off} 1 2 3 {on} b");
    EXPECT_EQ(parser.CheckLanguage().Result, srCorrect);
    try {
        // Outside a parse this setter and the four input setters below all throw.
        parser.SetContinueOnRemarks(true);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), error_text::ContinueOnRemarksRefused);
    }
    EXPECT_THROW(parser.SetCurrentInputPos(1), Exception);
    EXPECT_THROW(parser.SetCurrentMaxInputPos(1), Exception);
    EXPECT_THROW(parser.SetInput(u"x"), Exception);
    EXPECT_THROW(parser.IncludeInput(u"x"), Exception);
}

// An include directive in a comment switches the parse to the included text.
struct Includer {
    std::u16string text;
    int asked = 0;
    void Remark(TdiSyntaxParser& p, int32_t start, int32_t final) {
        // A remark beginning '{i ' asks for the text named 'inc'; the name inside the directive is
        // not used.
        if (p.Input().substr(static_cast<size_t>(start - 1), 3) == u"{i ") p.IncludeInput(u"inc");
    }
    // Hands back the stored text, and itself as the info object kept on the include.
    void Supply(TdiSyntaxParser&, std::u16string_view name, std::u16string& buffer, void*& info) {
        ++asked;
        buffer = text;
        info = this;
    }
};

TEST_F(ParserTest, IncludedTextIsReadToItsOwnEnd) {
    // A long and a two-character included text show the included text is read to its own end
    // whatever its length.
    for (std::u16string included : {std::u16string(u"klmnopqrstuvw "), std::u16string(u"k ")}) {
        Includer includer{included};
        LoadGrammar(parser, u"<s>:(<l> ) \n<l>:@");
        parser.OnExtractRemark = MakeCallback<&Includer::Remark>(&includer);
        parser.OnIncludeInput = MakeCallback<&Includer::Supply>(&includer);
        SetSource(parser, u"ab {i x} cd");
        ASSERT_EQ(parser.CheckLanguage().Result, srCorrect) << Utf8(included);
        std::string letters;
        for (int i = 0; i < parser.Node()->Nodes.Count(); ++i) {
            TNoTerminalNode* node = parser.Node()->GetItem(i);
            letters += Utf8(node->InputToken());
            // Only nodes from the included text carry an include: the first two and the last two
            // letters come from the main text.
            EXPECT_EQ(node->Include() != nullptr, i >= 2 && i < parser.Node()->Nodes.Count() - 2);
        }
        // The included text's last character is a blank, which yields no node.
        std::string expected = "ab" + Utf8(included.substr(0, included.size() - 1)) + "cd";
        EXPECT_EQ(letters, expected);
        EXPECT_EQ(includer.asked, 1);
        EXPECT_EQ(parser.Includes().Count(), 1);
        EXPECT_EQ(parser.Includes().GetItem(0)->InfoObject, &includer);
        // After the parse no saved input remains and no include is current.
        EXPECT_EQ(parser.SavedInputCount(), 0);
        EXPECT_EQ(parser.CurrentInclude(), nullptr);
    }
}

TEST_F(ParserTest, RebuildFromNodesRewritesTextAndMovesSpans) {
    struct Renamer {
        std::u16string Change(TNoTerminalNode& node) {
            std::u16string token = node.InputToken();
            // Only tokens that are exactly 'a' change.
            return token == u"a" ? u"alpha" : token;
        }
    } renamer;
    LoadGrammar(parser, u"<s>:<w>[( <w>)] \n<w>:(@)");
    parser.NoTerminals()[1]->OnNodeStringChange = MakeCallback<&Renamer::Change>(&renamer);
    SetSource(parser, u"a bb a");
    ASSERT_EQ(parser.CheckLanguage().Result, srCorrect);
    // 'alpha bb alpha' plus CR LF is 16 characters; the third word now starts at 10, after
    // 'alpha', a blank, 'bb' and a blank.
    EXPECT_EQ(Utf8(parser.RebuildFromNodes()), "alpha bb alpha\r\n");
    TNoTerminalNode* root = parser.Node();
    // The root starts where the first changed node ends: it stretches, it does not move.
    EXPECT_EQ(root->InputInitialPos(), 1);
    EXPECT_EQ(root->InputFinalPos(), 16);
    EXPECT_EQ(Children(root), (std::vector<std::string>{"w=alpha", "w=bb", "w=alpha"}));
    EXPECT_EQ(root->GetItem(2)->InputInitialPos(), 10);
    EXPECT_EQ(parser.FindNodeByPosition(12), root->GetItem(2));
    try {
        // 17 lies past the rebuilt text.
        parser.FindNodeByPosition(17);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Tentativa de acessar uma posi\u00e7\u00e3o inexistente no fonte");
    }
}

TEST_F(ParserTest, RelativePositionsAndNodeTextChange) {
    ASSERT_EQ(Parse(u"<s>:<p> \n<p>:x<w>\n<w>:(@)", u"xab").Result, srCorrect);
    TNoTerminalNode* w = parser.Node()->GetItem(0)->GetItem(0);
    // In 'xab' w covers 2..3.
    EXPECT_EQ(w->InitialPos(), 2);
    EXPECT_EQ(w->FinalPos(), 3);
    // SetFinalPos(2) shrinks w to 2..2; setting the token length back to 2 makes ChangeNodeString
    // replace 'ab' with 'zzzz', moving w's end to 5 and its parent's and the root's ends by the
    // same two characters.
    w->SetFinalPos(2);
    EXPECT_EQ(w->InputFinalPos(), 2);
    w->SetTokenLenght(2);
    w->ChangeNodeString(u"zzzz");
    EXPECT_EQ(Utf8(parser.Input()), "xzzzz\r\n");
    EXPECT_EQ(w->InputFinalPos(), 5);
    EXPECT_EQ(parser.Node()->GetItem(0)->InputFinalPos(), 5);
    EXPECT_EQ(parser.Node()->InputFinalPos(), 7);
}

TEST(ParserFreeRoutines, RowAndColumnFromOffset) {
    TStringList lines;
    lines.Add(u"ab");
    lines.Add(u"c");
    struct Case {
        int32_t offset, row, col;
    };
    for (Case c : {Case{0, 1, 1}, Case{3, 1, 2}, Case{4, 2, 1}, Case{7, 3, 1}, Case{2, 1, 2}, Case{6, 2, 1}}) {
        int32_t row = 0, col = 0;
        GetRowColFromStrings(lines, c.offset, row, col);
        EXPECT_EQ(row, c.row) << c.offset;
        EXPECT_EQ(col, c.col) << c.offset;
    }
    TStringList withEmpty;
    withEmpty.Add(u"");
    withEmpty.Add(u"x");
    int32_t row = 0, col = 0;
    // Offset 1 falls in the CR LF of an empty line, whose last column is 0.
    GetRowColFromStrings(withEmpty, 1, row, col);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
}

TEST(ParserFreeRoutines, LineAndColumnAgreeWithAForwardWalkInBothDirections) {
    TStringList lines;
    lines.SetText(u"ab\r\n\r\ncde\r\nf");
    std::u16string text = lines.Text();
    int32_t n = static_cast<int32_t>(text.size());
    // The forward walk: a line feed passed moves to column 1 of the next line.
    std::vector<std::pair<int32_t, int32_t>> forward(static_cast<size_t>(n + 2));
    int32_t line = 1, column = 1;
    for (int32_t p = 1; p <= n + 1; ++p) {
        forward[static_cast<size_t>(p)] = {line, column};
        // A line feed at the very last position n starts no new line, so n + 1 stays on the last
        // line.
        if (0 < p && p < n && text[static_cast<size_t>(p - 1)] == u'\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    // Visiting positions backwards must give the same answers.
    for (int32_t p = n + 1; p >= 1; --p) {
        int32_t l = 0, c = 0;
        // Answers must not depend on the order of the calls.
        GetLineColFromPosition(lines, p, l, c);
        EXPECT_EQ(std::make_pair(l, c), forward[static_cast<size_t>(p)]) << p;
    }
}

TEST(ParserFreeRoutines, IsSameTextFoldsCase) {
    EXPECT_TRUE(IsSameText(u"Begin", u"bEGIN"));
    // Case folding covers É and é, not only ASCII.
    EXPECT_TRUE(IsSameText(u"\u00c9t\u00e9", u"\u00e9T\u00c9"));
    EXPECT_FALSE(IsSameText(u"ab", u"abc"));
}

TEST_F(ParserTest, TestInputString) {
    SetSource(parser, u"Hello");
    // The flag makes the comparison case-sensitive: 'ELL' at position 2 of 'Hello' matches only
    // with it off. At 6 the source holds its CR LF and no 'x', so the text runs past the end and
    // fails.
    EXPECT_TRUE(parser.TestInputString(2, u"ELL", false));
    EXPECT_FALSE(parser.TestInputString(2, u"ELL", true));
    EXPECT_TRUE(parser.TestInputString(2, u"ell", true));
    EXPECT_FALSE(parser.TestInputString(6, u"\r\nx", true));
}

TEST_F(ParserTest, CheckExpressionBuildsNoTree) {
    struct Counter {
        int nodes = 0;
        void New(TNoTerminalNode&) { ++nodes; }
    } counter;
    ASSERT_EQ(Parse(u"<s>:<w> \n<w>:(@)", u"abc").Result, srCorrect);
    parser.OnNewNode = MakeCallback<&Counter::New>(&counter);
    // CheckExpression builds no node, so OnNewNode is never called and the root keeps its one
    // child from the earlier CheckLanguage; it still does work, shown by Effort.
    TParsingResults r = parser.CheckExpression();
    EXPECT_EQ(r.Result, srCorrect);
    EXPECT_EQ(counter.nodes, 0);
    EXPECT_EQ(parser.Node()->Nodes.Count(), 1);  // the tree of the last CheckLanguage stays
    EXPECT_GT(parser.Effort(), 0);
}

}  // namespace
}  // namespace dral
