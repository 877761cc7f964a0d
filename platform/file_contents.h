// Whole-file reading and the safe replacement of a file that matters: the new content goes to a
// temporary file beside the old one, reaches the disk, and only then is renamed over it, so a
// failure at any step leaves the old file whole. Failures raise EInOutError (text_file.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dral {

// The file's bytes; nothing when no file of that name exists.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Makes `bytes` the whole content of `path`, creating the file when it is missing. On failure the
// temporary file is removed and the old file (if any) is unchanged. The file gets `mode` (less
// the process's umask): 0600 keeps it to its owner.
void ReplaceFileContents(const std::string& path, std::string_view bytes, unsigned mode = 0666);

// Tests only: replaces the rename that ends ReplaceFileContents (0 on success, -1 with errno set
// on failure); null restores the system's. Returns the previous one.
using TRenameFunction = int (*)(const char* from, const char* to);
TRenameFunction SetRenameFunctionForTests(TRenameFunction rename);

}  // namespace dral
