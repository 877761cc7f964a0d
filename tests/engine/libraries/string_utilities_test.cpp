// String utilities: case-insensitive and exact tests, building strings, byte-wise parts over the
// 8-bit code page, PosEx, the buffer search with clamped selections, and Soundex.
#include "engine/libraries/string_utilities.h"

#include <gtest/gtest.h>

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/libraries/soundex.h"
#include "tests/fixtures/table_rows.h"

namespace dral::strutils {
namespace {

// Tests the strutils text functions directly, with no scripter or machine. Plain tests cover
// case-folding and exact comparisons, replacement, building text, PosEx and WordDelimiters.
// Parameterised suites take rows that RowName turns into test names and that their PrintTo
// overloads print on failure. PartsTest rows compute their result when the value list is built, so
// the test body only compares. SearchBufTest and SoundexTest call the function inside the body
// instead.
UString U(const char16_t* s) { return UString(s); }

// The "Text" forms fold case, including letters beyond ASCII such as é/É. The "Str" forms compare
// code units exactly. A prefix longer than the text never matches.
TEST(TextAndStr, CaseInsensitiveAndExactForms) {
    EXPECT_TRUE(StartsText(u"ab", u"ABC"));
    EXPECT_FALSE(StartsStr(u"ab", u"ABC"));
    EXPECT_TRUE(EndsStr(u"C", u"ABC"));
    EXPECT_TRUE(EndsText(u"\u00e9T\u00c9", u"\u00c9T\u00e9"));
    EXPECT_TRUE(ContainsText(u"Hello W\u00d6rld", u"w\u00f6r"));
    EXPECT_FALSE(ContainsStr(u"Hello", u"hello"));
    EXPECT_TRUE(ContainsText(u"x\U00010400y", u"\U00010428"));  // astral letters fold too
    EXPECT_FALSE(StartsText(u"abcd", u"abc"));
}

// Matches are replaced left to right without overlap. In "aaa", replacing "aa" consumes the first
// two letters and leaves "a", giving "ba". An empty pattern leaves the text unchanged.
TEST(TextAndStr, ReplaceEveryOccurrence) {
    EXPECT_EQ(ReplaceText(U(u"aXbx"), U(u"x"), U(u"-")), U(u"a-b-"));
    EXPECT_EQ(ReplaceStr(U(u"aXbx"), U(u"x"), U(u"-")), U(u"aXb-"));
    EXPECT_EQ(ReplaceStr(U(u"aaa"), U(u"aa"), U(u"b")), U(u"ba"));
    EXPECT_EQ(ReplaceStr(U(u"abc"), U(u""), U(u"z")), U(u"abc"));
    EXPECT_EQ(ReplaceText(U(u"STRASSE strasse"), U(u"Strasse"), U(u"Weg")), U(u"Weg Weg"));
}

// A count of zero or below duplicates nothing. StuffString("abcdef", 2, 3, "XY") removes "bcd"
// from 1-based position 2 and inserts "XY", giving "aXYef". Start 0 inserts before the first
// character. A start past the end with the largest unsigned 32-bit count simply appends. IfThen
// with two arguments answers empty text when false.
TEST(BuildingStrings, DupeReverseStuffIfThen) {
    EXPECT_EQ(DupeString(U(u"ab"), 3), U(u"ababab"));
    EXPECT_EQ(DupeString(U(u"ab"), 0), U(u""));
    EXPECT_EQ(DupeString(U(u"ab"), -4), U(u""));
    EXPECT_EQ(ReverseString(U(u"abc")), U(u"cba"));
    EXPECT_EQ(StuffString(U(u"abcdef"), 2, 3, U(u"XY")), U(u"aXYef"));
    EXPECT_EQ(StuffString(U(u"abc"), 0, 1, U(u"X")), U(u"Xabc"));
    EXPECT_EQ(StuffString(U(u"abc"), 9, 4294967295u, U(u"X")), U(u"abcX"));
    EXPECT_EQ(IfThen(false, U(u"yes")), U(u""));
    EXPECT_EQ(IfThen(true, U(u"1"), U(u"2")), U(u"1"));
}

// 1000 × 2147483647 characters cannot be allocated. The call must raise EdiRuntimeError carrying
// the OutOfMemory text, and any other exception type fails the test.
TEST(BuildingStrings, HugeDupeRaisesRuntimeError) {
    try {
        DupeString(UString(1000, u'x'), 2147483647);
        FAIL() << "no error";
    } catch (const EdiRuntimeError& e) {
        EXPECT_STREQ(e.what(), error_text::OutOfMemory);
    }
}

// Holds a result already computed and the text expected from it.
struct PartRow {
    const char* name;
    UString result;
    const char16_t* expected;
};
void PrintTo(const PartRow& row, std::ostream* os) { PrintRow(os, row.name, row.result, row.expected); }

class PartsTest : public testing::TestWithParam<PartRow> {};

TEST_P(PartsTest, ClipToTheText) { EXPECT_EQ(GetParam().result, UString(GetParam().expected)); }

// Start and count are clipped to the text. MidStr with start -5 and count 2 answers "ab", so the
// start moves to 1 and the count is not reduced. The byte forms count bytes of the 8-bit code
// page, where é and € each take one byte.
INSTANTIATE_TEST_SUITE_P(
    Rows, PartsTest,
    testing::Values(PartRow{"Left", LeftStr(u"abcdef", 2), u"ab"},
                    PartRow{"LeftPastEnd", LeftStr(u"abc", 9), u"abc"},
                    PartRow{"LeftNegative", LeftStr(u"abc", -1), u""},
                    PartRow{"Right", RightStr(u"abcdef", 2), u"ef"},
                    PartRow{"RightPastStart", RightStr(u"abc", 9), u"abc"},
                    PartRow{"RightNegative", RightStr(u"abc", -2), u""},
                    PartRow{"Mid", MidStr(u"abcdef", 2, 3), u"bcd"},
                    PartRow{"MidStartBelowOne", MidStr(u"abcdef", -5, 2), u"ab"},
                    PartRow{"MidStartPastEnd", MidStr(u"abc", 5, 2), u""},
                    PartRow{"MidHugeCount", MidStr(u"abc", 2, 2147483647), u"bc"},
                    PartRow{"LeftBytes", LeftBStr(u"\u00e9\u20acx", 2), u"\u00e9\u20ac"},
                    PartRow{"RightBytes", RightBStr(u"ab\u20ac", 1), u"\u20ac"},
                    // Outside the code page each character is one "?" byte; a surrogate pair too.
                    PartRow{"MidBytesOutsideCodePage", MidBStr(u"a\u4e2d\U0001F600b", 2, 3), u"??b"},
                    PartRow{"MidBytesNegativeCount", MidBStr(u"abc", 1, -1), u""}),
    RowName());

// Positions and offsets are 1-based. In "banana", an offset of 3 finds the "a" at 4. An offset of
// 0, or 7 (past the length of 6), answers 0, as does an empty search text.
TEST(PosEx, SearchesFromTheOffset) {
    EXPECT_EQ(PosEx(u"a", u"banana", 3), 4);
    EXPECT_EQ(PosEx(u"a", u"banana"), 2);
    EXPECT_EQ(PosEx(u"a", u"banana", 7), 0);
    EXPECT_EQ(PosEx(u"a", u"banana", 0), 0);
    EXPECT_EQ(PosEx(u"", u"banana"), 0);
    EXPECT_EQ(PosEx(u"na", u"banana", 4), 5);
}

// Carries the arguments of one SearchBuf call and the text it should answer.
struct SearchRow {
    const char* name;
    const char16_t* buffer;
    std::int32_t buf_len, sel_start, sel_length;
    const char16_t* search;
    std::uint8_t options;
    const char16_t* expected;
};
void PrintTo(const SearchRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.buffer, row.buf_len, row.sel_start, row.sel_length, row.search, row.options,
             row.expected);
}

class SearchBufTest : public testing::TestWithParam<SearchRow> {};

TEST_P(SearchBufTest, Finds) {
    const SearchRow& r = GetParam();
    EXPECT_EQ(SearchBuf(r.buffer, r.buf_len, r.sel_start, r.sel_length, r.search, r.options).ToUtf8(),
              UString(r.expected).ToUtf8());
}

// Option masks are combined with bitwise OR. A row with options 0 searches backward with case
// ignored.
constexpr std::uint8_t kDown = kSearchDown;
constexpr std::uint8_t kDownCase = kSearchDown | kSearchMatchCase;
constexpr std::uint8_t kDownWord = kSearchDown | kSearchWholeWord;

// A match must end within buf_len. With length 10, the "one" at 8 to 10 ends past it, and with
// length 5, "two" at 4 to 6 does too. Backward from 10 finds the "one" at 8, while backward from 7
// reaches the one at 0 and answers the whole buffer. The whole-word rows skip "ones" and "bone".
INSTANTIATE_TEST_SUITE_P(
    Rows, SearchBufTest,
    testing::Values(
        SearchRow{"MatchAtStart", u"one two one", 11, 0, 0, u"one", kDown, u"one two one"},
        SearchRow{"AfterSelection", u"one two one", 11, 0, 3, u"one", kDown, u"one"},
        SearchRow{"MatchCaseFindsNothing", u"one two one", 11, 0, 0, u"ONE", kDownCase, u""},
        SearchRow{"IgnoresCaseByDefault", u"one two ONE", 11, 1, 0, u"one", kDown, u"ONE"},
        SearchRow{"IgnoresCaseInCodePage", u"x \u00e9t\u00e9", 5, 0, 0, u"\u00c9T\u00c9", kDown, u"\u00e9t\u00e9"},
        SearchRow{"MatchMustEndInsideBufLen", u"one two one", 10, 1, 0, u"one", kDown, u""},
        SearchRow{"ResultRunsPastBufLen", u"one two one", 5, 0, 0, u"two", kDown, u""},
        SearchRow{"Backward", u"one two one", 11, 10, 0, u"one", 0, u"one"},
        SearchRow{"BackwardFromMiddle", u"one two one", 11, 7, 0, u"one", 0, u"one two one"},
        SearchRow{"WholeWord", u"ones one", 8, 0, 0, u"one", kDownWord, u"one"},
        SearchRow{"WholeWordAtEnd", u"bone one", 8, 0, 0, u"one", kDownWord, u"one"},
        SearchRow{"EmptySearch", u"abc", 3, 0, 0, u"", kDown, u""},
        SearchRow{"ZeroBufLen", u"abc", 0, 0, 0, u"a", kDown, u""},
        // Selections and lengths outside the buffer are clamped, never read beyond it.
        SearchRow{"BufLenBeyondText", u"abc", 1000, 0, 0, u"c", kDown, u"c"},
        SearchRow{"NegativeSelStart", u"abc", 3, -50, 0, u"a", kDown, u"abc"},
        SearchRow{"SelectionPastEnd", u"abc", 3, 2, 1000, u"c", kDown, u""},
        SearchRow{"HugeSelStartBackward", u"abc", 3, 2147483647, 0, u"a", 0, u"abc"},
        SearchRow{"NegativeSelLength", u"abcabc", 6, 1, -9, u"abc", kDown, u"abc"}),
    RowName());

// 194 of the 256 byte values are delimiters, leaving 62 = 26 + 26 + 10 ASCII letters and digits.
// 0xE9 counts as a delimiter, so letters outside ASCII do too.
TEST(WordDelimiters, EveryByteButLettersAndDigits) {
    EXPECT_EQ(WordDelimitersLow32(), -1);
    EXPECT_EQ(WordDelimiters().count(), 194u);
    EXPECT_FALSE(WordDelimiters().test('q'));
    EXPECT_TRUE(WordDelimiters().test(0xE9));
}

// When unpacked is null, the packed forms are expected to give back the code itself.
struct SoundexRow {
    const char* name;
    const char16_t* text;
    std::int32_t length;
    const char16_t* code;
    const char16_t* unpacked = nullptr;  // what the packed forms give back, when not the code
};
void PrintTo(const SoundexRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.text, row.length, row.code, row.unpacked);
}

class SoundexTest : public testing::TestWithParam<SoundexRow> {};

TEST_P(SoundexTest, CodesAndPackingRoundTrip) {
    const SoundexRow& r = GetParam();
    UString code = Soundex(r.text, r.length);
    EXPECT_EQ(code, UString(r.code));
    // Packs with the same length and checks that unpacking answers the code, or the row's unpacked
    // text where it differs.
    EXPECT_EQ(DecodeSoundexInt(SoundexInt(r.text, r.length)), r.unpacked ? UString(r.unpacked) : code);
}

// In "Pfister", the f shares the P's group, so it adds no digit: P236. "Washington" with length 40
// is cut to 8 characters like the length-8 row. A first character that is not a letter unpacks as
// "?". Empty text gives empty text.
INSTANTIATE_TEST_SUITE_P(Rows, SoundexTest,
                         testing::Values(SoundexRow{"Robert", u"Robert", 4, u"R163"},
                                         SoundexRow{"Short", u"Robert", 2, u"R1"},
                                         SoundexRow{"Padded", u"Lee", 4, u"L000"},
                                         SoundexRow{"FirstLetterGroupNotRepeated", u"Pfister", 4, u"P236"},
                                         SoundexRow{"LowerCaseFirst", u"tymczak", 4, u"T522"},
                                         SoundexRow{"Longest", u"Washington", 8, u"W2523500"},
                                         SoundexRow{"LengthClamped", u"Washington", 40, u"W2523500"},
                                         SoundexRow{"NonLetterFirst", u"1abc", 4, u"1120", u"?120"},
                                         SoundexRow{"Empty", u"", 4, u""}),
                         RowName());

TEST(Soundex, WordsSimilarityAndComparison) {
    EXPECT_EQ(DecodeSoundexWord(SoundexWord(u"Robert")), UString(u"R163"));
    // Adding 0x10000 changes only bits above the low 16, and the decoded code stays the same.
    EXPECT_EQ(DecodeSoundexWord(SoundexWord(u"Zyzzyva") + 0x10000), Soundex(u"Zyzzyva"));  // low 16 bits
    EXPECT_EQ(DecodeSoundexInt(0), UString(u""));
    EXPECT_TRUE(SoundexSimilar(u"Robert", u"Rupert"));
    EXPECT_TRUE(SoundexProc(u"Robert", u"Rupert"));
    EXPECT_TRUE(ResemblesText(u"Robert", u"Rupert"));
    EXPECT_FALSE(SoundexSimilar(u"Robert", u"Rubin"));
    EXPECT_EQ(SoundexCompare(u"Robert", u"Rupert"), 0);
    EXPECT_LT(SoundexCompare(u"Ashe", u"Robert"), 0);
}

}  // namespace
}  // namespace dral::strutils
