// The photo reply read with its string values left in the body.
//
// Why the parser's verdict stands: a string value is taken out only when its text is plain (see
// StringText) and it ends at a quote; the parser then meets the same text with that string's
// content removed. Up to the first fault the parser would report in the whole body, both texts
// have the same tokens (a plain content holds no fault, and the scan below finds string ends as
// the parser's lexer does: a backslash always takes the next character with it), so the
// shortened text is a JSON object exactly when the body is one, with the same members in the
// same order.
#include "sync/photo_reply.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/json_document.h"
#include "platform/base64.h"
#include "platform/hex_digit.h"

namespace dral {
namespace {

// The bytes a plain string content may hold as they are: printable ASCII and DEL; not the quote
// and the backslash, which end a string or start an escape.
constexpr std::array<bool, 256> MakePlainTable() {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x80; ++c) table[c] = c != '"' && c != '\\';
    return table;
}
constexpr std::array<bool, 256> kPlainByte = MakePlainTable();

// The character of the escape "\uXXXX" at `at` when it names a code point below 0x80 (some
// serialisers write "+" and "/" this way); -1 otherwise.
int AsciiEscape(std::string_view text, size_t at) {
    if (at + 6 > text.size()) return -1;
    int value = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value < 0x80 ? value : -1;
}

// The character a one-letter escape stands for; -1 when the letter is none.
int SimpleEscape(char letter) {
    switch (letter) {
        case '"': return '"';
        case '\\': return '\\';
        case '/': return '/';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        default: return -1;
    }
}

// The first byte from `at` on that is not plain. Eight bytes are tested at once: a photo's
// string is hundreds of kilobytes long.
size_t SkipPlain(std::string_view text, size_t at) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    // High bit of every byte that is zero in `x`, and no false ones below the first such byte.
    const auto zeroBytes = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
    while (at + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        const std::uint64_t unplain = (word & kHigh) | ((word - kOnes * 0x20) & ~word & kHigh) |
                                      zeroBytes(word ^ (kOnes * '"')) | zeroBytes(word ^ (kOnes * '\\'));
        if (unplain != 0) break;
        at += 8;
    }
    while (at < text.size() && kPlainByte[static_cast<unsigned char>(text[at])]) ++at;
    return at;
}

// One string of the body: the text between its quotes.
struct StringText {
    size_t begin = 0;
    size_t end = 0;
    // Only plain bytes and escapes of ASCII characters; valid JSON whatever they are.
    bool plain = true;
    bool escaped = false;
};

// Scans the string whose content starts at `at`; false when the body ends inside it.
bool ScanString(std::string_view text, size_t at, StringText& string) {
    string = StringText{at, at, true, false};
    const size_t size = text.size();
    while (at < size) {
        at = SkipPlain(text, at);
        if (at == size) break;
        const char c = text[at];
        if (c == '"') {
            string.end = at;
            return true;
        }
        if (c != '\\') {
            // A control character or a byte above 0x7F: the parser checks and reads it.
            string.plain = false;
            ++at;
            continue;
        }
        if (at + 1 == size) break;
        string.escaped = true;
        if (text[at + 1] == 'u' && AsciiEscape(text, at) >= 0) {
            at += 6;
        } else {
            if (SimpleEscape(text[at + 1]) < 0) string.plain = false;
            at += 2;
        }
    }
    return false;
}

// The content of a plain string with its escapes replaced. Base64 from the service carries an
// escaped line break every 76 characters: the runs between escapes are copied whole.
std::string Unescaped(std::string_view content) {
    std::string out;
    out.reserve(content.size());
    for (size_t at = 0; at < content.size();) {
        const size_t escape = std::min(content.find('\\', at), content.size());
        out.append(content.substr(at, escape - at));
        at = escape;
        if (at == content.size()) break;
        if (content[at + 1] == 'u') {
            out += static_cast<char>(AsciiEscape(content, at));
            at += 6;
        } else {
            out += static_cast<char>(SimpleEscape(content[at + 1]));
            at += 2;
        }
    }
    return out;
}

bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The body with the content of every plain string value removed, and those strings, each with the
// number of strings (member names included) that came before it in the body.
struct Shortened {
    std::string text;
    struct Value {
        size_t ordinal;
        StringText string;
    };
    std::vector<Value> values;
};

Shortened Shorten(std::string_view body) {
    Shortened result;
    size_t copied = 0;
    size_t ordinal = 0;
    for (size_t at = 0; at < body.size(); ++at) {
        if (body[at] != '"') continue;
        StringText string;
        if (!ScanString(body, at + 1, string)) break;
        at = string.end;
        size_t next = at + 1;
        while (next < body.size() && IsJsonBlank(body[next])) ++next;
        const bool memberName = next < body.size() && body[next] == ':';
        if (string.plain && !memberName && string.end > string.begin) {
            result.text.append(body.substr(copied, string.begin - copied));
            copied = string.end;
            result.values.push_back({ordinal, string});
        }
        ++ordinal;
    }
    result.text.append(body.substr(copied));
    return result;
}

// A string member of the top object as read by the photo model: a string that was taken out of
// the body stands in the tree as a binary value whose subtype is its index in `values`.
const nlohmann::json* StringMember(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr || value->is_null()) return nullptr;
    if (!value->is_string() && !value->is_binary()) ThrowInvalidMember(key);
    return value;
}

}  // namespace

bool ReadPhotoReply(std::string_view body, std::string& bytes) {
    const Shortened shortened = Shorten(body);
    size_t ordinal = 0;
    size_t next = 0;
    using Event = nlohmann::json::parse_event_t;
    const nlohmann::json::parser_callback_t mark = [&](int, Event event, nlohmann::json& value) {
        if (event == Event::key) {
            ++ordinal;
        } else if (event == Event::value && value.is_string()) {
            if (next < shortened.values.size() && shortened.values[next].ordinal == ordinal)
                value = nlohmann::json::binary({}, next++);
            ++ordinal;
        }
        return true;
    };
    const nlohmann::json object = nlohmann::json::parse(shortened.text, mark, /*allow_exceptions=*/false);
    if (!object.is_object()) return false;
    StringMember(object, "name");
    const nlohmann::json* data = StringMember(object, "data");
    if (data == nullptr) {
        bytes.clear();
    } else if (data->is_string()) {
        bytes = DecodeBase64(data->get_ref<const std::string&>());
    } else {
        const StringText& string = shortened.values.at(data->get_binary().subtype()).string;
        const std::string_view content = body.substr(string.begin, string.end - string.begin);
        bytes = string.escaped ? DecodeBase64(Unescaped(content)) : DecodeBase64(content);
    }
    return true;
}

}  // namespace dral
