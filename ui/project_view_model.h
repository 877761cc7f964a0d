// What the project data window shows: the project's dictionaries as a tree of typed nodes (the
// three file dictionaries with the areas and their items, the program with its lookup tables),
// the details of one node, and the script text its copy command writes. Plain C++, so it is
// tested without a window.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "project/property_dictionary.h"

namespace dral {

class TProject;

enum class TPVType { pvFile, pvArea, pvItem, pvProgram, pvTable };

// The payload of one tree node.
struct TPVDto {
    TPVType itemType = TPVType::pvFile;
    // File, area and item nodes: the dictionary shown. Area and item dictionaries are shared
    // with the project, so a node outlives a reload of the project; the file dictionaries are
    // members of the project, which lives as long as the window.
    std::shared_ptr<const PropertyDictionary> dict;
    std::string programName;  // program node
    // Lookup-table node. The table itself is looked up in the project by this name when the
    // details are filled: the project keeps its tables by value, so a reference to one would
    // not survive the next load.
    std::string tableName;
};

struct ProjectViewNode {
    std::string text;
    std::size_t dto = 0;  // index into ProjectViewTree::dtos
    std::vector<ProjectViewNode> children;
};

struct ProjectViewTree {
    std::vector<TPVDto> dtos;
    std::vector<ProjectViewNode> roots;
};

// The roots "Default File: ", "Basic File: ", "Complete File: " (each followed by the client's
// company name) and "Program: " (followed by the selected program's name). Under the complete
// file, "Area: <Area.Name>" for each area in the project's order; under each area, in the
// project's order, "Item: <Internal.Name>" for each item whose "Internal.AreaID" is the area's
// identifier in its braced text form. A missing name is empty; an item without "Internal.AreaID"
// or naming no area of the project is left out. Under the program, "Lookup Table: <name>" for
// each table.
ProjectViewTree BuildProjectViewTree(const TProject& project);

using ProjectViewDetail = std::pair<std::string, std::string>;  // key, value text

// The details of a node, sorted by key (the user's collation without regard to case, then with
// it): every pair of a file, area or item dictionary with its value text; "Name" and the
// program's name; every key and value of a lookup table (none when the project no longer has it).
std::vector<ProjectViewDetail> ProjectViewDetails(const TPVDto& node, const TProject& project);

// The script text copied for a details row: "DRAL.GetProperty('<key>')" for file, area and item
// nodes; for a table, "DRAL.TableLookupDual('<table>', primaryKey, secondaryKey);" when the key
// joins two keys with "##", else "DRAL.TableLookup('<table>', primaryKey);". Nothing for the
// program node. Names are written as script string literals.
std::optional<std::string> ProjectViewCopyText(const TPVDto& node, std::string_view key);

}  // namespace dral
