// The global script properties of an audit file: an ordered set of named texts that scripts keep
// across runs, stored as JSON text in the audit file and embedded in project files.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"

namespace dral {

class GlobalProperty {
public:
    std::string name;
    std::string value;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("name", &GlobalProperty::name);
        visit("value", &GlobalProperty::value);
    }
};

class GlobalProperties {
public:
    // In the order the properties were added.
    std::vector<GlobalProperty> items;

    // An empty text gives an empty set; any other text is read as a JSON document, so "null" and
    // blanks give no set, and a text that is not a JSON object raises EJsonDocumentError.
    static std::unique_ptr<GlobalProperties> CreateFromString(std::string_view text);
    std::string ToJSONString() const;

    // Index of the first entry whose name equals `name` without regard to case (locale-aware),
    // or -1.
    int IndexOfName(std::string_view name) const;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("items", &GlobalProperties::items);
    }
};

}  // namespace dral
