/*
 * Interns UTF-16 texts in an open-addressed table with linear probing. Get hashes a text and walks
 * from its home slot until it finds the text or an empty slot, and adds a new string there only on
 * a miss. A hash of 0 marks an empty slot. Grow doubles the table and places every text again;
 * DropUnused rebuilds the table from the texts held outside it.
 */
#include "engine/core/shared_texts.h"

#include <utility>

namespace dral {

std::uint64_t SharedTexts::HashOf(std::u16string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char16_t c : text) h = (h ^ c) * 1099511628211ull;
    // The high bits mixed into the low ones, which choose the slot.
    h ^= h >> 29;
    // Zero marks an empty slot, so a zero hash becomes 1.
    return h ? h : 1;
}

UString SharedTexts::Get(std::u16string_view text) {
    const std::uint64_t hash = HashOf(text);
    if (!slots_.empty()) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask; slots_[i].Hash; i = (i + 1) & mask) {
            if (slots_[i].Hash == hash && slots_[i].Text.View() == text) return slots_[i].Text;
        }
    }
    // Keeps the table at most half full, so every probe run ends at an empty slot. An empty table
    // grows to 64 slots; with 64 slots, the 33rd text doubles it to 128.
    if (2 * (count_ + 1) > slots_.size()) Grow();
    ++count_;
    return Place(hash, UString(text));
}

UString& SharedTexts::Place(std::uint64_t hash, UString text) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].Hash) i = (i + 1) & mask;
    slots_[i].Hash = hash;
    slots_[i].Text = std::move(text);
    return slots_[i].Text;
}

void SharedTexts::Grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size());
    old.swap(slots_);
    for (Slot& slot : old) {
        if (slot.Hash) Place(slot.Hash, std::move(slot.Text));
    }
}

void SharedTexts::DropUnused() {
    // A removed slot would break the probe runs through it: the texts that stay go in again.
    std::vector<Slot> kept;
    kept.reserve(count_);
    for (Slot& slot : slots_) {
        // A count of 1 means that only this slot holds the text.
        if (slot.Hash && slot.Text.Rep()->refs != 1) kept.push_back(std::move(slot));
        slot = Slot{};
    }
    count_ = kept.size();
    for (Slot& slot : kept) Place(slot.Hash, std::move(slot.Text));
}

}  // namespace dral
