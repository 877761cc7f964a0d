// The folded-name position map of the registry.
#include "engine/core/name_index.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace dral {

void NameIndex::Add(std::string_view name, int index) {
    auto& list = positions_[AsciiLowerCase(name)];
    list.insert(std::upper_bound(list.begin(), list.end(), index), index);
}

void NameIndex::Remove(std::string_view name, int index) {
    auto found = positions_.find(AsciiLowerCase(name));
    if (found == positions_.end()) return;
    auto& list = found->second;
    auto at = std::lower_bound(list.begin(), list.end(), index);
    if (at != list.end() && *at == index) list.erase(at);
    // The empty name's entry stays when emptied: every new item is indexed under it until it is
    // named, so it would otherwise be made and dropped again for each item added.
    if (list.empty() && !found->first.empty()) positions_.erase(found);
}

const std::vector<int>& NameIndex::Positions(std::string_view name) const {
    static const std::vector<int> kNone;
    auto found = positions_.find(AsciiLowerCase(name));
    return found == positions_.end() ? kNone : found->second;
}

int NameIndex::First(std::string_view name) const {
    const auto& list = Positions(name);
    return list.empty() ? -1 : list.front();
}

int NameIndex::Last(std::string_view name) const {
    const auto& list = Positions(name);
    return list.empty() ? -1 : list.back();
}

}  // namespace dral
