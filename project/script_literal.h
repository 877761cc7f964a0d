// Texts inserted into generated script source as Pascal string literals. Every generator that
// writes a stored name or value into script text quotes it here, so the text compiles whatever
// the value holds.
#pragma once

#include <string>
#include <string_view>

namespace dral {

// `text` as a string literal of the Pascal dialect: in single quotes with each single quote
// doubled ("it's" gives 'it''s'); a character below 32 (a line break, a tab) is written as a
// "#nn" code between quoted parts ("a\r\nb" gives 'a'#13#10'b'), since a quoted part cannot span
// lines. The empty text gives ''. Other bytes (UTF-8 included) are copied unchanged.
std::string ScriptStringLiteral(std::string_view text);

}  // namespace dral
