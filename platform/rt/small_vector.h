// A vector that keeps its first N elements inline and moves to the heap only beyond them;
// the invoker's argument lists use it so that a call allocates nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <utility>

namespace dral::rt {

// Holds up to N elements in raw inline bytes and moves them all to one heap block when the (N+1)th
// arrives. data() picks the heap block once one exists, so every accessor and span conversion
// follows the current storage. Elements are constructed in place and destroyed by clear, which the
// destructor calls; copying is deleted.
template <class T, std::size_t N>
class SmallVector {
public:
    SmallVector() = default;
    SmallVector(const SmallVector&) = delete;
    SmallVector& operator=(const SmallVector&) = delete;
    ~SmallVector() { clear(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return heap_ ? heap_.get() : reinterpret_cast<T*>(inline_); }
    const T* data() const { return heap_ ? heap_.get() : reinterpret_cast<const T*>(inline_); }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    operator std::span<T>() { return {data(), size_}; }
    operator std::span<const T>() const { return {data(), size_}; }

    template <class... A>
    T& emplace_back(A&&... args) {
        if (size_ == capacity_) grow();
        T* slot = ::new (static_cast<void*>(data() + size_)) T(std::forward<A>(args)...);
        ++size_;
        return *slot;
    }
    void push_back(T value) { emplace_back(std::move(value)); }

    void clear() {
        std::destroy_n(data(), size_);
        size_ = 0;
    }

private:
    struct Free {
        void operator()(T* p) const { std::allocator<T>().deallocate(p, capacity); }
        std::size_t capacity = 0;
    };

    void grow() {
        // Capacity doubles on each growth: with N = 4 the fifth emplace allocates 8 slots and the
        // ninth 16.
        std::size_t capacity = capacity_ * 2;
        std::unique_ptr<T, Free> bigger(std::allocator<T>().allocate(capacity), Free{capacity});
        // heap_ still names the old storage here, so data() returns the old block. heap_ is
        // replaced only after the old elements are destroyed, and that replacement also frees any
        // earlier heap block with the capacity recorded in its deleter.
        std::uninitialized_move_n(data(), size_, bigger.get());
        std::destroy_n(data(), size_);
        heap_ = std::move(bigger);
        capacity_ = capacity;
    }

    std::size_t size_ = 0;
    std::size_t capacity_ = N;
    std::unique_ptr<T, Free> heap_;
    alignas(T) std::byte inline_[sizeof(T) * N];
};

}  // namespace dral::rt
