// The SQLite wrapper; see sqlite_connection.h.
#include "localdb/sqlite_connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace dral {
namespace {

// Prefers the connection's own error text and falls back to SQLite's generic text for the code
// when there is no handle or its message is empty, as after an open that yielded no handle.
std::string Message(sqlite3* db, int code) {
    const char* text = db ? sqlite3_errmsg(db) : nullptr;
    return text && *text ? text : sqlite3_errstr(code);
}

}  // namespace

// --- statements ----------------------------------------------------------------------------------

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql, const std::string& fileName)
    : db_(db), fileName_(&fileName) {
    // The explicit byte length means the view needs no terminating NUL. The tail pointer is
    // ignored, so only the first statement in `sql` is compiled.
    const int code = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
    if (code != SQLITE_OK) Fail(code);
}

// The source is left with a null statement, so its destructor's finalize does nothing. `fileName_`
// still points at the connection's string, so a statement must not outlive its connection.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), db_(other.db_), fileName_(other.fileName_) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    // The self-check keeps a self-move from finalizing the statement it would then take back.
    if (this != &other) {
        sqlite3_finalize(statement_);
        statement_ = std::exchange(other.statement_, nullptr);
        db_ = other.db_;
        fileName_ = other.fileName_;
    }
    return *this;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::Fail(int code) const {
    // Extended result codes are on (see the constructor), so the mask keeps only the primary code:
    // SQLITE_CONSTRAINT_UNIQUE, 2067, becomes 2067 & 0xff = 19, SQLITE_CONSTRAINT.
    throw ELocalDatabaseError("Local database " + (fileName_ ? *fileName_ : std::string()) + ": " + Message(db_, code),
                              code & 0xff);
}

void SqliteStatement::Bind(int index, const SqlValue& value) {
    int code = SQLITE_OK;
    // The alternatives are tested in order, and whatever is not NULL, integer or real is bound as
    // text. SQLITE_TRANSIENT makes SQLite copy the text, so `value` may go right after the call.
    // An index outside the statement's parameters fails and throws.
    if (std::holds_alternative<std::monostate>(value)) {
        code = sqlite3_bind_null(statement_, index);
    } else if (const auto* integer = std::get_if<int64_t>(&value)) {
        code = sqlite3_bind_int64(statement_, index, *integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
        code = sqlite3_bind_double(statement_, index, *real);
    } else {
        const std::string& text = std::get<std::string>(value);
        code = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (code != SQLITE_OK) Fail(code);
}

bool SqliteStatement::Step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    // Resetting before throwing leaves the statement reusable after an error; reset's own return
    // code is not needed here.
    sqlite3_reset(statement_);
    Fail(code);
}

// Rows are discarded. The closing Reset also clears the bindings, so each later run must bind
// again.
void SqliteStatement::Execute() {
    while (Step()) {
    }
    Reset();
}

void SqliteStatement::Reset() {
    sqlite3_reset(statement_);
    // Unlike a bare sqlite3_reset, this sets every parameter back to NULL.
    sqlite3_clear_bindings(statement_);
}

int SqliteStatement::ColumnCount() const { return sqlite3_column_count(statement_); }
std::string SqliteStatement::ColumnName(int index) const { return sqlite3_column_name(statement_, index); }
bool SqliteStatement::IsNull(int index) const { return sqlite3_column_type(statement_, index) == SQLITE_NULL; }
int64_t SqliteStatement::ColumnInt(int index) const { return sqlite3_column_int64(statement_, index); }

std::string SqliteStatement::ColumnText(int index) const {
    // The text is fetched before the byte count, so the count refers to the converted text. Using
    // the count keeps embedded NULs. A NULL column gives an empty string, so callers that must
    // tell the two apart use IsNull.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index))) : std::string();
}

SqlValue SqliteStatement::Column(int index) const {
    switch (sqlite3_column_type(statement_, index)) {
        case SQLITE_NULL: return std::monostate{};
        case SQLITE_INTEGER: return sqlite3_column_int64(statement_, index);
        case SQLITE_FLOAT: return sqlite3_column_double(statement_, index);
        // BLOB columns also take this branch and come back as text.
        default: return ColumnText(index);
    }
}

// --- connection ----------------------------------------------------------------------------------

SqliteConnection::SqliteConnection(std::string fileName, OpenMode mode, int busyTimeoutMs)
    : fileName_(std::move(fileName)) {
    // NOMUTEX leaves SQLite's per-connection locking off, so one connection must not be used by
    // two threads at once. Without CreateIfMissing a missing file fails to open.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX |
                      (mode == OpenMode::CreateIfMissing ? SQLITE_OPEN_CREATE : 0);
    // SQLite can return a handle even when opening fails, which is why the catch below closes it
    // whatever the code.
    int code = sqlite3_open_v2(fileName_.c_str(), &db_, flags, nullptr);
    try {
        if (code != SQLITE_OK) Fail(code, "cannot be opened");
        // Extended codes give more precise messages; Fail masks them back to primary codes for
        // ELocalDatabaseError.
        sqlite3_extended_result_codes(db_, 1);
        // Lock waits, including BEGIN IMMEDIATE in SqliteTransaction, retry for up to this many
        // milliseconds before failing with SQLITE_BUSY.
        sqlite3_busy_timeout(db_, busyTimeoutMs);
        // SQLite falls back to reading only when the file cannot be written; such a file must
        // not be repaired or rebuilt, so it is refused here.
        if (sqlite3_db_readonly(db_, "main") == 1)
            throw ELocalDatabaseError("Local database " + fileName_ + " cannot be written", SQLITE_READONLY);
        // Reading the schema reads the header: a file that is no database fails here, before
        // anything is written to it.
        QueryValue("SELECT count(*) FROM sqlite_master");
    } catch (...) {
        // A constructor that throws never runs the destructor, so the handle is released here.
        sqlite3_close_v2(db_);
        throw;
    }
}

SqliteConnection::~SqliteConnection() { sqlite3_close_v2(db_); }

void SqliteConnection::Fail(int code, std::string_view what) const {
    std::string message = "Local database " + fileName_;
    if (!what.empty()) message += " " + std::string(what);
    throw ELocalDatabaseError(message + ": " + Message(db_, code), code & 0xff);
}

// Unlike Prepare, sqlite3_exec runs every statement in `sql` in turn. The copy supplies the NUL
// terminator. The error text belongs to SQLite and is released with sqlite3_free after being
// copied.
void SqliteConnection::Execute(std::string_view sql) {
    char* error = nullptr;
    const int code = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(code);
        sqlite3_free(error);
        throw ELocalDatabaseError("Local database " + fileName_ + ": " + message, code & 0xff);
    }
}

SqliteStatement SqliteConnection::Prepare(std::string_view sql) { return SqliteStatement(db_, sql, fileName_); }

// Only the first column of the first row is read. The statement is finalized when it leaves scope,
// even if Step throws.
SqlValue SqliteConnection::QueryValue(std::string_view sql) {
    SqliteStatement statement = Prepare(sql);
    return statement.Step() ? statement.Column(0) : SqlValue{};
}

int64_t SqliteConnection::Changes() const { return sqlite3_changes64(db_); }
// Autocommit is off exactly while a BEGIN or SAVEPOINT is open.
bool SqliteConnection::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

void SqliteConnection::SetForeignKeys(bool on) {
    if (InTransaction())
        throw ELocalDatabaseError("Local database " + fileName_ +
                                  ": foreign-key enforcement cannot be switched inside a transaction");
    Execute(on ? "PRAGMA foreign_keys = ON" : "PRAGMA foreign_keys = OFF");
}

bool CreateOwnerOnlyFile(const std::string& fileName) {
    // O_EXCL makes creation fail when anything already exists at the path. EEXIST becomes false;
    // any other error throws.
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        throw ELocalDatabaseError("Cannot create " + fileName + ": " + std::strerror(errno));
    }
    // The process's umask may have taken more away; it cannot have added.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    return true;
}

void SqliteConnection::BackupTo(const std::string& target) {
    // Creating the file first fixes its owner-only mode. It is then opened without
    // SQLITE_OPEN_CREATE, so the backup writes into that very file.
    if (!CreateOwnerOnlyFile(target)) throw ELocalDatabaseError("Cannot create " + target + ": it exists");
    sqlite3* copy = nullptr;
    int code = sqlite3_open_v2(target.c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
        if (backup) {
            // A page count of -1 copies the whole database in one step.
            code = sqlite3_backup_step(backup, -1);
            const int finish = sqlite3_backup_finish(backup);
            // Finish's code counts only when the step completed: DONE then OK gives OK, while a
            // step ending in BUSY keeps BUSY.
            if (code == SQLITE_DONE) code = finish;
        } else {
            // A failed backup_init leaves its error on the destination handle.
            code = sqlite3_errcode(copy);
        }
    }
    // The message is taken before the copy is closed, because the handle's error text goes with
    // it. On failure the half-written target is then removed.
    const std::string message = code == SQLITE_OK ? std::string() : Message(copy, code);
    sqlite3_close_v2(copy);
    if (code != SQLITE_OK) {
        ::unlink(target.c_str());
        throw ELocalDatabaseError("Local database " + fileName_ + " could not be copied to " + target + ": " + message,
                                  code & 0xff);
    }
}

// --- transactions --------------------------------------------------------------------------------

SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : connection_(connection) {
    if (connection.InTransaction()) {
        static std::atomic<unsigned> counter{0};
        // Names stay unique within the process, for example "dral_3", so nested transactions never
        // reuse an open savepoint's name.
        savepoint_ = "dral_" + std::to_string(++counter);
        connection.Execute("SAVEPOINT " + savepoint_);
    } else {
        // Immediate: the write lock is taken (waiting up to the busy timeout) before anything is
        // read, so a transaction never fails half-way on a lock another connection holds.
        connection.Execute("BEGIN IMMEDIATE");
    }
}

SqliteTransaction::~SqliteTransaction() {
    if (!open_) return;
    try {
        if (savepoint_.empty()) {
            connection_.Execute("ROLLBACK");
        } else {
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes
            // it, and the outer transaction goes on.
            connection_.Execute("ROLLBACK TO " + savepoint_);
            connection_.Execute("RELEASE " + savepoint_);
        }
    } catch (...) {
        // A failed rollback leaves SQLite's own automatic rollback; nothing more can be done here.
    }
}

void SqliteTransaction::Commit() {
    // If this throws, `open_` stays true and the destructor rolls back.
    connection_.Execute(savepoint_.empty() ? "COMMIT" : "RELEASE " + savepoint_);
    open_ = false;
}

}  // namespace dral
