// Case folding of registry names and the folded-name position map.
#include "engine/core/name_index.h"

#include <algorithm>

namespace dral {

std::string FoldAsciiName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return folded;
}

bool SameAsciiName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + ('a' - 'A'));
        if (x != y) return false;
    }
    return true;
}

void NameIndex::Add(std::string_view name, int index) {
    auto& list = positions_[FoldAsciiName(name)];
    list.insert(std::upper_bound(list.begin(), list.end(), index), index);
}

void NameIndex::Remove(std::string_view name, int index) {
    auto found = positions_.find(FoldAsciiName(name));
    if (found == positions_.end()) return;
    auto& list = found->second;
    auto at = std::lower_bound(list.begin(), list.end(), index);
    if (at != list.end() && *at == index) list.erase(at);
    if (list.empty()) positions_.erase(found);
}

const std::vector<int>& NameIndex::Positions(std::string_view name) const {
    static const std::vector<int> kNone;
    auto found = positions_.find(FoldAsciiName(name));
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
