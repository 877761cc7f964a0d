// The naming rule of tables and columns.
#include "model/naming_rule.h"

namespace dral {

std::string MappedName(std::string_view name, NameKind kind) {
    if (kind == NameKind::Class && name.starts_with('T')) name.remove_prefix(1);
    if (kind == NameKind::Field && name.starts_with('F')) name.remove_prefix(1);
    std::string mapped;
    mapped.reserve(name.size() + name.size() / 2);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Any character up to 'Z' (capitals, digits) that follows a character above 96 gets an
        // underscore, e.g. class "TMeasureArea" becomes "MEASURE_AREA" and field "FItem2" becomes
        // "ITEM_2".
        if (i > 0 && c <= 'Z' && static_cast<unsigned char>(name[i - 1]) > 96) mapped += '_';
        mapped += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
    }
    return mapped;
}

}  // namespace dral
