// The one wrapper around the SQLite C API: a connection on one file, prepared statements with
// typed binding and reading, and the error every failing call raises (naming the file and
// SQLite's own message). Nothing else in the project calls sqlite3_* directly.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace dral {

// A failure of the local database: the message names the file.
class ELocalDatabaseError : public std::runtime_error {
public:
    ELocalDatabaseError(const std::string& message, int code = 0) : std::runtime_error(message), code_(code) {}
    // SQLite's primary result code (SQLITE_BUSY, SQLITE_NOTADB...), 0 for our own checks.
    int code() const { return code_; }

private:
    int code_;
};

// One column value as SQLite holds it: NULL, an integer, a real or a text.
using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;

class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, std::string_view sql, const std::string& fileName);
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    ~SqliteStatement();

    // Binds by 1-based index.
    void Bind(int index, const SqlValue& value);
    // One step: True while a row is there.
    [[nodiscard]] bool Step();
    // Runs to its end and resets (a statement without rows).
    void Execute();
    void Reset();

    int ColumnCount() const;
    std::string ColumnName(int index) const;
    SqlValue Column(int index) const;
    bool IsNull(int index) const;
    int64_t ColumnInt(int index) const;
    std::string ColumnText(int index) const;

private:
    [[noreturn]] void Fail(int code) const;

    sqlite3_stmt* statement_ = nullptr;
    sqlite3* db_ = nullptr;
    const std::string* fileName_ = nullptr;
};

// How a connection opens its file.
enum class OpenMode { ExistingFile, CreateIfMissing };

class SqliteConnection {
public:
    // Opens `fileName` for reading and writing; ELocalDatabaseError when it cannot, when it is
    // only readable, or when it is not a database (checked by reading its header).
    SqliteConnection(std::string fileName, OpenMode mode, int busyTimeoutMs);
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection();

    const std::string& fileName() const { return fileName_; }
    sqlite3* handle() const { return db_; }

    void Execute(std::string_view sql);
    SqliteStatement Prepare(std::string_view sql);
    // The first column of the first row, or NULL when there is none.
    SqlValue QueryValue(std::string_view sql);
    int64_t Changes() const;
    bool InTransaction() const;

    // Foreign-key enforcement; SQLite ignores the switch inside a transaction, so switching
    // while one is open raises instead of silently doing nothing.
    void SetForeignKeys(bool on);

    // Copies the whole database to `target` (made readable and writable by its owner only).
    void BackupTo(const std::string& target);

    [[noreturn]] void Fail(int code, std::string_view what) const;

private:
    std::string fileName_;
    sqlite3* db_ = nullptr;
};

// Makes an empty file readable and writable by its owner only; False when it already exists.
bool CreateOwnerOnlyFile(const std::string& fileName);

// A write transaction (BEGIN IMMEDIATE), or a savepoint when one is already open; rolled back
// by the destructor unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection);
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    ~SqliteTransaction();
    void Commit();

private:
    SqliteConnection& connection_;
    std::string savepoint_;
    bool open_ = true;
};

}  // namespace dral
