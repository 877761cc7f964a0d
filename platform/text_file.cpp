// Text files over the C library's buffered files; the errno of a failed open picks the
// platform's input-output error number.
#include "platform/text_file.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "platform/code_page_1252.h"
#include "platform/file_contents.h"
#include "platform/utf.h"

namespace dral {

// Codes 2 to 105 have fixed messages; every other code is formatted with its number.
UString InOutErrorMessage(int code) {
    switch (code) {
        case 2: return u"File not found";
        case 3: return u"Path not found";
        case 4: return u"Too many open files";
        case 5: return u"File access denied";
        case 100: return u"Read beyond end of file";
        case 101: return u"Disk full";
        case 103: return u"File not open";
        case 104: return u"File not open for input";
        case 105: return u"File not open for output";
        default: return UString::FromUtf8("I/O error " + std::to_string(code));
    }
}

void RaiseInOutError(int code) { throw EInOutError(code, InOutErrorMessage(code)); }

namespace {

// Maps a C library errno to the platform's numbers: permission-like errors become 5 and a full
// disk 101; another positive errno passes through unchanged, while 0 or a negative value becomes
// 5.
int CodeOfErrno(int error) {
    switch (error) {
        case ENOENT: return 2;
        case ENOTDIR: return 3;
        case EMFILE:
        case ENFILE: return 4;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS: return 5;
        case ENOSPC: return 101;
        default: return error > 0 ? error : 5;
    }
}

// Bytes are paired into code units in the given byte order, so 41 00 gives 'A' little-endian and
// U+4100 big-endian.
std::u16string Utf16FromBytes(std::string_view bytes, bool big_endian) {
    std::u16string text;
    text.reserve(bytes.size() / 2 + 1);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        text.push_back(static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first));
    }
    // A last lone byte is no code unit.
    if (bytes.size() % 2 != 0) text.push_back(u'\uFFFD');
    return text;
}

}  // namespace

void RaiseInOutErrorFromErrno(int error) { RaiseInOutError(CodeOfErrno(error)); }

UString LoadTextFile(const UString& name) {
    const std::string path = name.ToUtf8();
    // An empty name and an unreadable file both raise error 2.
    if (path.empty()) RaiseInOutError(2);
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) RaiseInOutError(2);
    return UString(DecodeTextBytes(*bytes));
}

std::u16string DecodeTextBytes(std::string_view bytes, UnmarkedText unmarked) {
    // Byte-order marks are checked before the unmarked rule, so a marked file ignores `unmarked`;
    // the UTF-8 mark's three bytes are dropped.
    if (bytes.starts_with("\xEF\xBB\xBF")) return Utf8ToUtf16(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) return Utf16FromBytes(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return Utf16FromBytes(bytes.substr(2), true);
    if (unmarked == UnmarkedText::Utf8Else1252 && !IsValidUtf8(bytes)) return FromWindows1252(bytes).ToU16String();
    return Utf8ToUtf16(bytes);
}

TTextFile::~TTextFile() = default;

void TTextFile::Assign(const UString& name) {
    // The length check comes first, so a rejected name leaves any open file and the old name
    // untouched.
    if (name.Length() > kMaxNameLength) RaiseInOutError(2);
    // Resetting the pointer closes an open file through Closer, which ignores fclose's result.
    file_.reset();
    mode_ = Mode::Closed;
    name_ = name;
}

void TTextFile::Open(const char* mode, Mode newMode) {
    // Any open file is closed and the mode cleared first, so a failed open leaves the record
    // closed.
    file_.reset();
    mode_ = Mode::Closed;
    const std::string path = name_.ToUtf8();
    if (path.empty()) RaiseInOutError(2);
    // errno is cleared so that an fopen failure that sets no errno maps to 0, which CodeOfErrno
    // turns into 5.
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) RaiseInOutError(CodeOfErrno(errno));
    file_.reset(f);
    mode_ = newMode;
}

// Binary modes stop the C library from translating line breaks, so WriteLn writes exactly one LF
// and ReadLn sees the raw CR and LF bytes.
void TTextFile::Reset() { Open("rb", Mode::Input); }
void TTextFile::Rewrite() { Open("wb", Mode::Output); }
void TTextFile::Append() { Open("ab", Mode::Output); }

void TTextFile::Close() {
    RequireOpen();
    // The pointer is released before fclose so the unique_ptr cannot close it again, and the mode
    // is Closed even when fclose fails with error 101.
    std::FILE* f = file_.release();
    mode_ = Mode::Closed;
    if (std::fclose(f) != 0) RaiseInOutError(101);
}

void TTextFile::RequireOpen() const {
    if (mode_ == Mode::Closed) RaiseInOutError(103);
}

void TTextFile::RequireInput() const {
    RequireOpen();
    if (mode_ != Mode::Input) RaiseInOutError(104);
}

void TTextFile::RequireOutput() const {
    RequireOpen();
    if (mode_ != Mode::Output) RaiseInOutError(105);
}

void TTextFile::Write(std::u16string_view text) {
    RequireOutput();
    const std::string bytes = Utf16ToUtf8(text);
    // A short write or a failed flush both report error 101.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size() || std::fflush(file_.get()) != 0)
        RaiseInOutError(101);
}

void TTextFile::WriteLn(std::u16string_view text) {
    RequireOutput();
    std::string bytes = Utf16ToUtf8(text);
    bytes += '\n';
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size() || std::fflush(file_.get()) != 0)
        RaiseInOutError(101);
}

UString TTextFile::ReadLn() {
    RequireInput();
    std::string bytes;
    for (;;) {
        int c = std::fgetc(file_.get());
        if (c == EOF) break;
        if (c == '\n') break;
        // A CR ends the line; a following LF is consumed as part of the break, any other byte is
        // pushed back for the next read.
        if (c == '\r') {
            int next = std::fgetc(file_.get());
            if (next != '\n' && next != EOF) std::ungetc(next, file_.get());
            break;
        }
        bytes += static_cast<char>(c);
    }
    // ferror separates a read failure (error 100) from a plain end of file, which just ends the
    // line.
    if (std::ferror(file_.get())) RaiseInOutError(100);
    return UString(Utf8ToUtf16(bytes));
}

bool TTextFile::Eof() {
    RequireInput();
    // Reads one byte ahead and pushes it back, so only a file open for input can answer.
    int c = std::fgetc(file_.get());
    if (c == EOF) return true;
    std::ungetc(c, file_.get());
    return false;
}

std::int64_t TTextFile::FilePos() {
    RequireOpen();
    long pos = std::ftell(file_.get());
    if (pos < 0) RaiseInOutError(CodeOfErrno(errno));
    return pos;
}

std::int64_t TTextFile::FileSize() {
    RequireOpen();
    std::FILE* f = file_.get();
    // The current position is saved, the end is found with a seek, and the position is restored; a
    // file at byte 10 of 50 reports 50 and stays at 10.
    long pos = std::ftell(f);
    if (pos < 0 || std::fseek(f, 0, SEEK_END) != 0) RaiseInOutError(CodeOfErrno(errno));
    long size = std::ftell(f);
    if (std::fseek(f, pos, SEEK_SET) != 0 || size < 0) RaiseInOutError(CodeOfErrno(errno));
    return size;
}

}  // namespace dral
