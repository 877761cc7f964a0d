// Case-folded name lookup for the class registry and its member collections. Names compare with
// ASCII A-Z folded and every other byte exact; each folded key keeps the ascending positions of
// the items that carry it, so both search orders (first-first for classes, newest-first for
// members) are one map lookup.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dral {

class NameIndex {
public:
    void Add(std::string_view name, int index);
    void Remove(std::string_view name, int index);
    void Clear() { positions_.clear(); }
    // Rebuilds from the names of all items in order (after an item left and later ones moved).
    template <class Items, class NameOf>
    void Rebuild(const Items& items, NameOf nameOf) {
        positions_.clear();
        int index = 0;
        for (const auto& item : items) Add(nameOf(*item), index++);
    }

    // Positions of the items with this name in ascending order; empty when none.
    const std::vector<int>& Positions(std::string_view name) const;
    int First(std::string_view name) const;
    int Last(std::string_view name) const;

private:
    std::unordered_map<std::string, std::vector<int>> positions_;
};

}  // namespace dral
