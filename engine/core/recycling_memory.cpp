/*
 * Serves small requests from one free list per size class and falls back to the monotonic resource
 * otherwise. Small pieces given back are pushed on their class's list, while larger ones stay in
 * the monotonic resource until it goes.
 */
#include "engine/core/recycling_memory.h"

#include "engine/core/memory_poison.h"

namespace dral {

// A piece on a list is poisoned until it is handed out again.

void* RecyclingMemory::do_allocate(std::size_t size, std::size_t alignment) {
    if (!Recycles(size, alignment)) return fresh_.allocate(size, alignment);
    const std::size_t sizeClass = SizeClass(size);
    // The size is rounded up to the whole class: with a 16-byte grain, a 20-byte request is class
    // 1 and gets 32 bytes.
    const std::size_t bytes = (sizeClass + 1) * kGrain;
    if (FreePiece* piece = free_[sizeClass]) {
        DRAL_UNPOISON(piece, bytes);
        free_[sizeClass] = piece->Next;
        return piece;
    }
    // A fresh piece is taken at the full class size, so it can later serve any request of its
    // class.
    return fresh_.allocate(bytes, kGrain);
}

void RecyclingMemory::do_deallocate(void* data, std::size_t size, std::size_t alignment) {
    if (!Recycles(size, alignment)) return;
    const std::size_t sizeClass = SizeClass(size);
    auto* piece = static_cast<FreePiece*>(data);
    piece->Next = free_[sizeClass];
    free_[sizeClass] = piece;
    DRAL_POISON(piece, (sizeClass + 1) * kGrain);
}

}  // namespace dral
