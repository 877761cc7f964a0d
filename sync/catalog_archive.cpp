// Unpacking the catalogue archive with libzip into a temporary folder, then putting the folder
// and the archive in place by renames.
#include "sync/catalog_archive.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/file_descriptor.h"
#include "platform/log.h"
#include "platform/text_file.h"
#include "serialization/data_paths.h"

namespace dral {
namespace {

namespace fs = std::filesystem;

// Every temporary name in the data folder starts so; what a crashed run left goes at the next one.
constexpr std::string_view kTemporaryPrefix = ".catalogue-";
constexpr char kArchiveName[] = "csv.zip";
constexpr char kFolderName[] = "CSV";

std::atomic<TCatalogRenameFunction> renameFunction{nullptr};

struct LimitsHolder {
    std::mutex mutex;
    TCatalogArchiveLimits limits;
};
LimitsHolder& Limits() {
    static LimitsHolder holder;
    return holder;
}

[[noreturn]] void Refuse(const std::string& why) {
    throw ECatalogArchiveError("The catalogue archive is refused: " + why);
}

int Rename(const fs::path& from, const fs::path& to, TRenameKind kind) {
    const TCatalogRenameFunction rename = renameFunction.load();
    return (rename ? rename : &SystemCatalogRename)(from.c_str(), to.c_str(), kind);
}

// --- libzip handles ------------------------------------------------------------------------------

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveCloser>;
using EntryHandle = std::unique_ptr<zip_file_t, EntryCloser>;

// The archive read straight from `bytes` (not copied), with the consistency checks on.
ArchiveHandle OpenArchive(std::string_view bytes) {
    // libzip takes an empty source for an empty archive; an empty download is no archive.
    if (bytes.empty()) Refuse("the download is empty");
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFreer> source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error));
    if (!source) {
        const std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        Refuse(message);
    }
    ArchiveHandle archive(zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        const std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        Refuse(message);
    }
    // The archive owns its source now.
    source.release();
    zip_error_fini(&error);
    return archive;
}

struct EntryToUnpack {
    zip_uint64_t index;
    std::string name;
};

bool IsSymbolicLink(zip_t* archive, zip_uint64_t index, bool& isDirectory) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    isDirectory = false;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    if (system != ZIP_OPSYS_UNIX && system != ZIP_OPSYS_OS_X) return false;
    const mode_t mode = static_cast<mode_t>(attributes >> 16);
    isDirectory = S_ISDIR(mode);
    return S_ISLNK(mode);
}

// The regular files to unpack, in archive order; refuses the archive before anything is written
// when one entry is not acceptable.
std::vector<EntryToUnpack> EntriesToUnpack(zip_t* archive, const TCatalogArchiveLimits& limits) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) Refuse("its entries cannot be counted");
    if (static_cast<std::uint64_t>(count) > limits.maxEntries)
        Refuse("it holds " + std::to_string(count) + " entries, more than " + std::to_string(limits.maxEntries));
    std::vector<EntryToUnpack> entries;
    std::set<std::string> names;
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        // libzip hands names over as C strings and turns a NUL inside a stored name into a blank.
        const char* stored = zip_get_name(archive, index, 0);
        if (!stored) Refuse(std::string("an entry name cannot be read: ") + zip_strerror(archive));
        const std::string name = stored;
        bool isDirectory = false;
        if (IsSymbolicLink(archive, index, isDirectory)) Refuse("the entry \"" + name + "\" is a symbolic link");
        switch (ClassifyArchiveEntryName(name)) {
            case TArchiveEntryKind::Refused: Refuse("the entry \"" + name + "\" would leave its folder");
            case TArchiveEntryKind::Skipped: continue;
            case TArchiveEntryKind::File: break;
        }
        if (isDirectory) continue;
        if (!names.insert(name).second) Refuse("the entry \"" + name + "\" is there twice");
        entries.push_back({index, name});
    }
    return entries;
}

// --- file system helpers -----------------------------------------------------------------------

void WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            RaiseInOutErrorFromErrno(errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void SyncAndClose(FileDescriptor& fd) {
    if (::fsync(fd.get()) != 0) RaiseInOutErrorFromErrno(errno);
    if (fd.Close() != 0) RaiseInOutErrorFromErrno(errno);
}

// A file or folder under a temporary name in the data folder, removed with everything in it
// when the object goes unless it was handed over.
class TemporaryPath {
public:
    enum class Kind { File, Folder };
    TemporaryPath(const fs::path& folder, std::string_view role, Kind kind) {
        std::string pattern = (folder / (std::string(kTemporaryPrefix) + std::string(role) + "-XXXXXX")).string();
        if (kind == Kind::Folder) {
            if (!::mkdtemp(pattern.data())) RaiseInOutErrorFromErrno(errno);
        } else {
            const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (fd < 0) RaiseInOutErrorFromErrno(errno);
            ::close(fd);
        }
        path_ = pattern;
    }
    ~TemporaryPath() {
        if (path_.empty()) return;
        std::error_code error;
        fs::remove_all(path_, error);
        if (error) Log("Cannot remove " + path_.string() + ": " + error.message());
    }
    TemporaryPath(const TemporaryPath&) = delete;
    TemporaryPath& operator=(const TemporaryPath&) = delete;

    const fs::path& path() const { return path_; }
    // The path no longer holds anything of ours (it was renamed away).
    void Release() { path_.clear(); }

private:
    fs::path path_;
};

// What a run that stopped midway left in the data folder.
void RemoveLeftovers(const fs::path& dataFolder) {
    std::error_code error;
    for (fs::directory_iterator it(dataFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(kTemporaryPrefix)) continue;
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
        if (removeError) Log("Cannot remove " + it->path().string() + ": " + removeError.message());
    }
}

// libzip checks the CRC of the bytes it inflates only once there were some: an entry that reads
// empty while its headers give the CRC of some content (any CRC but 0) is damaged, and other zip
// readers refuse it too.
void CheckEmptyEntry(zip_t* archive, const EntryToUnpack& entry) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, entry.index, 0, &stat) != 0)
        Refuse("the entry \"" + entry.name + "\" cannot be read: " + zip_strerror(archive));
    if ((stat.valid & ZIP_STAT_CRC) == 0 || stat.crc == 0) return;
    zip_error_t error;
    zip_error_init_with_code(&error, ZIP_ER_CRC);
    const std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    Refuse("the entry \"" + entry.name + "\" is damaged: " + message);
}

// Inflates one entry into a new file of `folder`, counting the bytes as they come.
void UnpackEntry(zip_t* archive, const EntryToUnpack& entry, int folder, const TCatalogArchiveLimits& limits,
                 std::uint64_t& total) {
    EntryHandle source(zip_fopen_index(archive, entry.index, 0));
    if (!source) Refuse("the entry \"" + entry.name + "\" cannot be read: " + zip_strerror(archive));
    FileDescriptor file(::openat(folder, entry.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.get() < 0) {
        // A name longer than the file system allows is the archive's fault, not the disk's.
        if (errno == ENAMETOOLONG)
            Refuse("the name of the entry \"" + entry.name + "\" is too long for the file system");
        RaiseInOutErrorFromErrno(errno);
    }
    std::uint64_t written = 0;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const zip_int64_t got = zip_fread(source.get(), buffer.data(), buffer.size());
        if (got == 0) break;
        if (got < 0) Refuse("the entry \"" + entry.name + "\" is damaged: " + zip_file_strerror(source.get()));
        written += static_cast<std::uint64_t>(got);
        total += static_cast<std::uint64_t>(got);
        if (written > limits.maxEntryBytes)
            Refuse("the entry \"" + entry.name + "\" unpacks to more than " + std::to_string(limits.maxEntryBytes) +
                   " bytes");
        if (total > limits.maxTotalBytes)
            Refuse("its entries unpack to more than " + std::to_string(limits.maxTotalBytes) + " bytes");
        WriteAll(file.get(), buffer.data(), static_cast<std::size_t>(got));
    }
    if (written == 0) CheckEmptyEntry(archive, entry);
    SyncAndClose(file);
}

// After it `a` holds what `b` held and `b` what `a` held. Where the file system cannot exchange
// in one step, three renames do it, undone as far as they went when one fails. A folder set aside
// that cannot be taken back is kept (the next run removes it) rather than lose what it holds.
void Exchange(const fs::path& a, const fs::path& b, const fs::path& dataFolder) {
    if (Rename(a, b, TRenameKind::Exchange) == 0) return;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) RaiseInOutErrorFromErrno(errno);
    TemporaryPath aside(dataFolder, "aside", TemporaryPath::Kind::Folder);
    if (Rename(b, aside.path(), TRenameKind::Replace) != 0) RaiseInOutErrorFromErrno(errno);
    const auto fail = [&](int error) {
        if (Rename(aside.path(), b, TRenameKind::Replace) != 0) Log("Cannot take back " + b.string());
        aside.Release();
        RaiseInOutErrorFromErrno(error);
    };
    if (Rename(a, b, TRenameKind::Replace) != 0) fail(errno);
    if (Rename(aside.path(), a, TRenameKind::Replace) != 0) {
        const int error = errno;
        if (Rename(b, a, TRenameKind::Replace) != 0) Log("Cannot take back " + a.string());
        fail(error);
    }
    aside.Release();
}

// Makes the renames in `folder` durable; the catalogue is in place already, so a failure is only
// logged.
void SyncFolder(const fs::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0)
        Log("Cannot flush " + folder.string() + ": " + std::error_code(errno, std::generic_category()).message());
}

}  // namespace

TArchiveEntryKind ClassifyArchiveEntryName(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.front() == '/')
        return TArchiveEntryKind::Refused;
    if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return TArchiveEntryKind::Refused;
    bool inFolder = false;
    for (std::size_t start = 0;;) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part == "..") return TArchiveEntryKind::Refused;
        if (slash == std::string_view::npos) break;
        inFolder = true;
        start = slash + 1;
    }
    if (inFolder || name == ".") return TArchiveEntryKind::Skipped;
    return TArchiveEntryKind::File;
}

void InstallCatalogArchive(std::string_view archiveBytes, const TCatalogArchiveLimits& limits) {
    const fs::path dataFolder = CaseHelpers::GetDralDataPath();
    RemoveLeftovers(dataFolder);
    const ArchiveHandle archive = OpenArchive(archiveBytes);
    const std::vector<EntryToUnpack> entries = EntriesToUnpack(archive.get(), limits);

    TemporaryPath unpacked(dataFolder, "unpack", TemporaryPath::Kind::Folder);
    {
        FileDescriptor folder(::open(unpacked.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() < 0) RaiseInOutErrorFromErrno(errno);
        std::uint64_t total = 0;
        for (const EntryToUnpack& entry : entries) UnpackEntry(archive.get(), entry, folder.get(), limits, total);
        if (::fsync(folder.get()) != 0) RaiseInOutErrorFromErrno(errno);
    }
    TemporaryPath savedArchive(dataFolder, "zip", TemporaryPath::Kind::File);
    {
        FileDescriptor file(::open(savedArchive.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (file.get() < 0) RaiseInOutErrorFromErrno(errno);
        WriteAll(file.get(), archiveBytes.data(), archiveBytes.size());
        SyncAndClose(file);
    }

    // The folders trade places first, since an exchange can be undone; the archive's rename comes
    // last. Afterwards the temporary folder holds the old catalogue and goes with it.
    const fs::path folder = dataFolder / kFolderName;
    std::error_code error;
    const bool hadFolder = fs::symlink_status(folder, error).type() != fs::file_type::not_found;
    if (hadFolder) {
        Exchange(unpacked.path(), folder, dataFolder);
    } else {
        if (Rename(unpacked.path(), folder, TRenameKind::Replace) != 0) RaiseInOutErrorFromErrno(errno);
    }
    if (Rename(savedArchive.path(), dataFolder / kArchiveName, TRenameKind::Replace) != 0) {
        const int renameError = errno;
        if (hadFolder) {
            try {
                Exchange(unpacked.path(), folder, dataFolder);
            } catch (const EInOutError&) {
                // The old catalogue is in the temporary folder; keep it for whoever looks.
                unpacked.Release();
                Log("Cannot take back the old catalogue folder " + folder.string());
            }
        } else if (Rename(folder, unpacked.path(), TRenameKind::Replace) != 0) {
            Log("Cannot take back the new catalogue folder " + folder.string());
        }
        RaiseInOutErrorFromErrno(renameError);
    }
    savedArchive.Release();
    if (!hadFolder) unpacked.Release();
    SyncFolder(dataFolder);
}

void InstallCatalogArchive(std::string_view archive) { InstallCatalogArchive(archive, CatalogArchiveLimits()); }

TCatalogArchiveLimits CatalogArchiveLimits() {
    LimitsHolder& holder = Limits();
    std::lock_guard lock(holder.mutex);
    return holder.limits;
}

void SetCatalogArchiveLimitsForTesting(const TCatalogArchiveLimits& limits) {
    LimitsHolder& holder = Limits();
    std::lock_guard lock(holder.mutex);
    holder.limits = limits;
}

TCatalogRenameFunction SetCatalogRenameFunctionForTests(TCatalogRenameFunction rename) {
    return renameFunction.exchange(rename);
}

int SystemCatalogRename(const char* from, const char* to, TRenameKind kind) {
    if (kind == TRenameKind::Exchange) return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
    return ::rename(from, to);
}

}  // namespace dral
