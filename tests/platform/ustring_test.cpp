// The UTF-16 script string: sharing, in-place appending, ordinal order and UTF-8 round trips.
#include <gtest/gtest.h>

#include "platform/ustring.h"
#include "platform/utf.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

TEST(UString, EmptyStringsShareOneRep) {
    UString a;
    UString b(u"");
    // The default-constructed string and the empty-literal string point at the same shared rep.
    EXPECT_EQ(a.Rep(), b.Rep());
    EXPECT_EQ(a.Length(), 0);
    EXPECT_EQ(a.CStr()[0], u'\0');
}

TEST(UString, AppendGrowsInPlaceOnlyWhenHeldOnce) {
    UString s(u"ab");
    s.Append(u"cd");  // first append moves to a rep with headroom
    const UStringRep* grown = s.Rep();
    s.Append(u"ef");
    // Held by one string, the grown rep has room for "ef" and is reused.
    EXPECT_EQ(s.Rep(), grown) << "a string held once appends in place";
    UString copy = s;
    s.Append(u"g");
    // The copy now shares the rep, so appending gives s a new rep and leaves the copy's text as it
    // was.
    EXPECT_NE(s.Rep(), grown) << "a shared rep is never changed";
    EXPECT_EQ(copy, u"abcdef");
    EXPECT_EQ(s, u"abcdefg");
    // The source is s's own rep, which is read while s grows.
    s.Append(s);
    EXPECT_EQ(s, u"abcdefgabcdefg");
    // A part of itself while the rep must grow (and may move).
    UString t(u"0123456789");
    t.Append(u"!");
    while (t.Length() < t.Rep()->capacity) t.Append(u'.');
    // Filling the rep to its capacity forces this append to reallocate while its source points
    // into the old rep; the last three units must still read "234".
    t.Append(t.Data() + 2, 3);
    EXPECT_EQ(t.Substring(t.Length() - 3, 3), u"234");
    EXPECT_EQ(t.Substring(0, 4), u"0123");
}

TEST(UString, ComparesByCodeUnit) {
    // U+FF21 sorts after a surrogate pair's lead unit U+D83D although its code point is lower.
    UString fullwidth(u"\uFF21");
    UString emoji(u"\U0001F600");
    EXPECT_LT(emoji, fullwidth);
    // Code-unit order puts 'B' (0x42) before 'a' (0x61), with no case folding.
    EXPECT_LT(UString(u"B"), UString(u"a"));
    // A proper prefix sorts first.
    EXPECT_LT(UString(u"ab"), UString(u"abc"));
    EXPECT_EQ(UString(u"x").Hash(), UString(u"x").Hash());
}

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};
// Lets gtest print a failing row through the shared row printer.
void PrintTo(const Utf8Case& row, std::ostream* os) { PrintRow(os, row.name, row.utf8, row.utf16); }

class Utf8Conversion : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Conversion, ConvertsOrReplaces) {
    EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

// Each malformed row expects U+FFFD: one per byte for the overlong pair and for the encoded
// surrogate, and one for the whole truncated sequence.
INSTANTIATE_TEST_SUITE_P(
    Rows, Utf8Conversion,
    testing::Values(Utf8Case{"ascii", "abc", u"abc"},
                    Utf8Case{"two_and_three_bytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
                    Utf8Case{"four_bytes_to_pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
                    Utf8Case{"lone_continuation", "a\x80z", u"a\uFFFDz"},
                    Utf8Case{"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
                    Utf8Case{"encoded_surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                    Utf8Case{"truncated", "\xE2\x82", u"\uFFFD"}),
    RowName());

TEST(Utf16ToUtf8, RoundTripsAndReplacesLoneSurrogates) {
    std::u16string text = u"a\u00E9\u20AC\U0001F600";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    // A lone lead surrogate becomes EF BF BD, the UTF-8 form of U+FFFD.
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(UString::FromUtf8("h\xC3\xA9").ToUtf8(), "h\xC3\xA9");
}

}  // namespace
}  // namespace dral
