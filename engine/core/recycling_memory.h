// A memory resource for tables that make and drop many small pieces within one compile: the
// labels, where a routine's own labels go when the routine ends. A small piece given back goes on
// a list for its size and is handed out again first, so the next routine's labels take the memory
// the last one's left, still in the cache, instead of a fresh stretch for each of a large unit's
// 25,000 labels. Larger pieces come from the blocks below and stay until the resource goes, which
// gives everything back to the blocks at once.
#pragma once

#include <array>
#include <cstddef>
#include <memory_resource>

namespace dral {

class RecyclingMemory final : public std::pmr::memory_resource {
public:
    explicit RecyclingMemory(std::pmr::memory_resource* blocks) : fresh_(blocks) {}
    RecyclingMemory(const RecyclingMemory&) = delete;
    RecyclingMemory& operator=(const RecyclingMemory&) = delete;

private:
    static constexpr std::size_t kGrain = alignof(std::max_align_t);
    static constexpr std::size_t kLargestPiece = 512;
    struct FreePiece {
        FreePiece* Next;
    };
    static bool Recycles(std::size_t size, std::size_t alignment) { return size <= kLargestPiece && alignment <= kGrain; }
    // Pieces are kept by size in steps of kGrain bytes.
    static std::size_t SizeClass(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }
    void* do_allocate(std::size_t size, std::size_t alignment) override;
    void do_deallocate(void* data, std::size_t size, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    std::pmr::monotonic_buffer_resource fresh_;
    std::array<FreePiece*, kLargestPiece / kGrain> free_{};
};

}  // namespace dral
