// Comma text split into entries: quotes, blanks as separators, empty entries.
#include "platform/comma_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// text is a string_view over a literal, so it stays valid for the whole run. entries is the split
// the row expects.
struct CommaRow {
    const char* name;
    std::string_view text;
    std::vector<std::string> entries;
};
// Only the name and the text are printed, because EXPECT_EQ already reports both entry lists when
// a row fails.
void PrintTo(const CommaRow& row, std::ostream* os) { PrintRow(os, row.name, row.text); }

class SplitCommaTextTest : public ::testing::TestWithParam<CommaRow> {};

TEST_P(SplitCommaTextTest, GivesTheEntries) { EXPECT_EQ(SplitCommaText(GetParam().text), GetParam().entries); }

// Outside quotes, blanks separate entries like commas do, but blanks next to a comma add no extra
// entry. Each bare comma does make one, including a leading or trailing comma. An unclosed quote
// takes the rest of the text, and text straight after a closing quote starts a new entry.
INSTANTIATE_TEST_SUITE_P(
    Rows, SplitCommaTextTest,
    ::testing::Values(CommaRow{"Empty", "", {}}, CommaRow{"OnlyBlanks", "  \t ", {}},
                      CommaRow{"Plain", "General,Energy", {"General", "Energy"}},
                      CommaRow{"BlankSeparates", "Deemed Savings", {"Deemed", "Savings"}},
                      CommaRow{"BlanksAroundCommas", " a , b ", {"a", "b"}},
                      CommaRow{"QuotedKeepsBlanksAndCommas", "\"Deemed Savings\",\"a,b\"", {"Deemed Savings", "a,b"}},
                      CommaRow{"DoubledQuote", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
                      CommaRow{"UnclosedQuoteTakesTheRest", "\"open, end", {"open, end"}},
                      CommaRow{"EmptyBetweenCommas", "a,,b", {"a", "", "b"}},
                      CommaRow{"BlankBetweenCommas", "a, ,b", {"a", "", "b"}},
                      CommaRow{"TrailingComma", "a,", {"a", ""}},
                      CommaRow{"LeadingComma", ",a", {"", "a"}},
                      CommaRow{"TextAfterClosingQuote", "\"a\"b,c", {"a", "b", "c"}},
                      CommaRow{"Utf8Passes", "Gr\xC3\xBC\x6E,\xC3\xA9t\xC3\xA9", {"Gr\xC3\xBCn", "\xC3\xA9t\xC3\xA9"}}),
    RowName());

// The same rows go through the UTF-16 overload. Both the text and every expected entry are
// converted, so each row must split identically in either encoding.
TEST_P(SplitCommaTextTest, ReadsUtf16TheSameWay) {
    std::vector<std::u16string> expected;
    for (const std::string& entry : GetParam().entries) expected.push_back(Utf8ToUtf16(entry));
    EXPECT_EQ(SplitCommaText(std::u16string_view(Utf8ToUtf16(GetParam().text))), expected);
}

// Join quotes every entry that a plain split would not give back: empty ones, ones with blanks,
// quotes or commas. Inner quotes are doubled. Plain entries, non-ASCII ones included, stay bare,
// and splitting the result returns the original list.
TEST(JoinCommaTextTest, QuotesWhatWouldNotReadBack) {
    const std::vector<std::u16string> entries = {u"a", u"", u"b c", u"say \"hi\"", u"x,y", u"\u00e9t\u00e9"};
    const std::u16string text = JoinCommaText(entries);
    EXPECT_EQ(text, u"a,\"\",\"b c\",\"say \"\"hi\"\"\",\"x,y\",\u00e9t\u00e9");
    EXPECT_EQ(SplitCommaText(std::u16string_view(text)), entries);
}

}  // namespace
}  // namespace dral
