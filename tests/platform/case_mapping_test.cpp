// Locale-aware lower-casing over UTF-8 and UTF-16.
#include "platform/case_mapping.h"
#include "tests/fixtures/table_rows.h"

#include <gtest/gtest.h>

namespace dral {
namespace {

// One row per case: name labels the generated test, while input and expected are UTF-8 byte
// strings.
struct LowerCaseRow {
    const char* name;
    const char* input;
    const char* expected;
};
// gtest calls this when a row fails, so the report shows the row's fields rather than raw bytes of
// the struct.
void PrintTo(const LowerCaseRow& row, std::ostream* os) { PrintRow(os, row.name, row.input, row.expected); }

class AnsiLowerCaseTest : public testing::TestWithParam<LowerCaseRow> {};

TEST_P(AnsiLowerCaseTest, LowerCasesUtf8) {
    EXPECT_EQ(AnsiLowerCase(GetParam().input), GetParam().expected);
}

// Characters without case, such as "#", pass through unchanged. An invalid UTF-8 byte comes out as
// the replacement-character sequence. The last row shows that lower-casing can give more bytes and
// characters than it was given.
INSTANTIATE_TEST_SUITE_P(
    Rows, AnsiLowerCaseTest,
    testing::Values(LowerCaseRow{"Ascii", "Wall Type", "wall type"},
                    LowerCaseRow{"Empty", "", ""},
                    LowerCaseRow{"Latin1", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},           // ÉTÉ
                    LowerCaseRow{"Greek", "\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},             // ΣΑ
                    LowerCaseRow{"Astral", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},           // Deseret
                    LowerCaseRow{"DualKey", "A##B", "a##b"},
                    LowerCaseRow{"InvalidUtf8", "A\xFF", "a\xEF\xBF\xBD"},
                    LowerCaseRow{"GrowsToTwoCharacters", "\xC4\xB0", "i\xCC\x87"}),  // dotted capital I
    RowName());

// In UTF-16 the character beyond the basic plane is a surrogate pair and must be mapped as one
// code point. Neither half on its own has a lower-case form.
TEST(AnsiLowerCase, Utf16KeepsSurrogatePairsWhole) {
    EXPECT_EQ(AnsiLowerCase(std::u16string_view(u"AB\U00010400")), u"ab\U00010428");
}

// The six-character input gives seven characters, because the sharp s becomes "SS". Empty input in
// either direction gives an empty result.
TEST(AnsiUpperCase, MapsToMoreCharactersWhereTheLocaleSays) {
    EXPECT_EQ(AnsiUpperCase(u"stra\u00DFe"), u"STRASSE");
    EXPECT_EQ(AnsiUpperCase(u""), u"");
    EXPECT_EQ(AnsiLowerCase(std::u16string_view()), u"");
}

// The comparison runs over whole strings: a shorter prefix is not equal, and accented letters
// compare equal across case too.
TEST(AnsiSameText, ComparesWithoutRegardToCase) {
    EXPECT_TRUE(AnsiSameText("Foo", "FOO"));
    EXPECT_TRUE(AnsiSameText("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"));
    EXPECT_FALSE(AnsiSameText("Foo", "Fo"));
}

}  // namespace
}  // namespace dral
