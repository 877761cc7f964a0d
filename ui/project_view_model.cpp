// The project data window's tree, details and copy texts.
#include "ui/project_view_model.h"

#include <algorithm>
#include <unordered_map>

#include "platform/case_mapping.h"
#include "platform/guid.h"
#include "platform/utf.h"
#include "project/project.h"
#include "project/result_text.h"
#include "project/script_literal.h"

namespace dral {

namespace {

// The value text of `key`, or nothing when the dictionary lacks it (an unmapped item's
// dictionary is empty).
std::optional<std::string> TextOf(const PropertyDictionary& dictionary, std::string_view key) {
    // A key that is present but holds a null result counts as missing, like an absent key.
    const TResultPtr* value = dictionary.Find(key);
    if (value == nullptr || *value == nullptr) return std::nullopt;
    return ResultText(**value);
}

// A non-owning handle on a dictionary the project owns as a member.
std::shared_ptr<const PropertyDictionary> Member(const PropertyDictionary& dictionary) {
    // The aliasing constructor with an empty owner gives a pointer that never deletes and keeps no
    // count. The node therefore relies on the project outliving it.
    return std::shared_ptr<const PropertyDictionary>(std::shared_ptr<const PropertyDictionary>(), &dictionary);
}

class TreeBuilder {
public:
    explicit TreeBuilder(ProjectViewTree& tree) : tree_(tree) {}

    // The payload goes to the end of tree_.dtos, and the node keeps only its index. Because dtos
    // only grows, each index stays valid even when the vector reallocates.
    ProjectViewNode Node(std::string text, TPVDto dto) {
        tree_.dtos.push_back(std::move(dto));
        return ProjectViewNode{std::move(text), tree_.dtos.size() - 1, {}};
    }

private:
    ProjectViewTree& tree_;
};

}  // namespace

ProjectViewTree BuildProjectViewTree(const TProject& project) {
    ProjectViewTree tree;
    TreeBuilder builder(tree);
    const auto file = [&](const char* label, const PropertyDictionary& dictionary) {
        return builder.Node(label + project.clientCompanyName, TPVDto{TPVType::pvFile, Member(dictionary), {}, {}});
    };
    tree.roots.push_back(file("Default File: ", project.defaultFileData));
    tree.roots.push_back(file("Basic File: ", project.basicFileData));
    tree.roots.push_back(file("Complete File: ", project.completeFileData));

    // The items grouped by the area they name, in one pass over the items.
    std::unordered_map<std::string, std::vector<const PropertyDictionaryPtr*>> itemsByArea;
    // Grouping the items once lets each area do one lookup instead of scanning every item. Within
    // a group the items keep the project's order. An item without Internal.AreaID is dropped here,
    // and an item naming an unknown area stays in the map unused.
    for (const auto& [id, item] : project.areaItemsData) {
        if (!item) continue;
        if (std::optional<std::string> areaID = TextOf(*item, "Internal.AreaID"))
            itemsByArea[std::move(*areaID)].push_back(&item);
    }
    // This refers to the third root. The program root is pushed only after the area loop, because
    // a push_back to roots could reallocate and leave this reference dangling.
    ProjectViewNode& completeFile = tree.roots.back();
    for (const auto& [id, area] : project.areasData) {
        if (!area) continue;
        ProjectViewNode areaNode = builder.Node("Area: " + TextOf(*area, "Area.Name").value_or(std::string()),
                                                TPVDto{TPVType::pvArea, area, {}, {}});
        // The match is exact string equality with GUIDToString's text, so an AreaID that differs
        // in case or brace form leaves its items out.
        if (auto items = itemsByArea.find(GUIDToString(id)); items != itemsByArea.end()) {
            areaNode.children.reserve(items->second.size());
            for (const PropertyDictionaryPtr* item : items->second) {
                areaNode.children.push_back(
                    builder.Node("Item: " + TextOf(**item, "Internal.Name").value_or(std::string()),
                                 TPVDto{TPVType::pvItem, *item, {}, {}}));
            }
        }
        // The area node is moved into the complete file only after its children are filled.
        completeFile.children.push_back(std::move(areaNode));
    }

    // The program node carries no dictionary; its only detail row comes from programName.
    ProjectViewNode program = builder.Node("Program: " + project.selectedProgramName,
                                           TPVDto{TPVType::pvProgram, nullptr, project.selectedProgramName, {}});
    for (const auto& [name, table] : project.programLookupTables)
        program.children.push_back(builder.Node("Lookup Table: " + name, TPVDto{TPVType::pvTable, nullptr, {}, name}));
    tree.roots.push_back(std::move(program));
    return tree;
}

std::vector<ProjectViewDetail> ProjectViewDetails(const TPVDto& node, const TProject& project) {
    std::vector<ProjectViewDetail> rows;
    switch (node.itemType) {
        case TPVType::pvFile:
        case TPVType::pvArea:
        case TPVType::pvItem:
            // A node without a dictionary yields no rows; the empty list still passes through the
            // sort below.
            if (!node.dict) break;
            rows.reserve(node.dict->Count());
            // A key with a null value shows as empty text.
            for (const auto& [key, value] : *node.dict) rows.emplace_back(key, value ? ResultText(*value) : std::string());
            break;
        case TPVType::pvProgram:
            rows.emplace_back("Name", node.programName);
            break;
        case TPVType::pvTable:
            // The table is found by name at this moment, so a table the project no longer has
            // gives no rows.
            if (const LookupTable* table = project.programLookupTables.Find(node.tableName)) {
                rows.reserve(table->Count());
                for (const auto& [key, value] : *table) rows.emplace_back(key, value);
            }
            break;
    }
    // The keys are converted once; the collator compares UTF-16.
    std::vector<std::pair<std::u16string, std::size_t>> keys;
    keys.reserve(rows.size());
    // Each converted key carries the index of its row, so the sort moves small pairs and every row
    // is moved once afterwards.
    for (std::size_t i = 0; i < rows.size(); ++i) keys.emplace_back(Utf8ToUtf16(rows[i].first), i);
    // The comparison is case-insensitive first, with a case-sensitive tie-break. For example,
    // "name" and "Name" tie without case and are then ordered by the case-sensitive comparison.
    // stable_sort keeps the original order of keys that tie under both comparisons.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        const int text = AnsiCompareText(a.first, b.first);
        return text != 0 ? text < 0 : AnsiCompareStr(a.first, b.first) < 0;
    });
    std::vector<ProjectViewDetail> sorted;
    sorted.reserve(rows.size());
    // Every index occurs exactly once in keys, so no row is moved from twice.
    for (const auto& [key, index] : keys) sorted.push_back(std::move(rows[index]));
    return sorted;
}

std::optional<std::string> ProjectViewCopyText(const TPVDto& node, std::string_view key) {
    switch (node.itemType) {
        case TPVType::pvFile:
        case TPVType::pvArea:
        case TPVType::pvItem:
            return "DRAL.GetProperty(" + ScriptStringLiteral(key) + ")";
        case TPVType::pvTable:
            // A dual table's keys join the primary and the secondary key with "##".
            if (key.find("##") != std::string_view::npos)
                return "DRAL.TableLookupDual(" + ScriptStringLiteral(node.tableName) + ", primaryKey, secondaryKey);";
            return "DRAL.TableLookup(" + ScriptStringLiteral(node.tableName) + ", primaryKey);";
        case TPVType::pvProgram:
            // The program node has nothing to copy and falls through to nothing.
            break;
    }
    return std::nullopt;
}

}  // namespace dral
