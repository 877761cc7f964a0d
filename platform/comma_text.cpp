// The comma-text reader and writer of string lists, over UTF-8 and UTF-16 text alike.
#include "platform/comma_text.h"

namespace dral {

namespace {

// Blanks and control characters (NUL included: texts at rest may carry one).
template <class Char>
bool IsBlank(Char c) {
    // The unsigned cast makes every code unit at or below space (0x20) count as blank, NUL and tab
    // included. Without it, a UTF-8 byte above 0x7F held in a signed char would be negative and
    // would wrongly count as blank.
    return static_cast<std::make_unsigned_t<Char>>(c) <= ' ';
}

// The quoted entry starting at text[at] (the opening quote); `at` moves past the closing quote.
template <class Char>
std::basic_string<Char> ReadQuoted(std::basic_string_view<Char> text, std::size_t& at) {
    std::basic_string<Char> entry;
    // Skips the opening quote.
    ++at;
    while (at < text.size()) {
        const Char c = text[at++];
        // A quote followed by a second quote adds one quote and consumes both, so "a""b" reads as
        // a"b. A lone quote ends the entry, and text that runs out first leaves the rest in the
        // entry.
        if (c != Char('"')) {
            entry += c;
        } else if (at < text.size() && text[at] == Char('"')) {
            entry += Char('"');
            ++at;
        } else {
            break;
        }
    }
    return entry;
}

// Leading blanks are skipped once. Each pass then reads one entry, skips blanks after it, and
// consumes at most one comma with the blanks that follow. So ",," gives an empty entry at each
// comma plus the final one: three empty entries.
template <class Char>
std::vector<std::basic_string<Char>> Split(std::basic_string_view<Char> text) {
    constexpr Char kQuote = '"';
    constexpr Char kDelimiter = ',';
    std::vector<std::basic_string<Char>> entries;
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    while (at < text.size()) {
        if (text[at] == kQuote) {
            entries.push_back(ReadQuoted(text, at));
        } else {
            const std::size_t start = at;
            while (at < text.size() && !IsBlank(text[at]) && text[at] != kDelimiter) ++at;
            entries.emplace_back(text.substr(start, at - start));
        }
        while (at < text.size() && IsBlank(text[at])) ++at;
        if (at < text.size() && text[at] == kDelimiter) {
            // Adds the final empty entry after a trailing comma, since the loop ends before
            // another pass could read one: "a," gives a and "".
            if (at + 1 == text.size()) entries.emplace_back();
            do {
                ++at;
            } while (at < text.size() && IsBlank(text[at]));
        }
    }
    return entries;
}

}  // namespace

std::vector<std::string> SplitCommaText(std::string_view text) { return Split(text); }
std::vector<std::u16string> SplitCommaText(std::u16string_view text) { return Split(text); }

std::u16string JoinCommaText(const std::vector<std::u16string>& entries) {
    std::u16string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::u16string& entry = entries[i];
        if (i > 0) text += u',';
        // Empty entries are quoted so that a list of one empty entry joins to "" in quotes and
        // reads back as one entry; joined bare, it would read back as no entries.
        bool quoted = entry.empty();
        // Any code unit at or below space forces quotes, because an unquoted blank would split the
        // entry in two.
        for (char16_t c : entry) quoted = quoted || c <= u' ' || c == u'"' || c == u',';
        if (!quoted) {
            text += entry;
            continue;
        }
        text += u'"';
        // Quotes are doubled, so a"b is written as "a""b".
        for (char16_t c : entry) text.append(c == u'"' ? u"\"\"" : std::u16string(1, c));
        text += u'"';
    }
    return text;
}

}  // namespace dral
