// The fault-injection VFS; see fault_vfs.h. Each file is the shim's header followed by the
// real VFS's file, whose methods every call but Open and Write reaches unchanged.
#include "tests/localdb/fault_vfs.h"

#include <cstddef>

namespace dral::testing {

// SQLite hands the shim a pointer to this header. Because base comes first, that pointer can be
// cast to File*, and owner lets the static Write find its FaultVfs.
struct FaultVfs::File {
    sqlite3_file base;
    FaultVfs* owner;
    // The real file follows, aligned like any sqlite3_file.
};

namespace {

// The header size, rounded up to a multiple of max_align_t's alignment so the real file after it
// is aligned. With 8-byte pointers and a 16-byte alignment, 8 + 8 = 16 stays 16.
constexpr std::size_t kHeader = (sizeof(sqlite3_file) + sizeof(void*) + alignof(std::max_align_t) - 1) /
                                alignof(std::max_align_t) * alignof(std::max_align_t);

}  // namespace

// The real VFS's file starts kHeader bytes past the shim's header.
sqlite3_file* FaultVfs::Real(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kHeader);
}

FaultVfs* FaultVfs::Of(sqlite3_file* file) { return reinterpret_cast<File*>(file)->owner; }

// Each method is a captureless lambda, so it converts to the plain function pointer that
// sqlite3_io_methods holds.
#define DRAL_FORWARD(name, signature, call) \
    methods_.name = [] signature { return Real(file)->pMethods->name call; };

FaultVfs::FaultVfs() {
    // The default VFS is copied, so every VFS-level call other than xOpen stays the real one.
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "dral-fault";
    // SQLite allocates szOsFile bytes per file, so room is made for the header plus the real file.
    vfs_.szOsFile = static_cast<int>(kHeader) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &Open;

    // Version 1 methods only; the shared-memory and fetch methods of later versions stay unset.
    methods_.iVersion = 1;
    DRAL_FORWARD(xClose, (sqlite3_file * file), (Real(file)))
    DRAL_FORWARD(xRead, (sqlite3_file * file, void* data, int amount, sqlite3_int64 offset),
                 (Real(file), data, amount, offset))
    methods_.xWrite = &Write;
    DRAL_FORWARD(xTruncate, (sqlite3_file * file, sqlite3_int64 size), (Real(file), size))
    DRAL_FORWARD(xSync, (sqlite3_file * file, int flags), (Real(file), flags))
    DRAL_FORWARD(xFileSize, (sqlite3_file * file, sqlite3_int64 * size), (Real(file), size))
    DRAL_FORWARD(xLock, (sqlite3_file * file, int level), (Real(file), level))
    DRAL_FORWARD(xUnlock, (sqlite3_file * file, int level), (Real(file), level))
    DRAL_FORWARD(xCheckReservedLock, (sqlite3_file * file, int* out), (Real(file), out))
    DRAL_FORWARD(xFileControl, (sqlite3_file * file, int op, void* arg), (Real(file), op, arg))
    DRAL_FORWARD(xSectorSize, (sqlite3_file * file), (Real(file)))
    DRAL_FORWARD(xDeviceCharacteristics, (sqlite3_file * file), (Real(file)))
    sqlite3_vfs_register(&vfs_, 1);
}

#undef DRAL_FORWARD

FaultVfs::~FaultVfs() {
    sqlite3_vfs_unregister(&vfs_);
    // Makes the real VFS the default again.
    sqlite3_vfs_register(real_, 1);
}

int FaultVfs::Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* self = static_cast<FaultVfs*>(vfs->pAppData);
    // Only main database files are forced read-only: READWRITE and CREATE are cleared and READONLY
    // is set.
    if (self->readOnly_ && (flags & SQLITE_OPEN_MAIN_DB))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    sqlite3_file* real = Real(file);
    // The real VFS opens its file in the memory just past the header.
    const int code = self->real_->xOpen(self->real_, name, real, flags, outFlags);
    auto* shim = reinterpret_cast<File*>(file);
    shim->owner = self;
    // Without methods SQLite does not close the file (the real open failed).
    shim->base.pMethods = real->pMethods ? &self->methods_ : nullptr;
    return code;
}

int FaultVfs::Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    FaultVfs* self = Of(file);
    if (self->writesLeft_ == 0) {
        self->failed_ = true;
        return SQLITE_FULL;
    }
    // A negative count never reaches 0, so every write passes. With FailWritesAfter(2), two writes
    // pass (2, then 1, then 0); the third and every later one return SQLITE_FULL.
    if (self->writesLeft_ > 0) --self->writesLeft_;
    return Real(file)->pMethods->xWrite(Real(file), data, amount, offset);
}

}  // namespace dral::testing
