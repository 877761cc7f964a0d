// The lookup tables of a funding program: named tables from a key, or from a primary and a
// secondary key, to a text value.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"

namespace dral {

// One row of a simple table: the text `value` found under `key`.
class JSONProgramLookupTableSimpleItem {
public:
    std::string key;
    std::string value;

    // Passes each JSON key with a pointer to its member. The keys must match the document's
    // spelling exactly, and the visitor sees them in the order of these calls.
    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("key", &JSONProgramLookupTableSimpleItem::key);
        visit("value", &JSONProgramLookupTableSimpleItem::value);
    }
};

// A named simple table. Nothing here checks that its keys are unique, so duplicate rows stay as
// they are read.
class JSONProgramLookupTableSimple {
public:
    std::string name;
    std::vector<JSONProgramLookupTableSimpleItem> items;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("name", &JSONProgramLookupTableSimple::name);
        visit("items", &JSONProgramLookupTableSimple::items);
    }
};

// One row of a dual table: `value` is found by the pair of `keyPrimary` and `keySecondary`, not by
// either key alone.
class JSONProgramLookupTableDualItem {
public:
    std::string keyPrimary;
    std::string keySecondary;
    std::string value;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("keyPrimary", &JSONProgramLookupTableDualItem::keyPrimary);
        visit("keySecondary", &JSONProgramLookupTableDualItem::keySecondary);
        visit("value", &JSONProgramLookupTableDualItem::value);
    }
};

// A named dual table, laid out like the simple one but with two-key rows.
class JSONProgramLookupTableDual {
public:
    std::string name;
    std::vector<JSONProgramLookupTableDualItem> items;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("name", &JSONProgramLookupTableDual::name);
        visit("items", &JSONProgramLookupTableDual::items);
    }
};

// Keeps the two kinds of table in separate lists, so a lookup by table name has to search the list
// of the matching kind.
class JSONProgramLookupTables {
public:
    std::vector<JSONProgramLookupTableSimple> simpleTables;
    std::vector<JSONProgramLookupTableDual> dualTables;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("simpleTables", &JSONProgramLookupTables::simpleTables);
        visit("dualTables", &JSONProgramLookupTables::dualTables);
    }
};

}  // namespace dral
