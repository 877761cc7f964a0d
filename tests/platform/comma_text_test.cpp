// Comma text split into entries: quotes, blanks as separators, empty entries.
#include "platform/comma_text.h"

#include <gtest/gtest.h>

#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

struct CommaRow {
    const char* name;
    std::string_view text;
    std::vector<std::string> entries;
};
void PrintTo(const CommaRow& row, std::ostream* os) { PrintRow(os, row.name, row.text); }

class SplitCommaTextTest : public ::testing::TestWithParam<CommaRow> {};

TEST_P(SplitCommaTextTest, GivesTheEntries) { EXPECT_EQ(SplitCommaText(GetParam().text), GetParam().entries); }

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

}  // namespace
}  // namespace dral
