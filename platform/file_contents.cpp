// Whole-file reading and replacement over POSIX file descriptors.
#include "platform/file_contents.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/file_descriptor.h"
#include "platform/text_file.h"

namespace dral {

namespace {

std::atomic<TRenameFunction> renameFunction{nullptr};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Creates a new file named after `path` with a suffix no other writer uses (process id and a
// counter), with `mode` (less the process's umask); -1 with errno on failure.
int OpenTemporaryBeside(const std::string& path, std::string& temporary, unsigned mode) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        RaiseInOutErrorFromErrno(errno);
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            RaiseInOutErrorFromErrno(errno);
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

void ReplaceFileContents(const std::string& path, std::string_view bytes, unsigned mode) {
    std::string temporary;
    FileDescriptor file(OpenTemporaryBeside(path, temporary, mode));
    if (file.get() < 0) RaiseInOutErrorFromErrno(errno);
    const auto fail = [&](int error) {
        ::unlink(temporary.c_str());
        RaiseInOutErrorFromErrno(error);
    };
    if (!WriteAll(file.get(), bytes)) fail(errno);
    if (::fsync(file.get()) != 0) fail(errno);
    if (file.Close() != 0) fail(errno);
    const TRenameFunction rename = renameFunction.load();
    if ((rename ? rename : &std::rename)(temporary.c_str(), path.c_str()) != 0) fail(errno);
}

TRenameFunction SetRenameFunctionForTests(TRenameFunction rename) { return renameFunction.exchange(rename); }

}  // namespace dral
