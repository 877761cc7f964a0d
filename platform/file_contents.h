// Whole-file reading and the safe replacement of a file that matters: the new content goes to a
// temporary file beside the old one, reaches the disk, and only then is renamed over it, so a
// failure at any step leaves the old file whole. Failures raise EInOutError (text_file.h).
#pragma once

#include <cstddef>
#include <deque>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/callback.h"
#include "platform/text_file.h"

namespace dral {

// The file's bytes; nothing when no file of that name exists.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Makes `bytes` the whole content of `path`, creating the file when it is missing. On failure the
// temporary file is removed and the old file (if any) is unchanged. The file gets `mode` (less
// the process's umask): 0600 keeps it to its owner.
void ReplaceFileContents(const std::string& path, std::string_view bytes, unsigned mode = 0666);

// Whether a failure of ReplaceFileContents lies in the file's name (too long for the file
// system, or a name it does not allow), so that it stays with that name whatever the disk holds.
bool IsFileNameFailure(const EInOutError& error);

// Makes the renames and creations of files in the folder `path` reach the disk. A file system
// that cannot sync a folder (EINVAL) keeps them as it does; other failures raise EInOutError.
void SyncDirectory(const std::string& path);

// Many whole files, each written as ReplaceFileContents does, on threads of their own while the
// caller goes on (with the next download): waiting for one file's sync at a time would cost a
// disk round trip per file, and the file system commits syncs that overlap together. At most
// `inFlight` files are on their way at once (their bytes are held until written). Finish waits
// for all of them and then syncs their folders once, so that what a caller records afterwards
// ("these files are present") is never ahead of the disk.
class TWholeFileWriter {
public:
    explicit TWholeFileWriter(std::size_t inFlight = 4) : inFlight_(inFlight == 0 ? 1 : inFlight) {}
    // Waits for the files on their way (each is written whole or not at all); their failures
    // are dropped.
    ~TWholeFileWriter() = default;
    TWholeFileWriter(const TWholeFileWriter&) = delete;
    TWholeFileWriter& operator=(const TWholeFileWriter&) = delete;

    // Answers whether the failure of the file at `path` is taken care of (the writer goes on)
    // or is to be raised.
    using TFailureHandler = TCallback<bool(const std::string& path, const EInOutError& error)>;
    // Hands the failures of single files to `handler`, on the calling thread, when they are met.
    void SetFailureHandler(TFailureHandler handler) { failureHandler_ = handler; }

    // Starts writing `bytes` as the whole content of `path`; waits first while `inFlight` files
    // are on their way. Raises the failure of an earlier file (EInOutError) once, at the first
    // call that waits for it, or at Finish, unless the failure handler takes it.
    void Write(std::string path, std::string bytes, unsigned mode = 0666);
    // Waits for every file, raising the first failure the handler does not take, then syncs the
    // folders written into.
    void Finish();

private:
    struct Pending {
        std::string path;
        std::future<void> written;
    };
    void WaitForOldest();

    std::size_t inFlight_;
    TFailureHandler failureHandler_;
    std::vector<std::string> folders_;
    // Last member: its futures wait for their threads when the writer goes.
    std::deque<Pending> pending_;
};

// Tests only: replaces the rename that ends ReplaceFileContents (0 on success, -1 with errno set
// on failure); null restores the system's. Returns the previous one.
using TRenameFunction = int (*)(const char* from, const char* to);
TRenameFunction SetRenameFunctionForTests(TRenameFunction rename);

}  // namespace dral
