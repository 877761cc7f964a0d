// A SQLite VFS shim for fault injection, installed as the default VFS while it lives: it passes
// every call to the real one, and on request reports database files as read-only (tests run as
// root, where file modes stop nothing) or fails every write after the n-th with "disk full".
#pragma once

#include <sqlite3.h>

namespace dral::testing {

class FaultVfs {
public:
    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // Main database files opened from now on can only be read.
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Writes after the next `count` fail with SQLITE_FULL; a negative count lets all through.
    void FailWritesAfter(int count) {
        writesLeft_ = count;
        failed_ = false;
    }
    // A write was refused since the last FailWritesAfter.
    bool Failed() const { return failed_; }

private:
    struct File;
    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags);
    static int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset);
    static FaultVfs* Of(sqlite3_file* file);
    static sqlite3_file* Real(sqlite3_file* file);

    sqlite3_vfs vfs_{};
    sqlite3_vfs* real_ = nullptr;
    sqlite3_io_methods methods_{};
    bool readOnly_ = false;
    int writesLeft_ = -1;
    bool failed_ = false;
};

}  // namespace dral::testing
