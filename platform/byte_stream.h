// `TMemoryStream`: bytes in memory with a position, read and written as little-endian integers and
// UTF-16LE code units. A read past the end raises EReadError ("Stream read error") and moves
// nothing, so a reader can check a record against the bytes left before it trusts a length.
// Files go in and out whole (`LoadFromFile`, `SaveToFile`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/ustring.h"

namespace dral {

// A read past the end of a stream.
DRAL_DECLARE_EXCEPTION(EReadError, Exception);
// A file that cannot be opened, read or written ("Cannot open file ..." and the system's reason).
DRAL_DECLARE_EXCEPTION(EFOpenError, Exception);

class TMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::span<const std::uint8_t> bytes) : FBytes(bytes.begin(), bytes.end()) {}

    std::size_t Size() const { return FBytes.size(); }
    std::size_t Position() const { return FPosition; }
    // Positions past the end are clamped to it.
    void SetPosition(std::size_t position) { FPosition = position < FBytes.size() ? position : FBytes.size(); }
    std::size_t Remaining() const { return FBytes.size() - FPosition; }
    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
    // Empties the stream.
    void Clear();
    // Room for `size` bytes without growing again.
    void Reserve(std::size_t size) { FBytes.reserve(size); }
    // Bytes the stream holds room for (Clear keeps them).
    std::size_t Capacity() const { return FBytes.capacity(); }

    // --- writing at the position (the stream grows as needed) ---
    void Write(std::span<const std::uint8_t> bytes);
    void WriteUInt8(std::uint8_t value);
    void WriteUInt16(std::uint16_t value);
    void WriteInt32(std::int32_t value);
    void WriteInt64(std::int64_t value);
    void WriteZeros(std::size_t count);
    // The text's code units, without length or terminator.
    void WriteUtf16(const UString& text);
    // Copies all of `source` (whatever its position) in at the position.
    void CopyFrom(const TMemoryStream& source) { Write(source.FBytes); }

    // --- reading at the position; each raises EReadError when the bytes are not all there ---
    void Read(std::span<std::uint8_t> out);
    std::uint8_t ReadUInt8();
    std::uint16_t ReadUInt16();
    std::int32_t ReadInt32();
    std::int64_t ReadInt64();
    void Skip(std::size_t count);
    // `units` UTF-16 code units; a negative count or one past the bytes left raises too.
    UString ReadUtf16(std::int64_t units);

    // Replaces the content with the file's bytes (position 0); EFOpenError when it cannot be read.
    void LoadFromFile(const std::string& path);
    // Creates or truncates the file and writes every byte; EFOpenError on failure.
    void SaveToFile(const std::string& path) const;

private:
    void Need(std::size_t count) const;

    std::vector<std::uint8_t> FBytes;
    std::size_t FPosition = 0;
};

}  // namespace dral
