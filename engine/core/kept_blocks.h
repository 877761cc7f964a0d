// A memory resource that keeps the blocks given back to it for the next requests instead of
// returning them to the heap. Tables a unit rebuilds at every compile (labels, symbols) take
// their memory from a monotonic resource on top of it: releasing the table hands every block
// back here at once, and the next compile, which asks for about the same, gets the same blocks
// again, without the heap sorting thousands of freed blocks or faulting in new pages.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace dral {

class KeptBlocks final : public std::pmr::memory_resource {
public:
    KeptBlocks() = default;
    KeptBlocks(const KeptBlocks&) = delete;
    KeptBlocks& operator=(const KeptBlocks&) = delete;
    ~KeptBlocks() override;

private:
    struct Block {
        void* Data;
        std::size_t Size;
        std::size_t Alignment;
    };
    void* do_allocate(std::size_t size, std::size_t alignment) override;
    void do_deallocate(void* data, std::size_t size, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    std::vector<Block> inUse_;
    std::vector<Block> kept_;
};

}  // namespace dral
