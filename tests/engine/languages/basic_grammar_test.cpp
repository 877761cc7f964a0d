// The Basic grammar through the syntax parser: its size and rules, comments and their openers,
// reserved words, the one-line if, and the keyword boundaries of `forward` and `end try`.
#include "engine/languages/basic_grammar.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/languages/syntax_parser.h"
#include "platform/utf.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

TEST(BasicGrammar, HasItsRulesAsOneText) {
    std::size_t size = 0;
    // Each line counts its length plus two for the CR LF that joins it to the next; the last line
    // has none, hence size - 2 below.
    for (const std::u16string& line : BasicGrammarLines()) size += line.size() + 2;
    // 81 lines joined by CR LF; the two "~" after `forward` and the `try` of `end try` are the
    // only characters beyond the dialect's original text of 3783.
    EXPECT_EQ(size - 2, 3783u + 2u);
    // A bare parser is given the grammar text, and its rules become NoTerminals, whose count must
    // equal kBasicRuleCount.
    TdiSyntaxParser parser;
    parser.SetGrammar(BasicGrammar());
    ASSERT_EQ(parser.NoTerminals().Count(), kBasicRuleCount);
    // IndexOf by id must give back i, so the ids are unique and the br enumerators index the rules
    // directly; a duplicate id would return the earlier index.
    for (int i = 0; i < kBasicRuleCount; ++i) EXPECT_EQ(parser.NoTerminals().IndexOf(parser.NoTerminals()[i]->IdS()), i);
    EXPECT_EQ(Utf16ToUtf8(parser.NoTerminals()[brId]->IdS()), "id");
    EXPECT_EQ(Utf16ToUtf8(parser.NoTerminals()[brWithObj]->IdS()), "with_obj");
    // Only the assign, uses and imports rules are scanned in reverse; expression is scanned
    // forwards.
    EXPECT_TRUE(parser.NoTerminals()[brAssign]->ReverseScanning);
    EXPECT_TRUE(parser.NoTerminals()[brUses]->ReverseScanning);
    EXPECT_TRUE(parser.NoTerminals()[brImports]->ReverseScanning);
    EXPECT_FALSE(parser.NoTerminals()[brExpression]->ReverseScanning);
}

// IsBasicReservedWord returns a bool, which adds as 0 or 1, so reaching 40 means every listed word
// is reserved.
TEST(BasicGrammar, ReservesFortyWords) {
    int reserved = 0;
    for (const char* word : {"sub", "uses", "imports", "function", "end", "if", "then", "else", "elseif", "do",
                             "loop", "until", "for", "to", "while", "step", "next", "select", "case", "with",
                             "dim", "const", "public", "private", "not", "and", "or", "xor", "div", "mod",
                             "shl", "shr", "exit", "try", "except", "catch", "finally", "return", "as", "forward"})
        reserved += IsBasicReservedWord(Utf8ToUtf16(word));
    EXPECT_EQ(reserved, 40);
    // The check ignores case.
    EXPECT_TRUE(IsBasicReservedWord(u"NeXt"));
    // These words stay identifiers, rem among them, although it opens a comment at a line start.
    for (const char16_t* word : {u"new", u"set", u"byref", u"lib", u"is", u"true", u"nothing", u"rem"})
        EXPECT_FALSE(IsBasicReservedWord(word)) << Utf16ToUtf8(word);
}

struct ParseCase {
    const char* name;
    const char* source;
    bool accepted;
};
void PrintTo(const ParseCase& row, std::ostream* os) { PrintRow(os, row.name, row.source, row.accepted); }

class BasicParseTest : public ::testing::TestWithParam<ParseCase> {};

// Each row loads the grammar into a new parser, and a text counts as accepted only when
// CheckLanguage reports srCorrect.
TEST_P(BasicParseTest, AcceptsOrRefuses) {
    TdiSyntaxParser parser;
    LoadBasicGrammar(parser);
    parser.Strings().SetText(Utf8ToUtf16(GetParam().source));
    EXPECT_EQ(parser.CheckLanguage().Result == srCorrect, GetParam().accepted);
}

// REM opens a comment only when a blank follows it: with the blank the comment eats its line and
// the lone "= 1" is refused, while without it the two lines read as an assignment to REM.
INSTANTIATE_TEST_SUITE_P(
    Texts, BasicParseTest,
    ::testing::Values(
        ParseCase{"EmptyText", "", true},
        ParseCase{"StatementsOnly", "x = 1\r\ny = x + 2", true},
        ParseCase{"TwoStatementsOnOneLine", "x = 1 : y = 2", true},
        ParseCase{"NextIsNoVariable", "next = 1", false},
        ParseCase{"MemberNamedNextOrEnd", "obj.Next\r\nx = obj.End\r\nobj.Loop = 1", true},
        ParseCase{"KeywordsInAnyCase", "SUB P\r\nEnd Sub\r\nsub Q\r\nEND SUB\r\nP", true},
        ParseCase{"OneLineIfWithoutEndIf", "if x then y = 1 else y = 2\r\nz = 3", true},
        ParseCase{"BlockIfNeedsEndIf", "if x then\r\n  y = 1\r\nz = 3", false},
        ParseCase{"BlockIfWithElseIf", "if x then\r\n y = 1\r\nelseif z then\r\n y = 2\r\nelse\r\n y = 3\r\nend if", true},
        ParseCase{"QuoteCommentEndsTheLine", "x = 1 ' a comment : y = \"\r\ny = 2", true},
        ParseCase{"RemAtLineStart", "REM a comment\r\nrem another\r\nx = 1", true},
        ParseCase{"RemarkIsAnIdentifier", "REMARK = 1", true},
        // Read as `REM = 1` when "REM" without a blank opens no comment.
        ParseCase{"RemWithoutBlankIsNoComment", "REM\r\n= 1", true},
        ParseCase{"RemWithBlankIsAComment", "REM \r\n= 1", false},
        ParseCase{"HashAfterALetterOpensNoComment", "x = a#b", false},
        ParseCase{"HashAtLineStart", "#CLASS Foo\r\nx = 1", true},
        ParseCase{"HexLiteral", "x = 0x1F + 0xab", true},
        ParseCase{"DoubledQuoteInString", "x = \"a\"\"b\"", true},
        ParseCase{"SelectCase", "select case x\r\ncase 1, 2\r\n y = 1\r\ncase else\r\n y = 3\r\nend select", true},
        ParseCase{"TryCatchEndTry", "try\r\n x = 1\r\ncatch\r\n x = 2\r\nend try\r\ny = 1", true},
        ParseCase{"ForwardIsAKeywordOnlyAlone", "sub P\r\nforwardX = 1\r\nend sub", true},
        ParseCase{"ForwardPrototype", "sub P forward\r\nsub P\r\nend sub\r\nP", true},
        ParseCase{"TryIsAKeywordOnlyAlone", "try\r\n x = 1\r\nfinally\r\n x = 2\r\nend\r\ntryCount = 3", true},
        ParseCase{"ExternalClause", "function F lib \"libc.so.6\" alias \"abs\" cdecl (x) as Integer\r\ny = F(1)", true}),
    RowName());

}  // namespace
}  // namespace dral
