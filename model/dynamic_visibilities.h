// The visibility settings of a flexible record (area item, building or client information): per
// script-visible property name, whether it is shown and its background colour.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"

namespace dral {

class JSONDynamicVisibility {
public:
    std::string mappedPropertyName;
    bool isVisible = false;
    std::uint32_t backgroundColor = 0;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("mappedPropertyName", &JSONDynamicVisibility::mappedPropertyName);
        visit("isVisible", &JSONDynamicVisibility::isVisible);
        visit("backgroundColor", &JSONDynamicVisibility::backgroundColor);
    }
};

// Names compare without regard to case: both sides are lower-cased with the user's locale.
class JSONDynamicVisibilities {
public:
    std::vector<JSONDynamicVisibility> items;

    // Sets "isVisible" of every entry whose name matches; with none, appends an entry with the
    // lower-cased name, the visibility and colour 0.
    void AddOrModify(std::string_view name, bool visible);
    // Sets "backgroundColor" of every matching entry; with none, appends an entry with the
    // lower-cased name, the colour and "isVisible" true.
    void AddOrModifyColor(std::string_view name, std::uint32_t color);
    // Of the first matching entry; true and 0 when none matches.
    bool IsVisible(std::string_view name) const;
    std::uint32_t GetBackgroundColor(std::string_view name) const;
    bool HasItem(std::string_view name) const;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("items", &JSONDynamicVisibilities::items);
    }

private:
    const JSONDynamicVisibility* FindFirst(std::string_view name) const;
};

}  // namespace dral
