// The photo reply read with its strings left in the body: the bytes of the main forms, and the
// same outcome as the general path (the whole body parsed, read into the photo model, its data
// decoded) for every row and for thousands of damaged variants of them.
#include "sync/photo_reply.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "model/json_document.h"
#include "platform/base64.h"
#include "sync/exchange_models.h"
#include "sync/service_reply.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// What a reader made of a body: not an object, raised, or these bytes.
struct Outcome {
    enum Kind { NotObject, Raised, Bytes } kind;
    std::string bytes;
    bool operator==(const Outcome&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Outcome& outcome) {
        const char* kinds[] = {"not an object", "raised", "bytes "};
        os << kinds[outcome.kind];
        if (outcome.kind == Bytes) PrintQuoted(os, outcome.bytes);
        return os;
    }
};

Outcome General(std::string_view body) {
    const ServiceReply reply = ClassifyReply(200, body, JsonKind::Object);
    if (reply.outcome != ServiceReply::Outcome::Json) return {Outcome::NotObject, {}};
    TQDEModel_Photo photo;
    try {
        ReadJSON(reply.value, photo);
    } catch (const EJsonDocumentError&) {
        return {Outcome::Raised, {}};
    }
    return {Outcome::Bytes, DecodeBase64(photo.data)};
}

// ReadPhotoReply, checking that a body it refuses leaves `bytes` as it was.
Outcome Fast(std::string_view body) {
    const std::string before = "left alone";
    std::string bytes = before;
    try {
        if (ReadPhotoReply(body, bytes)) return {Outcome::Bytes, bytes};
    } catch (const EJsonDocumentError&) {
        EXPECT_EQ(bytes, before);
        return {Outcome::Raised, {}};
    }
    EXPECT_EQ(bytes, before);
    return {Outcome::NotObject, {}};
}

struct ReplyRow {
    const char* name;
    std::string body;
    Outcome expected;

    friend void PrintTo(const ReplyRow& row, std::ostream* os) { PrintRow(os, row.name, row.body); }
};

Outcome Bytes(std::string bytes) { return {Outcome::Bytes, std::move(bytes)}; }
const Outcome kNotObject{Outcome::NotObject, {}};
const Outcome kRaised{Outcome::Raised, {}};

// "Photo bytes \xFF" in Base64 is "UGhvdG8gYnl0ZXMg/w==": its "/" tests the escaped slash.
const std::string kPhoto = "Photo bytes \xFF";

const std::vector<ReplyRow>& Rows() {
    static const std::vector<ReplyRow> rows = {
        {"Plain", R"({"name":"portal://a.jpg","data":"UGhvdG8gYnl0ZXMg/w=="})", Bytes(kPhoto)},
        {"EscapedLineBreaksAndSlash", R"({"name":"portal:\/\/a.jpg","data":"UGhvdG8g\r\nYnl0ZXMg\/w=="})", Bytes(kPhoto)},
        {"AsciiEscapes", R"({"data":"UGhvdG8gYnl0ZXMg\u002Fw\u003d\u003D"})", Bytes(kPhoto)},
        {"OtherSimpleEscapes", R"({"data":"UGhv\"dG8g\\Ynl0\bZXMg\f/w\t=="})", Bytes(kPhoto)},
        {"EscapedNul", R"({"data":"UGhvdG8gYnl0ZXMg/w\u0000=="})", Bytes(kPhoto)},
        {"NonAsciiEscapeLeftToTheParser", R"({"data":"UGhvdG8gYnl0ZXMg/w\u00e9=="})", Bytes(kPhoto)},
        {"Utf8LeftToTheParser", "{\"data\":\"UGhvdG8gYnl0ZXMg/w\xC3\xA9==\"}", Bytes(kPhoto)},
        {"BadUtf8", "{\"data\":\"UGhvdG8gYnl0ZXMg/w\xC3==\"}", kNotObject},
        {"ControlCharacter", "{\"data\":\"UGhvdG8g\nYnl0ZXMg/w==\"}", kNotObject},
        {"UnknownEscape", R"({"data":"UGhvdG8g\xYnl0ZXMg/w=="})", kNotObject},
        {"ShortUnicodeEscape", R"({"data":"UGhvdG8g\u00"})", kNotObject},
        {"Unterminated", R"({"data":"UGhvdG8gYnl0ZXMg/w==)", kNotObject},
        {"Blanks", " \r\n{ \"name\" : \"x\" ,\t\"data\"\n:\n\"UGhvdG8gYnl0ZXMg/w==\" } \n", Bytes(kPhoto)},
        {"LastDataWins", R"({"data":"QUJD","data":"UGhvdG8gYnl0ZXMg/w=="})", Bytes(kPhoto)},
        {"NestedDataIgnored", R"({"x":{"data":"QUJD"},"y":["QUJD"],"data":"UGhvdG8gYnl0ZXMg/w=="})", Bytes(kPhoto)},
        {"LongMemberNames", R"({"QUJDQUJDQUJD":"QUJD","data":"UGhvdG8gYnl0ZXMg/w=="})", Bytes(kPhoto)},
        {"NoData", R"({"name":"x"})", Bytes("")},
        {"NullData", R"({"name":null,"data":null})", Bytes("")},
        {"EmptyData", R"({"data":""})", Bytes("")},
        {"NumberData", R"({"data":12})", kRaised},
        {"ObjectData", R"({"data":{"a":"QUJD"}})", kRaised},
        {"NumberName", R"({"name":1,"data":"QUJD"})", kRaised},
        {"Array", R"(["UGhvdG8gYnl0ZXMg/w=="])", kNotObject},
        {"BareString", R"("UGhvdG8gYnl0ZXMg/w==")", kNotObject},
        {"Empty", "", kNotObject},
        {"TrailingText", R"({"data":"QUJD"} x)", kNotObject},
        {"MissingComma", R"({"a":"b" "data":"QUJD"})", kNotObject},
        {"ValueAsMemberName", R"({"a":"b":"data"})", kNotObject},
        {"StringForMemberName", R"({"a":1,"QUJD"})", kNotObject},
        {"QuoteAfterNumber", R"({"a":1"data":"QUJD"})", kNotObject},
        {"LastByteCut", R"({"data":"QUJD")", kNotObject},
    };
    return rows;
}

class PhotoReplyTest : public ::testing::TestWithParam<ReplyRow> {};

TEST_P(PhotoReplyTest, ReadsAsTheGeneralPathDoes) {
    const ReplyRow& row = GetParam();
    EXPECT_EQ(Fast(row.body), row.expected);
    EXPECT_EQ(General(row.body), row.expected);
}

INSTANTIATE_TEST_SUITE_P(PhotoReply, PhotoReplyTest, ::testing::ValuesIn(Rows()), RowName());

// A photo as the service sends it: hundreds of kilobytes of Base64 with an escaped line break
// every 76 characters.
TEST(PhotoReply, ALargePhotoWithLineBreaksReadsWhole) {
    std::string photo(300 * 1024 + 1, '\0');
    for (size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string body = nlohmann::json{{"name", "portal://big.jpg"}, {"data", EncodeBase64(photo)}}.dump();
    ASSERT_NE(body.find("\\r\\n"), std::string::npos);
    EXPECT_EQ(Fast(body), Bytes(photo));
}

// Every row damaged in many ways (a byte replaced by one that matters to JSON, removed, or
// repeated): both paths agree on every variant.
TEST(PhotoReply, DamagedRepliesReadAsTheGeneralPathDoes) {
    const std::string replacements[] = {"\"", "\\", ":", ",", "{", "}", "[", "]", "u", "0", "e", "/",
                                         " ", "\n", "\x01", "\xC3", "\xFF", "A", "n", "x"};
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    int variants = 0;
    for (const ReplyRow& row : Rows()) {
        const std::string& body = row.body;
        for (size_t at = 0; at < body.size(); ++at) {
            for (int k = 0; k < 6; ++k) {
                std::string damaged = body;
                const uint32_t pick = next();
                if (k == 0) {
                    damaged.erase(at, 1);
                } else if (k == 1) {
                    damaged.insert(at, 1, body[at]);
                } else {
                    damaged.replace(at, 1, replacements[pick % std::size(replacements)]);
                }
                ASSERT_EQ(Fast(damaged), General(damaged)) << row.name << ": " << ::testing::PrintToString(damaged);
                ++variants;
            }
        }
    }
    EXPECT_GT(variants, 5000);
}

}  // namespace
}  // namespace dral
