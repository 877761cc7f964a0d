// What the class-mapping window shows of one class mapping: its caption, one row per mapped
// property ordered by name in the user's collation, and the script text its copy command writes.
// Plain C++, so it is tested without a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dral {

class TAreaItemClassMapping;

// One grid row: the script-visible name, the data type and the record property behind it.
struct ClassMappingRow {
    std::string name;
    std::string type;
    std::string mapped;
};

// "Class Mapping for <itemClass>".
std::string ClassMappingCaption(std::string_view itemClass);

// One row per mapped property, ordered by name with the user's collation (case counts, so "a"
// comes before "A", and both before "b"). The mapping's own list is left in its order: the
// content hash and the project rely on it.
std::vector<ClassMappingRow> ClassMappingRows(const TAreaItemClassMapping& mapping);

// The property name as a script string literal.
std::string ClassMappingCopyText(std::string_view name);

}  // namespace dral
