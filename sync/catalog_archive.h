// The downloaded catalogue made the data folder's catalogue: the archive kept as csv.zip and its
// files unpacked into the CSV folder. Both are replaced together, only once the whole archive
// has unpacked into a temporary folder beside them; a refused or failed archive leaves the old
// ones as they were.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/exception.h"

namespace dral {

// An archive that is refused: not a zip archive, damaged, holding an entry that would leave its
// folder, is a symbolic link or has a name too long for the file system, or passing a cap.
DRAL_DECLARE_EXCEPTION(ECatalogArchiveError, Exception);

// Caps on what an archive may unpack to. The bytes are counted while inflating, whatever sizes
// the archive declares.
struct TCatalogArchiveLimits {
    std::uint64_t maxEntryBytes = std::uint64_t{1} << 30;  // per file
    std::uint64_t maxTotalBytes = std::uint64_t{4} << 30;  // all files together
    std::uint64_t maxEntries = 100000;                     // entries of every kind
};

// What an entry's name makes of it. Only bare names are unpacked (as regular files); names in a
// subfolder and directory entries are skipped, since nothing reads them; a name that would leave
// the folder (empty, absolute, with "..", a backslash, a drive letter or NUL) refuses the archive.
enum class TArchiveEntryKind { File, Skipped, Refused };
TArchiveEntryKind ClassifyArchiveEntryName(std::string_view name);

// Saves `archive` as csv.zip in the data folder (CaseHelpers::GetDralDataPath) and its files in
// the CSV folder there, both replacing what was there. Leftovers of an earlier run that crashed
// midway are removed first. Raises ECatalogArchiveError for a refused archive and EInOutError
// when the file system fails; in both cases csv.zip and CSV stay as they were and no temporary
// file stays.
void InstallCatalogArchive(std::string_view archive, const TCatalogArchiveLimits& limits);
// The same with CatalogArchiveLimits().
void InstallCatalogArchive(std::string_view archive);

// The caps the download uses: the defaults above unless a test lowered them.
TCatalogArchiveLimits CatalogArchiveLimits();
void SetCatalogArchiveLimitsForTesting(const TCatalogArchiveLimits& limits);

// Tests only: replaces the renames that put the new files in place (0 on success, -1 with errno
// set on failure); null restores SystemCatalogRename. Returns the previous one.
enum class TRenameKind {
    Replace,   // `to` is replaced when it exists
    Exchange,  // both must exist and trade places
};
using TCatalogRenameFunction = int (*)(const char* from, const char* to, TRenameKind kind);
TCatalogRenameFunction SetCatalogRenameFunctionForTests(TCatalogRenameFunction rename);
// The system's renames: rename(2), and renameat2(2) with RENAME_EXCHANGE (EINVAL where the file
// system cannot exchange).
int SystemCatalogRename(const char* from, const char* to, TRenameKind kind);

}  // namespace dral
