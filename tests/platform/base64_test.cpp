// Both base64 flavours: known texts each way, the 76-character lines of the standard flavour,
// and what each decoder does with characters outside its alphabet.
#include "platform/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

struct Base64Row {
    const char* name;
    std::string plain;
    std::string standard;
    std::string digitsFirst;
};

void PrintTo(const Base64Row& row, std::ostream* os) { PrintRow(os, row.name, row.plain, row.standard, row.digitsFirst); }

class Base64Test : public ::testing::TestWithParam<Base64Row> {};

TEST_P(Base64Test, EncodesAndDecodesBothFlavours) {
    const Base64Row& row = GetParam();
    const std::vector<std::uint8_t> bytes(row.plain.begin(), row.plain.end());
    EXPECT_EQ(EncodeBase64(row.plain), row.standard);
    EXPECT_EQ(DecodeBase64(row.standard), row.plain);
    EXPECT_EQ(EncodeBase64DigitsFirst(bytes), row.digitsFirst);
    EXPECT_EQ(DecodeBase64DigitsFirst(row.digitsFirst), bytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, Base64Test,
                         ::testing::Values(Base64Row{"Empty", "", "", ""},
                                           Base64Row{"OneByte", "a", "YQ==", "OG=="},
                                           Base64Row{"TwoBytes", "ab", "YWI=", "OM8="},
                                           Base64Row{"ThreeBytes", "abc", "YWJj", "OM9Z"},
                                           Base64Row{"EmptyJsonArray", "[]", "W10=", "Mrq="},
                                           Base64Row{"HighBytes", std::string("\xff\xfe\x00", 3), "//4A", "//u0"}),
                         RowName());

TEST(Base64LinesTest, StandardBreaksAfterEvery76Characters) {
    // 100 bytes give 136 characters: one full line of 76, then 60.
    const std::string encoded = EncodeBase64(std::string(100, 'x'));
    ASSERT_EQ(encoded.size(), 138u);
    EXPECT_EQ(encoded.find("\r\n"), 76u);
    EXPECT_EQ(encoded.find("\r\n", 77), std::string::npos);
    // Exactly 57 bytes fill one line: no break at the end.
    EXPECT_EQ(EncodeBase64(std::string(57, 'x')).find('\r'), std::string::npos);
    EXPECT_EQ(DecodeBase64(encoded), std::string(100, 'x'));
}

TEST(Base64LinesTest, StandardDecoderSkipsForeignCharacters) {
    EXPECT_EQ(DecodeBase64(" Y W\r\nJ*j "), "abc");
    EXPECT_EQ(DecodeBase64("YQ"), "a");
    EXPECT_EQ(DecodeBase64("Y"), "");
}

// Whole groups are decoded four characters at a time and the rest one by one: a foreign
// character (or two) at any place, and any length of the last group, give the same bytes.
TEST(Base64LinesTest, StandardDecoderSkipsForeignCharactersAtEveryPlace) {
    std::string bytes;
    for (int i = 0; i < 40; ++i) bytes += static_cast<char>(i * 37 + 11);
    for (size_t length = 0; length <= bytes.size(); length += 13) {
        const std::string plain = bytes.substr(0, length);
        const std::string encoded = EncodeBase64(plain);
        for (size_t at = 0; at <= encoded.size(); ++at) {
            for (const char* foreign : {"\r\n", "=", "*\xFF"}) {
                std::string text = encoded;
                text.insert(at, foreign);
                EXPECT_EQ(DecodeBase64(text), plain) << length << " at " << at;
            }
        }
    }
    for (size_t cut = 0; cut < 8; ++cut) EXPECT_EQ(DecodeBase64(std::string("YWJjZGVm").substr(0, cut)), std::string("abcdef").substr(0, cut * 3 / 4));
}

TEST(Base64LinesTest, DigitsFirstDecoderStopsAtForeignCharacter) {
    // Eight characters promise six bytes; decoding stops at "*", the rest stays zero.
    EXPECT_EQ(DecodeBase64DigitsFirst("OM9Z*M9Z"), (std::vector<std::uint8_t>{'a', 'b', 'c', 0, 0, 0}));
    EXPECT_EQ(DecodeBase64DigitsFirst("==="), std::vector<std::uint8_t>{});
    EXPECT_EQ(DecodeBase64DigitsFirst("ab"), std::vector<std::uint8_t>{});
}

}  // namespace
}  // namespace dral
