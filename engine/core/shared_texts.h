// The instruction texts of a unit (names, string literals, joined names of fused operations):
// one string per text, found by its content, kept from one compile to the next.
// Open addressing with linear probing over slots of (hash, string): a lookup reads one slot and
// then the string it hands out, where a table of nodes reads a bucket and two nodes first. A
// compile looks a text up for nearly every name it meets, and in a large unit each of those
// reads misses the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ustring.h"

namespace dral {

class SharedTexts {
public:
    // The one string with this text, made on first use.
    UString Get(std::u16string_view text);
    std::size_t Count() const { return count_; }
    // Lets go of the texts that only the table holds.
    void DropUnused();

private:
    struct Slot {
        std::uint64_t Hash = 0;  // 0: an empty slot
        UString Text;
    };
    static std::uint64_t HashOf(std::u16string_view text);
    // Into the first empty slot from the hash's home on; the text is known not to be there.
    UString& Place(std::uint64_t hash, UString text);
    void Grow();
    std::vector<Slot> slots_;  // a power of two in size, at most half full
    std::size_t count_ = 0;
};

}  // namespace dral
