// Whole-file reading and replacement over POSIX file descriptors.
#include "platform/file_contents.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/file_descriptor.h"
#include "platform/text_file.h"

namespace dral {

namespace {

// Null means std::rename; tests swap in their own function through SetRenameFunctionForTests.
std::atomic<TRenameFunction> renameFunction{nullptr};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // Partial writes resume where they stopped, and EINTR retries. Other failures return false
        // with errno left from write.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Creates a new file in the folder of `path` under a short name of its own that no other writer
// uses (process id and a counter), with `mode` (less the process's umask); -1 with errno on
// failure. The name does not grow with the target's: a target name near the file system's limit
// would otherwise leave no room for a suffix.
int OpenTemporaryBeside(const std::string& path, std::string& temporary, unsigned mode) {
    // Shared by all threads and calls, so each name within one process differs even for concurrent
    // writers.
    static std::atomic<unsigned> counter{0};
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const std::string prefix = folder.empty() ? std::string() : folder + "/";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = prefix + ".dral-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        // Only a name collision (EEXIST) moves on to the next number. After 100 collisions the
        // result is -1 with errno still EEXIST.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        // A missing file gives nullopt rather than an error; any other open or read failure
        // raises.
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
    // errno is passed in before unlink runs, so unlink cannot change the error that is raised.
    const auto fail = [&](int error) {
        ::unlink(temporary.c_str());
        RaiseInOutErrorFromErrno(error);
    };
    if (!WriteAll(file.get(), bytes)) fail(errno);
    // The data is flushed and the close is checked before the rename, so a failure to store the
    // bytes leaves the target file as it was.
    if (::fsync(file.get()) != 0) fail(errno);
    if (file.Close() != 0) fail(errno);
    const TRenameFunction rename = renameFunction.load();
    if ((rename ? rename : &std::rename)(temporary.c_str(), path.c_str()) != 0) fail(errno);
}

void SyncDirectory(const std::string& path) {
    FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) RaiseInOutErrorFromErrno(errno);
    // Syncing the folder makes the renames within it durable. EINVAL, which is returned where a
    // directory cannot be synced, is ignored.
    if (::fsync(folder.get()) != 0 && errno != EINVAL) RaiseInOutErrorFromErrno(errno);
}

bool IsFileNameFailure(const EInOutError& error) {
    // The input-output error numbers of these are their errno values.
    const int code = error.ErrorCode();
    return code == ENAMETOOLONG || code == EINVAL || code == EILSEQ;
}

// Blocks while inFlight_ writes are pending, waiting on the oldest each time. It then records the
// target's folder and runs ReplaceFileContents on a thread of its own.
void TWholeFileWriter::Write(std::string path, std::string bytes, unsigned mode) {
    while (pending_.size() >= inFlight_) WaitForOldest();
    // Each distinct folder is recorded once for Finish to sync; a bare file name means the working
    // folder.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) folders_.push_back(std::move(folder));
    // path is copied here before the lambda's capture moves it away.
    std::string target = path;
    pending_.push_back({std::move(target), std::async(std::launch::async, [path = std::move(path),
                                                                        bytes = std::move(bytes), mode] {
                            ReplaceFileContents(path, bytes, mode);
                        })});
}

void TWholeFileWriter::Finish() {
    while (!pending_.empty()) WaitForOldest();
    // Folders are synced only after every pending write has finished, so the renames they record
    // have already happened.
    for (const std::string& folder : folders_) SyncDirectory(folder);
    folders_.clear();
}

void TWholeFileWriter::WaitForOldest() {
    // The entry is removed before get(), so a rethrown error does not leave it queued for the next
    // wait.
    Pending oldest = std::move(pending_.front());
    pending_.pop_front();
    try {
        oldest.written.get();
    } catch (const EInOutError& error) {
        // A handler that returns true swallows the error; errors other than EInOutError pass
        // straight through.
        if (failureHandler_ && failureHandler_(oldest.path, error)) return;
        throw;
    }
}

// Returns the function it replaces, so a test can put it back.
TRenameFunction SetRenameFunctionForTests(TRenameFunction rename) { return renameFunction.exchange(rename); }

}  // namespace dral
