// A hash dictionary that enumerates its entries in insertion order, so that log listings and
// saved files come out the same on every run. Keys compare exactly.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dral {

// Lets std::string-keyed dictionaries be searched with a string_view without a copy.
struct TransparentStringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

template <class Key, class Value, class Hash = std::hash<Key>, class KeyEqual = std::equal_to<>>
class OrderedDictionary {
public:
    using Entry = std::pair<Key, Value>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // Adds the pair unless the key is present; a present key keeps its entry and false returns.
    bool TryAdd(Key key, Value value) {
        if (index_.find(key) != index_.end()) return false;
        index_.emplace(key, entries_.size());
        entries_.emplace_back(std::move(key), std::move(value));
        return true;
    }

    // Replaces the value of a present key in place (keeping its position) or appends the pair.
    void AddOrSetValue(Key key, Value value) {
        if (auto it = index_.find(key); it != index_.end()) {
            entries_[it->second].second = std::move(value);
            return;
        }
        TryAdd(std::move(key), std::move(value));
    }

    template <class LookupKey>
    Value* Find(const LookupKey& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    template <class LookupKey>
    const Value* Find(const LookupKey& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    template <class LookupKey>
    bool ContainsKey(const LookupKey& key) const {
        return index_.find(key) != index_.end();
    }

    // Removes the key's entry; later entries keep their relative order.
    template <class LookupKey>
    bool Remove(const LookupKey& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        const size_t position = it->second;
        index_.erase(it);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
        for (auto& [_, index] : index_) {
            if (index > position) --index;
        }
        return true;
    }

    void Clear() {
        index_.clear();
        entries_.clear();
    }

    size_t Count() const { return entries_.size(); }
    bool IsEmpty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<Key, size_t, Hash, KeyEqual> index_;
};

}  // namespace dral
