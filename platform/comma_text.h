// Comma-separated texts by the string list's comma-text rules: an entry that holds a comma or a
// blank is written in double quotes, so an unquoted blank separates entries as a comma does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dral {

// Entries in order. Blanks and control characters around entries are skipped; an unquoted entry
// ends at a comma, a blank or a control character; a quoted entry ends at its closing quote
// (doubled quotes inside stand for one quote, a missing closing quote takes the rest of the
// text); two commas with nothing between give an empty entry, and so does a comma at the very
// end. An empty text gives no entries. "a b,\"c d\",,e," gives a, b, c d, "", e, "".
std::vector<std::string> SplitCommaText(std::string_view text);
// The same over UTF-16 text.
std::vector<std::u16string> SplitCommaText(std::u16string_view text);

// Entries joined by ",": an empty entry, or one holding a blank, a control character, a quote or
// a comma, in double quotes with its quotes doubled, so SplitCommaText reads the entries back.
std::u16string JoinCommaText(const std::vector<std::u16string>& entries);

}  // namespace dral
