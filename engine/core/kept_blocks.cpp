#include "engine/core/kept_blocks.h"

#include <algorithm>

#include "engine/core/memory_poison.h"

namespace dral {

// A kept block is poisoned until it is handed out again, so that the sanitized build still
// reports a record used after its table gave the memory back.

KeptBlocks::~KeptBlocks() {
    for (const Block& block : kept_) {
        DRAL_UNPOISON(block.Data, block.Size);
        std::pmr::new_delete_resource()->deallocate(block.Data, block.Size, block.Alignment);
    }
    for (const Block& block : inUse_) std::pmr::new_delete_resource()->deallocate(block.Data, block.Size, block.Alignment);
}

// A kept block large enough is handed out whole (a few blocks of growing sizes: a walk over
// them is short); it goes back to the heap with its own size.
void* KeptBlocks::do_allocate(std::size_t size, std::size_t alignment) {
    for (auto block = kept_.begin(); block != kept_.end(); ++block) {
        if (block->Size >= size && block->Alignment >= alignment) {
            DRAL_UNPOISON(block->Data, block->Size);
            inUse_.push_back(*block);
            kept_.erase(block);
            return inUse_.back().Data;
        }
    }
    inUse_.reserve(inUse_.size() + 1);
    void* data = std::pmr::new_delete_resource()->allocate(size, alignment);
    inUse_.push_back({data, size, alignment});
    return data;
}

void KeptBlocks::do_deallocate(void* data, std::size_t, std::size_t) {
    const auto block = std::find_if(inUse_.begin(), inUse_.end(), [data](const Block& b) { return b.Data == data; });
    if (block == inUse_.end()) return;
    DRAL_POISON(block->Data, block->Size);
    kept_.push_back(*block);
    inUse_.erase(block);
}

}  // namespace dral
