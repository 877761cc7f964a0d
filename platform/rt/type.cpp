// Reading and writing scalar storage by descriptor and enumeration names.
#include "platform/rt/type.h"

#include <cstring>

#include "platform/ascii_case.h"

namespace dral::rt {
namespace {

// Reads and writes scalar values in raw storage through their descriptors. Every ordinal widens to
// int64, every float form to double and every set to a 64-bit mask, and each is narrowed back on
// write. load and store copy bytes with memcpy, so the address need not be aligned for the storage
// type. Enumeration names map to ordinals by their position in the name list.
template <class S>
S load(const void* at) {
    S value;
    std::memcpy(&value, at, sizeof(S));
    return value;
}

template <class S>
void store(void* at, S value) {
    std::memcpy(at, &value, sizeof(S));
}

}  // namespace

std::int64_t OrdinalType::read(const void* at) const {
    switch (storage_) {
    case OrdinalKind::S8: return load<std::int8_t>(at);
    case OrdinalKind::U8: return load<std::uint8_t>(at);
    case OrdinalKind::S16: return load<std::int16_t>(at);
    case OrdinalKind::U16: return load<std::uint16_t>(at);
    case OrdinalKind::S32: return load<std::int32_t>(at);
    case OrdinalKind::U32: return load<std::uint32_t>(at);
    case OrdinalKind::S64: return load<std::int64_t>(at);
    case OrdinalKind::U64: return static_cast<std::int64_t>(load<std::uint64_t>(at));
    }
    return 0;
}

// Narrowing keeps the low bits, as the platform's ordinal stores do.
void OrdinalType::write(void* at, std::int64_t value) const {
    // For S8, 300 is 0x12C and stores 0x2C, which is 44; -1 written as U16 becomes 65535.
    const auto bits = static_cast<std::uint64_t>(value);
    switch (storage_) {
    case OrdinalKind::S8: store(at, static_cast<std::int8_t>(bits)); break;
    case OrdinalKind::U8: store(at, static_cast<std::uint8_t>(bits)); break;
    case OrdinalKind::S16: store(at, static_cast<std::int16_t>(bits)); break;
    case OrdinalKind::U16: store(at, static_cast<std::uint16_t>(bits)); break;
    case OrdinalKind::S32: store(at, static_cast<std::int32_t>(bits)); break;
    case OrdinalKind::U32: store(at, static_cast<std::uint32_t>(bits)); break;
    case OrdinalKind::S64: store(at, value); break;
    case OrdinalKind::U64: store(at, bits); break;
    }
}

std::string_view EnumType::valueName(std::int64_t ordinal) const {
    // Negative and too-large ordinals both give an empty view: with names {A, B, C}, 2 gives C and
    // 3 gives empty.
    if (ordinal < 0 || ordinal >= static_cast<std::int64_t>(names_.size())) return {};
    return names_[static_cast<std::size_t>(ordinal)];
}

std::int64_t EnumType::valueOf(std::string_view name) const {
    // A linear scan that returns the first match, so names that differ only in ASCII case resolve
    // to the earlier one.
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (SameAsciiText(names_[i], name)) return static_cast<std::int64_t>(i);
    return -1;
}

double FloatType::read(const void* at) const {
    switch (storage_) {
    case FloatKind::Single: return load<float>(at);
    case FloatKind::Double:
    case FloatKind::Extended: return load<double>(at);
    case FloatKind::Comp: return static_cast<double>(load<std::int64_t>(at));
    // Currency holds ten-thousandths: a stored 25000 reads as 2.5, and writing 2.5 stores 25000.
    // Digits beyond four decimals are cut toward zero by the integer conversion on write.
    case FloatKind::Currency: return static_cast<double>(load<std::int64_t>(at)) / 10000.0;
    }
    return 0;
}

void FloatType::write(void* at, double value) const {
    switch (storage_) {
    case FloatKind::Single: store(at, static_cast<float>(value)); break;
    case FloatKind::Double:
    case FloatKind::Extended: store(at, value); break;
    case FloatKind::Comp: store(at, static_cast<std::int64_t>(value)); break;
    case FloatKind::Currency: store(at, static_cast<std::int64_t>(value * 10000.0)); break;
    }
}

std::uint64_t SetType::read(const void* at) const {
    // The width comes from the type's storage size; any size other than 1, 2 or 4 is handled as 8
    // bytes.
    switch (ops().size) {
    case 1: return load<std::uint8_t>(at);
    case 2: return load<std::uint16_t>(at);
    case 4: return load<std::uint32_t>(at);
    default: return load<std::uint64_t>(at);
    }
}

void SetType::write(void* at, std::uint64_t mask) const {
    switch (ops().size) {
    case 1: store(at, static_cast<std::uint8_t>(mask)); break;
    case 2: store(at, static_cast<std::uint16_t>(mask)); break;
    case 4: store(at, static_cast<std::uint32_t>(mask)); break;
    default: store(at, mask); break;
    }
}

}  // namespace dral::rt
