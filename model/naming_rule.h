// The fixed rule that turns class and field names into table and column names of the local
// database, and the derived join-column names built from it.
#pragma once

#include <string>
#include <string_view>

namespace dral {

enum class NameKind {
    // A class name loses one leading "T".
    Class,
    // A field name loses one leading upper-case "F".
    Field,
    // A name taken whole (the wire name of a class, which carries no "T").
    Whole,
};

// Drops the kind's leading character when present, puts "_" before every character up to "Z"
// (upper-case letters, digits, punctuation below "Z") that follows a character above code 96,
// and upper-cases the whole: "ZAV_AreaItem" gives "ZAV_AREA_ITEM", "FSExpressions1"
// "SEXPRESSIONS_1", "FS100_1" "S100_1".
std::string MappedName(std::string_view name, NameKind kind);

}  // namespace dral
