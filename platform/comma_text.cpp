// The comma-text reader of string lists.
#include "platform/comma_text.h"

namespace dral {

namespace {

constexpr char kQuote = '"';
constexpr char kDelimiter = ',';

// Blanks and control characters (NUL included: texts at rest may carry one).
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The quoted entry starting at text[at] (the opening quote); `at` moves past the closing quote.
std::string ReadQuoted(std::string_view text, std::size_t& at) {
    std::string entry;
    ++at;
    while (at < text.size()) {
        const char c = text[at++];
        if (c != kQuote) {
            entry += c;
        } else if (at < text.size() && text[at] == kQuote) {
            entry += kQuote;
            ++at;
        } else {
            break;
        }
    }
    return entry;
}

}  // namespace

std::vector<std::string> SplitCommaText(std::string_view text) {
    std::vector<std::string> entries;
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
            if (at + 1 == text.size()) entries.emplace_back();
            do {
                ++at;
            } while (at < text.size() && IsBlank(text[at]));
        }
    }
    return entries;
}

}  // namespace dral
