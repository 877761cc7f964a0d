// The platform's text-file record: a file name, an open mode and a buffered file, read and written
// line by line in UTF-8. Every operation reports failure as EInOutError with the platform's
// numbered input-output messages ("File not open", "File not found", ...).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/exception.h"
#include "platform/ustring.h"

namespace dral {

// An input-output failure; ErrorCode() is the platform's input-output error number.
class EInOutError : public Exception {
public:
    EInOutError(int code, UString message) : Exception(std::move(message)), code_(code) {}
    const char* ClassName() const override { return "EInOutError"; }
    int ErrorCode() const { return code_; }

private:
    int code_;
};

// Raises EInOutError with the message of the platform's input-output error number (2 "File not
// found", 103 "File not open", ...; others "I/O error <n>").
[[noreturn]] void RaiseInOutError(int code);
// Raises the input-output error that stands for a failed system call's errno.
[[noreturn]] void RaiseInOutErrorFromErrno(int error);
// The message RaiseInOutError uses.
UString InOutErrorMessage(int code);

// How the bytes of a text file without a byte-order mark are read.
enum class UnmarkedText {
    Utf8,
    // UTF-8 when the bytes are valid UTF-8, else the 8-bit Western code page.
    Utf8Else1252,
};

// The text of a file's bytes: a byte-order mark selects the encoding and is dropped (UTF-8
// EF BB BF, UTF-16 little-endian FF FE, big-endian FE FF); bytes without one are read as
// `unmarked` says.
std::u16string DecodeTextBytes(std::string_view bytes, UnmarkedText unmarked = UnmarkedText::Utf8);

// The whole text of a file, as the platform loads text files (DecodeTextBytes, UTF-8 without a
// mark). Raises EInOutError when the file cannot be read.
UString LoadTextFile(const UString& name);

class TTextFile {
public:
    enum class Mode { Closed, Input, Output };
    // Longest file name an assignment accepts.
    static constexpr std::int32_t kMaxNameLength = 259;

    TTextFile() = default;
    ~TTextFile();
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    // Names the file without opening it (closing an open one first); a name longer than
    // kMaxNameLength is error 2.
    void Assign(const UString& name);
    const UString& Name() const { return name_; }
    Mode OpenMode() const { return mode_; }

    // Open for reading from the start, create or empty for writing, open for writing at the end.
    void Reset();
    void Rewrite();
    void Append();
    // Closing a file that is not open is error 103.
    void Close();

    // Writes the text (UTF-8), then flushes, so the file holds everything written so far.
    void Write(std::u16string_view text);
    void WriteLn(std::u16string_view text);
    // The rest of the current line; moves past its line break ("\r\n", "\n" or "\r"). At the end
    // of the file it gives the empty text.
    UString ReadLn();
    // True at the end of a file open for reading.
    bool Eof();
    // Byte position of the next read or write, and the file's size in bytes.
    std::int64_t FilePos();
    std::int64_t FileSize();

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    void Open(const char* mode, Mode newMode);
    void RequireInput() const;
    void RequireOutput() const;
    void RequireOpen() const;

    UString name_;
    Mode mode_ = Mode::Closed;
    std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace dral
