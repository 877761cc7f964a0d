// Insertion-ordered dictionary.
#include "project/ordered_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dral {
namespace {

using Dictionary = OrderedDictionary<std::string, int, TransparentStringHash>;

// Collects keys in the dictionary's enumeration order.
std::vector<std::string> Keys(const Dictionary& d) {
    std::vector<std::string> keys;
    for (const auto& [key, _] : d) keys.push_back(key);
    return keys;
}

TEST(OrderedDictionary, EnumeratesInInsertionOrderAcrossRemovesAndReplaces) {
    Dictionary d;
    // Each new key is accepted.
    for (const char* key : {"zeta", "alpha", "Mid", "beta"}) EXPECT_TRUE(d.TryAdd(key, 1));
    // A duplicate key is refused and keeps its first value.
    EXPECT_FALSE(d.TryAdd("alpha", 2));
    EXPECT_EQ(*d.Find("alpha"), 1);
    // A string_view key is looked up without building a string, through the transparent hash.
    EXPECT_TRUE(d.Remove(std::string_view("alpha")));
    EXPECT_FALSE(d.Remove("alpha"));
    // Replacing the value of an existing key keeps its place. The new key "gamma" goes to the end.
    d.AddOrSetValue("zeta", 9);
    d.AddOrSetValue("gamma", 3);
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"zeta", "Mid", "beta", "gamma"}));
    EXPECT_EQ(*d.Find("zeta"), 9);
    // Finds "beta" correctly after "alpha" was removed from before it.
    EXPECT_EQ(*d.Find("beta"), 1);  // index still right after the remove
    // Lookups are case-sensitive, so "mid" does not find "Mid".
    EXPECT_EQ(d.Find("mid"), nullptr);  // exact keys
    EXPECT_EQ(d.Count(), 4u);
    d.Clear();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(d.Find("zeta"), nullptr);
}

}  // namespace
}  // namespace dral
