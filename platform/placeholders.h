// Message patterns with "%s" / "%d" placeholders (the engine's error texts, generated script
// text): each placeholder in turn takes the next argument as it is, "%%" gives "%", and a
// placeholder left without an argument stays in the text. The printf-like Format with widths
// and conversions is format_text.h's.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace dral {

std::string FillPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> args);
// The same with UTF-16 arguments; the UTF-8 pattern is converted.
std::u16string FillPlaceholders(std::string_view pattern, std::initializer_list<std::u16string_view> args);

}  // namespace dral
