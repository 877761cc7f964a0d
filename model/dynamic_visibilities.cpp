// Visibility settings: reading, writing and the lookups by property name.
#include "model/dynamic_visibilities.h"

#include "model/json_members.h"
#include "platform/case_mapping.h"

namespace dral {

namespace {

// Calls `change` on every entry whose name matches `name`; appends `added` (named with the
// lower-cased name) when none does. Every match changes, not only one: the lookups read the first
// match, so changing only a later duplicate would leave the answer as it was.
template <class Change>
void ChangeMatching(std::vector<JSONDynamicVisibility>& items, std::string_view name, JSONDynamicVisibility added,
                    Change change) {
    const std::string wanted = AnsiLowerCase(name);
    bool found = false;
    for (JSONDynamicVisibility& item : items) {
        if (AnsiLowerCase(item.mappedPropertyName) == wanted) {
            change(item);
            found = true;
        }
    }
    if (!found) {
        added.mappedPropertyName = wanted;
        change(added);
        items.push_back(std::move(added));
    }
}

}  // namespace

void JSONDynamicVisibilities::AddOrModify(std::string_view name, bool visible) {
    ChangeMatching(items, name, JSONDynamicVisibility{"", false, 0},
                   [&](JSONDynamicVisibility& item) { item.isVisible = visible; });
}

void JSONDynamicVisibilities::AddOrModifyColor(std::string_view name, std::uint32_t color) {
    ChangeMatching(items, name, JSONDynamicVisibility{"", true, 0},
                   [&](JSONDynamicVisibility& item) { item.backgroundColor = color; });
}

const JSONDynamicVisibility* JSONDynamicVisibilities::FindFirst(std::string_view name) const {
    const std::string wanted = AnsiLowerCase(name);
    for (const JSONDynamicVisibility& item : items) {
        if (AnsiLowerCase(item.mappedPropertyName) == wanted) return &item;
    }
    return nullptr;
}

bool JSONDynamicVisibilities::IsVisible(std::string_view name) const {
    const JSONDynamicVisibility* item = FindFirst(name);
    return item ? item->isVisible : true;
}

std::uint32_t JSONDynamicVisibilities::GetBackgroundColor(std::string_view name) const {
    const JSONDynamicVisibility* item = FindFirst(name);
    return item ? item->backgroundColor : 0;
}

bool JSONDynamicVisibilities::HasItem(std::string_view name) const { return FindFirst(name) != nullptr; }

}  // namespace dral
