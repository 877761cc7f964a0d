// The class-mapping window's rows, sorted on a copy of the mapping's property list.
#include "ui/class_mapping_model.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/case_mapping.h"
#include "platform/rt/member.h"
#include "platform/utf.h"
#include "project/script_literal.h"
#include "serialization/class_mappings.h"

namespace dral {

std::string ClassMappingCaption(std::string_view itemClass) {
    return "Class Mapping for " + std::string(itemClass);
}

std::vector<ClassMappingRow> ClassMappingRows(const TAreaItemClassMapping& mapping) {
    struct SortEntry {
        std::u16string key;  // the name in UTF-16, converted once for the collator
        ClassMappingRow row;
    };
    std::vector<SortEntry> entries;
    entries.reserve(mapping.GetProperties().size());
    for (const auto& property : mapping.GetProperties()) {
        const rt::Property* slot = property->RTTIProperty();
        entries.push_back({Utf8ToUtf16(property->Name()),
                           {property->Name(), property->DataType(), slot ? slot->name() : std::string()}});
    }
    // Equal names keep the mapping's order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SortEntry& a, const SortEntry& b) { return AnsiCompareStr(a.key, b.key) < 0; });
    std::vector<ClassMappingRow> rows;
    rows.reserve(entries.size());
    for (SortEntry& entry : entries) rows.push_back(std::move(entry.row));
    return rows;
}

std::string ClassMappingCopyText(std::string_view name) { return ScriptStringLiteral(name); }

}  // namespace dral
