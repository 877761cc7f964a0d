// The memory stream's little-endian reads and writes and its whole-file transfers.
#include "platform/byte_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace dral {

namespace {

// Deleter for FileHandle, so a throw on any path after a successful fopen still closes the file.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Used for open, read and write failures alike; the caller passes errno, or EIO after a failed
// fread.
[[noreturn]] void FileError(const std::string& path, int error) {
    throw EFOpenError(UString::FromUtf8("Cannot open file \"" + path + "\". " + std::strerror(error)));
}

}  // namespace

void TMemoryStream::Clear() {
    FBytes.clear();
    FPosition = 0;
}

void TMemoryStream::Write(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    // Over what is there, then appended: growing by append neither zero-fills nor reallocates
    // on every small write.
    const std::size_t over = std::min(bytes.size(), FBytes.size() - FPosition);
    if (over > 0) std::memcpy(FBytes.data() + FPosition, bytes.data(), over);
    FBytes.insert(FBytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(over), bytes.end());
    FPosition += bytes.size();
}

void TMemoryStream::WriteUInt8(std::uint8_t value) { Write(std::span<const std::uint8_t>(&value, 1)); }

void TMemoryStream::WriteUInt16(std::uint16_t value) {
    // Low byte first, so 0x1234 is written as 34 12.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    Write(bytes);
}

void TMemoryStream::WriteInt32(std::int32_t value) {
    // Shifting the unsigned bits keeps the arithmetic defined for negative values; -1 is written
    // as FF FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Write(bytes);
}

void TMemoryStream::WriteInt64(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Write(bytes);
}

void TMemoryStream::WriteZeros(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) WriteUInt8(0);
}

void TMemoryStream::WriteUtf16(const UString& text) {
    for (char16_t unit : text.View()) WriteUInt16(static_cast<std::uint16_t>(unit));
}

void TMemoryStream::Need(std::size_t count) const {
    // Checked before anything moves, so a failing read leaves the position where it was.
    if (count > Remaining()) throw EReadError(std::string_view("Stream read error"));
}

void TMemoryStream::Read(std::span<std::uint8_t> out) {
    Need(out.size());
    // Need(0) always passes; returning here keeps memcpy away from the data pointer of an empty
    // vector.
    if (out.empty()) return;
    std::memcpy(out.data(), FBytes.data() + FPosition, out.size());
    FPosition += out.size();
}

std::uint8_t TMemoryStream::ReadUInt8() {
    Need(1);
    return FBytes[FPosition++];
}

std::uint16_t TMemoryStream::ReadUInt16() {
    Need(2);
    const auto value = static_cast<std::uint16_t>(FBytes[FPosition] | (FBytes[FPosition + 1] << 8));
    FPosition += 2;
    return value;
}

std::int32_t TMemoryStream::ReadInt32() {
    Need(4);
    std::uint32_t bits = 0;
    // Each byte is widened before its shift, so the shift by 24 is done in 32 unsigned bits and
    // not in int.
    for (int i = 0; i < 4; ++i) bits |= std::uint32_t{FBytes[FPosition + static_cast<std::size_t>(i)]} << (8 * i);
    FPosition += 4;
    return static_cast<std::int32_t>(bits);
}

std::int64_t TMemoryStream::ReadInt64() {
    Need(8);
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= std::uint64_t{FBytes[FPosition + static_cast<std::size_t>(i)]} << (8 * i);
    FPosition += 8;
    return static_cast<std::int64_t>(bits);
}

void TMemoryStream::Skip(std::size_t count) {
    Need(count);
    FPosition += count;
}

UString TMemoryStream::ReadUtf16(std::int64_t units) {
    // The count is checked against whole code units left before the string is allocated, so a huge
    // length from a corrupt record raises instead of allocating; an odd trailing byte is not
    // counted.
    if (units < 0 || static_cast<std::uint64_t>(units) > Remaining() / 2) {
        throw EReadError(std::string_view("Stream read error"));
    }
    std::u16string text(static_cast<std::size_t>(units), u'\0');
    for (char16_t& unit : text) unit = static_cast<char16_t>(ReadUInt16());
    return UString(std::u16string_view(text));
}

void TMemoryStream::LoadFromFile(const std::string& path) {
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) FileError(path, errno);
    std::vector<std::uint8_t> bytes;
    // The loop reads until fread returns 0. ferror then tells a read failure from a normal end of
    // file.
    std::uint8_t buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.insert(bytes.end(), buffer, buffer + count);
    if (std::ferror(file.get())) FileError(path, EIO);
    // The content is replaced only after the whole file is read, so a failure leaves the stream
    // unchanged.
    FBytes = std::move(bytes);
    FPosition = 0;
}

void TMemoryStream::SaveToFile(const std::string& path) const {
    FileHandle file(std::fopen(path.c_str(), "wb"));
    if (!file) FileError(path, errno);
    // An empty stream skips fwrite but still leaves a created or truncated file of zero bytes.
    if (!FBytes.empty() && std::fwrite(FBytes.data(), 1, FBytes.size(), file.get()) != FBytes.size()) {
        FileError(path, errno);
    }
    // The handle is released first so FileCloser does not close it twice. The result of fclose is
    // checked because flushing buffered bytes can fail there.
    if (std::fclose(file.release()) != 0) FileError(path, errno);
}

}  // namespace dral
