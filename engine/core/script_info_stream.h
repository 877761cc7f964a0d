// The symbol-information block of the compiled-code stream: a unit's TdiScriptInfo written as its
// published properties in their declared order (routines with their variables, globals, main
// routine name, script class name, form resource, behaviour, unit name). Integers are 32-bit and
// little-endian, Booleans and enumerations one byte, texts a 32-bit count of UTF-16 code units and
// the units, collections a 32-bit count and their items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/script_info.h"
#include "platform/byte_stream.h"

namespace dral {

// Little-endian fields gathered in a buffer and handed to a stream a buffer at a time, for the
// writers of the code stream, which put many small fields. Whatever is left reaches the stream
// at Flush.
class StreamFieldWriter {
public:
    explicit StreamFieldWriter(TMemoryStream& stream);
    StreamFieldWriter(const StreamFieldWriter&) = delete;
    StreamFieldWriter& operator=(const StreamFieldWriter&) = delete;

    void UInt8(std::uint8_t value) { *Take(1) = value; }
    void UInt16(std::uint16_t value) { Put(Take(2), value, 2); }
    void Int32(std::int32_t value) { Put(Take(4), static_cast<std::uint32_t>(value), 4); }
    void UInt32(std::uint32_t value) { Put(Take(4), value, 4); }
    void UInt64(std::uint64_t value) { Put(Take(8), value, 8); }
    // The text's UTF-16 code units.
    void Units(std::u16string_view text) { PutUnits(Take(2 * text.size()), text); }
    void Flush();

    // `count` bytes to fill at once (the stream gets the buffer first when they do not fit).
    std::uint8_t* Take(std::size_t count) {
        if (count > FBytes.size() - FUsed) MakeRoom(count);
        std::uint8_t* at = FBytes.data() + FUsed;
        FUsed += count;
        return at;
    }
    static void Put(std::uint8_t* at, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    static void PutUnits(std::uint8_t* at, std::u16string_view text) {
        for (const char16_t unit : text) {
            Put(at, unit, 2);
            at += 2;
        }
    }

private:
    void MakeRoom(std::size_t count);

    TMemoryStream& FStream;
    std::vector<std::uint8_t> FBytes;
    std::size_t FUsed = 0;
};

void WriteScriptInfo(TMemoryStream& stream, const TdiScriptInfo& info);

// Reads into `info`, whose routines and globals are expected empty. Short data raises EReadError;
// a count that cannot fit in the bytes left or an enumeration out of its range raises Exception
// "Invalid property value".
void ReadScriptInfo(TMemoryStream& stream, TdiScriptInfo& info);

}  // namespace dral
