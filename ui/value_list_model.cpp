// The value-list window's values, gathered from the project's program value lists.
#include "ui/value_list_model.h"

#include "platform/case_mapping.h"
#include "project/project.h"
#include "project/script_literal.h"

namespace dral {

std::string ValueListCaption(std::string_view valueListName) {
    return "Value List: " + std::string(valueListName);
}

// The wanted name is lower-cased once, each list's name once per list; for "colors", lists named
// "Colors" and "COLORS" both match and their values are joined, duplicates kept.
std::vector<std::string> ValueListValues(const TProject& project, std::string_view valueListName) {
    const std::string wanted = AnsiLowerCase(valueListName);
    std::vector<std::string> values;
    for (const TProjectProgramValueList& list : project.valueLists) {
        if (AnsiLowerCase(list.name) != wanted) continue;
        values.insert(values.end(), list.values.begin(), list.values.end());
    }
    return values;
}

// The copy command writes the value as a script string literal, so it can be pasted straight into
// a script.
std::string ValueListCopyText(std::string_view value) { return ScriptStringLiteral(value); }

}  // namespace dral
