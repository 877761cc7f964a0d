// Allocation, appending and hashing of the UTF-16 script string.
#include "platform/ustring.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/utf.h"

namespace dral {

namespace {

// The header's refs of -1 makes AddRef and Release skip this rep, and the zeroed units right after
// it make Data() an empty NUL-terminated text.
struct StaticEmptyRep {
    UStringRep header{-1, 0, 0, 0};
    char16_t terminator[4] = {0, 0, 0, 0};
};
// Data() points at this + 1, so the terminator must start exactly at the end of the header.
static_assert(offsetof(StaticEmptyRep, terminator) == sizeof(UStringRep));

StaticEmptyRep g_empty_rep;

constexpr std::int32_t kMaxLength = UString::kMaxLength;

// Throws through TooLong before the size_t is narrowed, so no length above kMaxLength reaches an
// int32.
std::int32_t CheckedLength(std::size_t length) {
    if (length > static_cast<std::size_t>(kMaxLength)) UString::TooLong();
    return static_cast<std::int32_t>(length);
}

}  // namespace

UStringRep* UStringRep::Empty() { return &g_empty_rep.header; }

namespace {

// Header plus capacity + 1 units for the NUL: with a 16-byte header, capacity 10 needs 16 + 22 =
// 38 bytes.
std::size_t BytesFor(std::int32_t capacity) {
    return sizeof(UStringRep) + (static_cast<std::size_t>(capacity) + 1) * sizeof(char16_t);
}

}  // namespace

// Reps live in malloc'd blocks so that a rep held once can grow with realloc, which moves large
// blocks by remapping pages instead of copying them.
UStringRep* UStringRep::Allocate(std::int32_t length, std::int32_t capacity) {
    // A capacity of 0 returns the shared static rep and allocates nothing.
    if (capacity == 0) return Empty();
    void* memory = std::malloc(BytesFor(capacity));
    if (memory == nullptr) throw std::bad_alloc();
    // Placement new starts the count at 1; only the terminator at `length` is written, the units
    // before it are left for the caller.
    auto* rep = new (memory) UStringRep{1, length, capacity, 0};
    rep->Data()[length] = 0;
    return rep;
}

// Runs the destructor and frees the block, the reverse of the malloc and placement new in
// Allocate.
void UStringRep::Free(UStringRep* rep) {
    rep->~UStringRep();
    std::free(rep);
}

namespace {

// Grows a rep that exactly one string holds; returns the (possibly moved) rep.
UStringRep* Grow(UStringRep* rep, std::int32_t capacity) {
    // realloc keeps the header and text, so only capacity needs updating; the caller must hold the
    // only reference because the block may move.
    void* memory = std::realloc(static_cast<void*>(rep), BytesFor(capacity));
    if (memory == nullptr) throw std::bad_alloc();
    auto* grown = static_cast<UStringRep*>(memory);
    grown->capacity = capacity;
    return grown;
}

}  // namespace

UString::UString(const char16_t* text)
    : UString(text, CheckedLength(std::char_traits<char16_t>::length(text))) {}

void UString::TooLong() { throw std::length_error("string too long"); }

UString::UString(std::u16string_view text) : UString(text.data(), CheckedLength(text.size())) {}

UString::UString(const char16_t* text, size_type length) {
    // A zero or negative length gives the empty rep.
    if (length <= 0) {
        rep_ = UStringRep::Empty();
        return;
    }
    // The pointer-and-length form can be called directly, so it applies the same kMaxLength check
    // as the other constructors.
    CheckedLength(static_cast<std::size_t>(length));
    rep_ = UStringRep::Allocate(length, length);
    std::memcpy(rep_->Data(), text, static_cast<std::size_t>(length) * sizeof(char16_t));
}

UString::UString(size_type count, char16_t unit) {
    if (count <= 0) {
        rep_ = UStringRep::Empty();
        return;
    }
    CheckedLength(static_cast<std::size_t>(count));
    rep_ = UStringRep::Allocate(count, count);
    std::fill_n(rep_->Data(), count, unit);
}

UString UString::FromUtf8(std::string_view utf8) { return UString(Utf8ToUtf16(utf8)); }

std::string UString::ToUtf8() const { return Utf16ToUtf8(View()); }

UString UString::FromLatin1(std::string_view text) {
    std::int32_t length = CheckedLength(text.size());
    if (length == 0) return UString();
    UString result = Adopt(UStringRep::Allocate(length, length));
    char16_t* data = result.rep_->Data();
    // Each byte is zero-extended through unsigned char, so byte 0xE9 becomes U+00E9 rather than a
    // negative value.
    for (std::int32_t i = 0; i < length; ++i) data[i] = static_cast<unsigned char>(text[i]);
    return result;
}

UString& UString::Append(const char16_t* text, size_type length) {
    if (length <= 0) return *this;
    std::int32_t old_length = rep_->length;
    // Compared as a subtraction so the check itself cannot overflow int32.
    if (length > kMaxLength - old_length) TooLong();
    std::int32_t new_length = old_length + length;
    // Writing in place needs sole ownership, because other holders must not see the text change,
    // and enough capacity.
    if (rep_->refs == 1 && new_length <= rep_->capacity) {
        // `text` may point into this very rep; the copy reads only [0, old_length).
        std::memmove(rep_->Data() + old_length, text, static_cast<std::size_t>(length) * sizeof(char16_t));
        rep_->length = new_length;
        rep_->Data()[new_length] = 0;
        return *this;
    }
    // Headroom only once the string is appended to; a fresh string is allocated exactly.
    std::int32_t capacity = new_length;
    if (old_length > 0) {
        // Growth by half plus 8, clamped to kMaxLength: appending 5 units to 10 gives length 15
        // and capacity 15 + 7 + 8 = 30.
        std::int64_t grown = static_cast<std::int64_t>(new_length) + new_length / 2 + 8;
        capacity = static_cast<std::int32_t>(std::min<std::int64_t>(grown, kMaxLength));
    }
    if (rep_->refs == 1) {
        const char16_t* old_data = rep_->Data();
        // std::less and std::less_equal give a total order even for pointers into unrelated
        // blocks, so the overlap test is well defined.
        if (std::less_equal<const char16_t*>()(old_data, text) &&
            std::less<const char16_t*>()(text, old_data + old_length)) {
            // Appending a part of itself: keep the offset, the block may move.
            std::ptrdiff_t offset = text - old_data;
            rep_ = Grow(rep_, capacity);
            text = rep_->Data() + offset;
        } else {
            rep_ = Grow(rep_, capacity);
        }
        std::memmove(rep_->Data() + old_length, text, static_cast<std::size_t>(length) * sizeof(char16_t));
        rep_->length = new_length;
        rep_->Data()[new_length] = 0;
        return *this;
    }
    // A shared rep is never modified: the old text and the new units are copied into a fresh rep,
    // whose terminator Allocate already wrote.
    UStringRep* fresh = UStringRep::Allocate(new_length, capacity);
    std::memcpy(fresh->Data(), rep_->Data(), static_cast<std::size_t>(old_length) * sizeof(char16_t));
    std::memcpy(fresh->Data() + old_length, text, static_cast<std::size_t>(length) * sizeof(char16_t));
    // The old reference is dropped only after both copies, since `text` may point into that rep.
    rep_->Release();
    rep_ = fresh;
    return *this;
}

UString& UString::Append(const UString& text) {
    if (IsEmpty() && !text.IsEmpty() && rep_->refs != 1) {
        *this = text;  // sharing is cheaper than copying; the next append unshares
        return *this;
    }
    if (&text == this) {
        // The extra reference raises refs to 2, so Append takes the fresh-rep path and the source
        // text stays valid while it is copied.
        UString keep = text;  // the rep must outlive a reallocation
        return Append(keep.Data(), keep.Length());
    }
    return Append(text.Data(), text.Length());
}

UString UString::Substring(size_type start, size_type count) const {
    // A negative start shortens the count by the same amount: start -2 with count 5 becomes start
    // 0 with count 3.
    if (start < 0) {
        count += start;
        start = 0;
    }
    if (start >= Length() || count <= 0) return UString();
    count = std::min(count, Length() - start);
    // A range covering the whole string shares its rep instead of copying.
    if (start == 0 && count == Length()) return *this;
    return UString(Data() + start, count);
}

std::size_t UString::Hash() const {
    // FNV-1a over the code units.
    std::uint64_t hash = 1469598103934665603ull;
    const char16_t* data = Data();
    for (std::int32_t i = 0; i < Length(); ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    // The 64-bit result is truncated where size_t is narrower.
    return static_cast<std::size_t>(hash);
}

int UString::CompareUnits(std::u16string_view a, std::u16string_view b) {
    std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    // After a common prefix the shorter text orders first, so "ab" is less than "abc".
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace dral
