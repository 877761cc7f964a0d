// String utilities: case-insensitive forms search a length-preserving case folding of both texts,
// so positions found there are positions in the original text.
#include "engine/libraries/string_utilities.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "platform/case_mapping.h"
#include "platform/code_page_1252.h"

namespace dral::strutils {

namespace {

// Folding keeps the length, so an index found in the folded copy is the same index in the original
// text.
std::u16string Folded(const UString& s) { return FoldCaseKeepingLength(s.View()); }

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    // substr clips to the text, so a prefix longer than the text compares against a shorter piece
    // and fails. The empty prefix always matches.
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::u16string_view text, std::u16string_view suffix) {
    // The size check must come first, because substr with a start past the end throws
    // std::out_of_range.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Replaces every occurrence, left to right, found in `search_in` (a same-length image of `text`).
UString ReplaceAll(const UString& text, std::u16string_view search_in, std::u16string_view from,
                   const UString& to_text) {
    // An empty pattern would be found at the same position again and again without advancing, so
    // the text is returned unchanged.
    if (from.empty()) return text;
    // The result's length comes first: one past the text length limit is refused before it takes
    // the memory (ten billion units would exhaust memory long before the text refused them).
    std::size_t matches = 0;
    // Counting resumes after each match, so matches never overlap: "aa" occurs once in "aaa".
    for (std::size_t at = search_in.find(from); at != std::u16string_view::npos; at = search_in.find(from, at + from.size()))
        ++matches;
    if (matches == 0) return text;
    // For example, a 10-unit text with 2 matches of 3 units, each replaced by 5 units, gives 10 -
    // 6 + 10 = 14.
    const std::size_t length = search_in.size() - matches * from.size() + matches * to_text.View().size();
    if (length > static_cast<std::size_t>(UString::kMaxLength)) UString::TooLong();
    std::u16string out;
    out.reserve(length);
    std::size_t done = 0;
    // Resuming at `done` finds exactly the matches counted above, so the reserved length is what
    // gets filled.
    for (std::size_t at = search_in.find(from); at != std::u16string_view::npos; at = search_in.find(from, done)) {
        // Unmatched pieces and the tail come from `text`, not `search_in`, so they keep their
        // original case.
        out.append(text.View().substr(done, at - done));
        out.append(to_text.View());
        done = at + from.size();
    }
    out.append(text.View().substr(done));
    return UString(out);
}

// Each character maps to one byte in the code page, so index and count follow Copy's rule: "héllo"
// with index 2 and count 2 gives "él".
UString ByteCopy(const UString& text, std::int64_t index, std::int64_t count) {
    std::string bytes = ToWindows1252(text.View());
    std::int64_t length = static_cast<std::int64_t>(bytes.size());
    if (index < 1) index = 1;
    if (count <= 0 || index > length) return UString();
    count = std::min(count, length - index + 1);
    return FromWindows1252(std::string_view(bytes).substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}

}  // namespace

// The empty sub-text is found at 0, so every text contains it.
bool ContainsText(const UString& text, const UString& sub_text) {
    return Folded(text).find(Folded(sub_text)) != std::u16string::npos;
}
bool StartsText(const UString& sub_text, const UString& text) { return StartsWith(Folded(text), Folded(sub_text)); }
bool EndsText(const UString& sub_text, const UString& text) { return EndsWith(Folded(text), Folded(sub_text)); }
UString ReplaceText(const UString& text, const UString& from_text, const UString& to_text) {
    // Matches are found in the folded copies but the copied pieces come from the original: "Hello
    // HELLO" with "hello" and "x" gives "x x".
    return ReplaceAll(text, Folded(text), Folded(from_text), to_text);
}

bool ContainsStr(const UString& text, const UString& sub_text) {
    return text.View().find(sub_text.View()) != std::u16string_view::npos;
}
bool StartsStr(const UString& sub_text, const UString& text) { return StartsWith(text.View(), sub_text.View()); }
bool EndsStr(const UString& sub_text, const UString& text) { return EndsWith(text.View(), sub_text.View()); }
UString ReplaceStr(const UString& text, const UString& from_text, const UString& to_text) {
    // Exact replacement uses the text itself as its search image.
    return ReplaceAll(text, text.View(), from_text.View(), to_text);
}

UString DupeString(const UString& text, std::int32_t count) {
    if (count <= 0 || text.IsEmpty()) return UString();
    // The product is taken in 64 bits, so a long text times a large count cannot wrap before the
    // check.
    auto total = static_cast<std::int64_t>(text.Length()) * count;
    // Refused before the memory is taken: the result could never become a text.
    if (total > UString::kMaxLength) RaiseRuntimeError(std::string_view(error_text::OutOfMemory));
    try {
        std::u16string out;
        out.reserve(static_cast<std::size_t>(total));
        for (std::int32_t i = 0; i < count; ++i) out.append(text.View());
        return UString(out);
    } catch (const std::bad_alloc&) {
        RaiseRuntimeError(std::string_view(error_text::OutOfMemory));
    }
}

UString ReverseString(const UString& text) {
    std::u16string out(text.View());
    std::reverse(out.begin(), out.end());
    return UString(out);
}

UString StuffString(const UString& text, std::uint32_t start, std::uint32_t length, const UString& sub_text) {
    // "abcdef" with start 3, length 2 and "XY" gives "ab" + "XY" + "ef" = "abXYef". Widening to 64
    // bits keeps start 0 from wrapping: the first Copy gets count -1 and is empty.
    UString result = Copy(text, 1, static_cast<std::int64_t>(start) - 1);
    result.Append(sub_text);
    result.Append(Copy(text, static_cast<std::int64_t>(start) + length, std::numeric_limits<std::int32_t>::max()));
    return result;
}

UString IfThen(bool condition, const UString& if_true, const UString& if_false) {
    return condition ? if_true : if_false;
}

UString Copy(const UString& text, std::int64_t index, std::int64_t count) {
    std::int64_t length = text.Length();
    // "hello" with index 0 and count 3 reads as index 1: "hel". Index 4 with count 10 is cut to 2:
    // "lo".
    if (index < 1) index = 1;
    if (count <= 0 || index > length) return UString();
    count = std::min(count, length - index + 1);
    return text.Substring(static_cast<UString::size_type>(index - 1), static_cast<UString::size_type>(count));
}

UString LeftStr(const UString& text, std::int32_t count) { return Copy(text, 1, count); }
UString RightStr(const UString& text, std::int32_t count) {
    // "hello" with count 2 starts at 4: "lo". Count 10 starts at -4, which is read as 1, giving
    // the whole text. A count of 0 or less gives empty.
    return Copy(text, static_cast<std::int64_t>(text.Length()) + 1 - count, count);
}
UString MidStr(const UString& text, std::int32_t start, std::int32_t count) { return Copy(text, start, count); }

UString LeftBStr(const UString& text, std::int32_t byte_count) { return ByteCopy(text, 1, byte_count); }
UString RightBStr(const UString& text, std::int32_t byte_count) {
    // Every character is one byte in the code page, so the byte length is the text's length.
    return ByteCopy(text, static_cast<std::int64_t>(ToWindows1252(text.View()).size()) + 1 - byte_count, byte_count);
}
UString MidBStr(const UString& text, std::int32_t byte_start, std::int32_t byte_count) {
    return ByteCopy(text, byte_start, byte_count);
}

std::int32_t PosEx(const UString& sub, const UString& text, std::int32_t offset) {
    // "lo" in "hello" from offset 1 is found at index 3 and returned as 4.
    if (sub.IsEmpty() || offset < 1 || offset > text.Length()) return 0;
    std::size_t at = text.View().find(sub.View(), static_cast<std::size_t>(offset - 1));
    return at == std::u16string_view::npos ? 0 : static_cast<std::int32_t>(at) + 1;
}

const std::bitset<256>& WordDelimiters() {
    // The function-local static is built once, on first use, with the language's thread-safe
    // initialisation. Bytes 128..255 stay delimiters.
    static const std::bitset<256> set = [] {
        std::bitset<256> s;
        s.set();
        for (int c = '0'; c <= '9'; ++c) s.reset(static_cast<std::size_t>(c));
        for (int c = 'A'; c <= 'Z'; ++c) s.reset(static_cast<std::size_t>(c));
        for (int c = 'a'; c <= 'z'; ++c) s.reset(static_cast<std::size_t>(c));
        return s;
    }();
    return set;
}

std::int32_t WordDelimitersLow32() {
    std::uint32_t bits = 0;
    // Bytes 0..31 are all delimiters, so every bit is set and the result is -1.
    for (std::size_t i = 0; i < 32; ++i) {
        if (WordDelimiters().test(i)) bits |= 1u << i;
    }
    return static_cast<std::int32_t>(bits);
}

std::int32_t SearchBufOffset(std::string_view buffer, std::int32_t buf_len, std::int32_t sel_start,
                             std::int32_t sel_length, std::string_view search, std::uint8_t options) {
    // Clamping to buffer.size() means a buf_len larger than the data never reads past it.
    std::int64_t len = std::clamp<std::int64_t>(buf_len, 0, static_cast<std::int64_t>(buffer.size()));
    auto needle = static_cast<std::int64_t>(search.size());
    if (len <= 0 || needle == 0 || needle > len) return -1;
    std::int64_t start = std::clamp<std::int64_t>(sel_start, 0, len);
    // The selection cannot run past `len`: a start of 8 in a length of 10 allows at most 2.
    std::int64_t selection = std::clamp<std::int64_t>(sel_length, 0, len - start);
    bool match_case = (options & kSearchMatchCase) != 0;
    bool whole_word = (options & kSearchWholeWord) != 0;
    const std::bitset<256>& delimiters = WordDelimiters();
    auto byte_at = [&](std::int64_t i) { return static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)]); };
    auto matches = [&](std::int64_t at) {
        for (std::int64_t k = 0; k < needle; ++k) {
            unsigned char a = byte_at(at + k);
            auto b = static_cast<unsigned char>(search[static_cast<std::size_t>(k)]);
            // Without soMatchCase, both bytes are compared after UpperCase1252.
            if (match_case ? a != b : UpperCase1252(a) != UpperCase1252(b)) return false;
        }
        if (!whole_word) return true;
        // A whole word needs the buffer's start or a delimiter before it. After it, it needs the
        // end of the searched part or a delimiter, so no byte at or beyond `len` is tested.
        if (at > 0 && !delimiters.test(byte_at(at - 1))) return false;
        return at + needle >= len || delimiters.test(byte_at(at + needle));
    };
    std::int64_t last = len - needle;  // the last start whose match ends inside the buffer
    if (options & kSearchDown) {
        // A downward search begins just after the selection, so a match inside the selection is
        // skipped: start 2 with selection 3 tries offset 5 first.
        for (std::int64_t at = start + selection; at <= last; ++at) {
            if (matches(at)) return static_cast<std::int32_t>(at);
        }
    } else {
        // An upward search's first candidate ends at byte `start`: start 10 with a 3-byte search
        // tries 8 first, covering 8..10. min with `last` keeps it inside, and a start below needle
        // - 1 tries nothing.
        for (std::int64_t at = std::min(start - needle + 1, last); at >= 0; --at) {
            if (matches(at)) return static_cast<std::int32_t>(at);
        }
    }
    return -1;
}

UString SearchBuf(const UString& buffer, std::int32_t buf_len, std::int32_t sel_start, std::int32_t sel_length,
                  const UString& search, std::uint8_t options) {
    // Both texts become code-page bytes, so the offsets are byte offsets.
    std::string bytes = ToWindows1252(buffer.View());
    std::int32_t at = SearchBufOffset(bytes, buf_len, sel_start, sel_length, ToWindows1252(search.View()), options);
    if (at < 0) return UString();
    // The substring runs to the end of the whole converted buffer, not just to `buf_len`.
    return FromWindows1252(std::string_view(bytes).substr(static_cast<std::size_t>(at)));
}

}  // namespace dral::strutils
