// Reading and writing of the global script properties.
#include "model/global_properties.h"

#include "model/json_members.h"
#include "platform/case_mapping.h"

namespace dral {

std::unique_ptr<GlobalProperties> GlobalProperties::CreateFromString(std::string_view text) {
    return ReadJsonDocumentOrNew<GlobalProperties>(text);
}

std::string GlobalProperties::ToJSONString() const { return WriteJsonDocument(*this); }

int GlobalProperties::IndexOfName(std::string_view name) const {
    // Both sides go through AnsiLowerCase before comparing, so "Total" finds "TOTAL"; the loop
    // stops at the first match, so a later entry whose name differs only in case is never
    // returned.
    const std::string wanted = AnsiLowerCase(name);
    for (size_t i = 0; i < items.size(); ++i) {
        if (AnsiLowerCase(items[i].name) == wanted) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace dral
