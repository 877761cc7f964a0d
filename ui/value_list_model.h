// What the value-list window shows: its caption, the values of every program value list of the
// project whose name matches, and the script text its copy command writes. Plain C++, so it is
// tested without a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dral {

class TProject;

// "Value List: <valueListName>".
std::string ValueListCaption(std::string_view valueListName);

// The values of every value list whose name equals `valueListName` after both are lower-cased in
// the user's locale, list after list in the project's order; empty when no list matches.
std::vector<std::string> ValueListValues(const TProject& project, std::string_view valueListName);

// The value as a script string literal.
std::string ValueListCopyText(std::string_view value);

}  // namespace dral
