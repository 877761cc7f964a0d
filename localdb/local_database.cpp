// Opening, validating and clearing the local database; see local_database.h.
#include "localdb/local_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "model/area_item.h"
#include "model/bo_attributes.h"
#include "platform/log.h"
#include "serialization/data_paths.h"
#include "serialization/reflection_helper.h"

namespace dral {
namespace {

namespace fs = std::filesystem;

// Errors that say nothing about the schema: the file cannot be read, written or locked. An
// update failing with one of them is passed on, never answered by a rebuild.
bool IsFileError(int code) {
    switch (code) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_CANTOPEN:
        case SQLITE_NOMEM:
        case SQLITE_PERM: return true;
        default: return false;
    }
}

// "<folder>/ZEZAZUZ-before-update-20260102-030405.sdb", numbered when that name is taken.
std::string BackupName(const fs::path& folder) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string name = (folder / ("ZEZAZUZ-before-update-" + std::string(stamp) + ".sdb")).string();
    for (int n = 2; fs::exists(name); ++n)
        name = (folder / ("ZEZAZUZ-before-update-" + std::string(stamp) + "-" + std::to_string(n) + ".sdb")).string();
    return name;
}

void LogDifferences(const SchemaDifferences& differences) {
    Log("DB Rebuild because of the following issues:");
    for (const std::string& error : differences.errors) Log("DB Schema Error: " + error);
    for (const std::string& warning : differences.warnings) Log("DB Schema Warning: " + warning);
    for (const SchemaAction& action : differences.actions) Log("DB Schema Action: " + action.text);
    Log("-----");
}

}  // namespace

TLocalDatabase::TLocalDatabase(int busyTimeoutMs) { Open(busyTimeoutMs); }

TLocalDatabase::~TLocalDatabase() {
    FObjectManager.reset();
    dbManager.reset();
    connection_.reset();
}

void TLocalDatabase::Open(int busyTimeoutMs) {
    const fs::path folder = GetIDEPath();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw ELocalDatabaseError("Cannot create the folder " + folder.string() + ": " + error.message());
    const std::string fileName = (folder / "ZEZAZUZ.sdb").string();

    // Tested before SQLite opens the file, since opening would create it. A new file holds the
    // login and passwords: it is made readable and writable by its owner only (SQLite's
    // journal files take the same mode).
    const bool created = CreateOwnerOnlyFile(fileName);
    try {
        connection_ = std::make_unique<SqliteConnection>(fileName, OpenMode::ExistingFile, busyTimeoutMs);
        connection_->SetForeignKeys(true);
        dbManager = std::make_unique<TDatabaseManager>(*connection_);
        if (created) dbManager->BuildDatabase();

        const SchemaDifferences differences = dbManager->ValidateDatabase();
        if (!differences.empty()) {
            LogDifferences(differences);
            if (!differences.actions.empty()) {
                // An update that fails wipes the data; the copy keeps it.
                const std::string backup = BackupName(folder);
                connection_->BackupTo(backup);
                Log("DB Backup before the schema update: " + backup);
                try {
                    dbManager->UpdateDatabase(differences);
                } catch (const ELocalDatabaseError& failure) {
                    if (IsFileError(failure.code())) throw;
                    dbManager->DestroyDatabase();
                    dbManager->BuildDatabase();
                }
            }
        }
        FObjectManager = std::make_unique<TStrelbyObjectManager>(*connection_);
    } catch (...) {
        dbManager.reset();
        connection_.reset();
        if (created) fs::remove(fileName, error);
        throw;
    }
}

void TLocalDatabase::AddResetListener(TResetListener listener) { listeners_.push_back(listener); }

void TLocalDatabase::RemoveResetListener(TResetListener listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TLocalDatabase::ResetObjectManager() {
    // A listener may remove itself (or another) while being told.
    const std::vector<TResetListener> listeners = listeners_;
    for (const TResetListener& listener : listeners) listener();
    FObjectManager->Clear();
    FObjectManager = std::make_unique<TStrelbyObjectManager>(*connection_);
}

void TLocalDatabase::ClearObjectManager() { ResetObjectManager(); }

void TLocalDatabase::RemoveAllOf(const rt::ClassType& entityClass) {
    TStrelbyObjectManager& manager = *FObjectManager;
    for (rt::Object* entity : manager.FindAll(entityClass)) {
        try {
            manager.Remove(*entity);
        } catch (const std::exception&) {
            // One object that cannot be removed (already gone with another's cascade, a key
            // still pointing at it) does not stop the others.
        }
    }
    manager.Flush();
}

void TLocalDatabase::ClearSpecificBOList(const rt::ClassType& entityClass) {
    ResetObjectManager();
    if (!MetadataOf(entityClass)) return;
    if (writeScopes_ > 0) {
        // Switching the keys off is refused inside a transaction; deferring them lets the
        // removals pass through intermediate states, and the scope's commit checks the result.
        // SQLite clears the setting at the end of the transaction.
        connection_->Execute("PRAGMA defer_foreign_keys = ON");
        SqliteTransaction transaction(*connection_);
        RemoveAllOf(entityClass);
        transaction.Commit();
        return;
    }
    connection_->SetForeignKeys(false);
    try {
        // One transaction for the whole class (each removal is a savepoint in it).
        SqliteTransaction transaction(*connection_);
        RemoveAllOf(entityClass);
        transaction.Commit();
    } catch (...) {
        connection_->SetForeignKeys(true);
        throw;
    }
    connection_->SetForeignKeys(true);
}

TLocalDatabase::TWriteScope::TWriteScope(TLocalDatabase& database)
    : database_(database), transaction_(std::make_unique<SqliteTransaction>(*database.connection_)) {
    ++database_.writeScopes_;
}

TLocalDatabase::TWriteScope::~TWriteScope() {
    if (transaction_) RollBack();
}

void TLocalDatabase::TWriteScope::RollBack() noexcept {
    transaction_.reset();
    --database_.writeScopes_;
    try {
        database_.ResetObjectManager();
    } catch (...) {
        // Making the new manager does not touch the file; a listener that raises is not ours
        // to answer here.
    }
}

void TLocalDatabase::TWriteScope::Commit() {
    if (!transaction_) throw ELocalDatabaseError("Local database " + database_.FileName() + ": write scope already ended");
    try {
        transaction_->Commit();
    } catch (...) {
        RollBack();
        throw;
    }
    transaction_.reset();
    --database_.writeScopes_;
}

bool TLocalDatabase::Qualifies(const rt::ClassType& entityClass) const {
    return MetadataOf(entityClass) && !IsSysTable(entityClass) && !IsPtlTable(entityClass) &&
           !IsLibraryObjectTable(entityClass) && entityClass.name() != "TIPortalBase" &&
           entityClass.name() != "TBOTableHash";
}

void TLocalDatabase::ClearAllNonLibraryObjects() {
    ResetObjectManager();
    connection_->SetForeignKeys(false);
    try {
        SqliteTransaction transaction(*connection_);
        if (const rt::ClassType* anchor = GetAnchorClass(); anchor && Qualifies(*anchor)) RemoveAllOf(*anchor);
        for (const EntityMetadata* entity : RegisteredEntities())
            if (Qualifies(entity->type())) RemoveAllOf(entity->type());
        transaction.Commit();
    } catch (...) {
        connection_->SetForeignKeys(true);
        throw;
    }
    connection_->SetForeignKeys(true);
    int64_t remaining = 0;
    for (const EntityMetadata* entity : RegisteredEntities())
        if (Qualifies(entity->type())) remaining += FObjectManager->Count(entity->type());
    if (remaining > 0) throw ELocalDatabaseError("Anchor not completely cleared");
}

void TLocalDatabase::ClearLibrary() {
    const std::vector<TResetListener> listeners = listeners_;
    for (const TResetListener& listener : listeners) listener();
    FObjectManager.reset();
    dbManager->DestroyDatabase();
    dbManager->BuildDatabase();
    FObjectManager = std::make_unique<TStrelbyObjectManager>(*connection_);
}

bool TLocalDatabase::IsSysTable(const rt::ClassType& entityClass) {
    static const char* const kNames[] = {"TIQF_Tag",       "TIQF_HashAble",  "TIBF_AreaItem",
                                         "TIBF_Program",   "TIBF_ValueList", "TQORecentlyUsedAreaItem"};
    return std::any_of(std::begin(kNames), std::end(kNames),
                       [&](const char* name) { return entityClass.name() == name; });
}

bool TLocalDatabase::IsPtlTable(const rt::ClassType& entityClass) {
    return GetCustomAttribute<MobileTreatAsPicklistAttribute>(entityClass) ||
           GetCustomAttribute<ValueListBOAttribute>(entityClass);
}

bool TLocalDatabase::IsLibraryObjectTable(const rt::ClassType& entityClass) {
    return entityClass.isA(rt::classOf<TIBF_AreaItem>());
}

}  // namespace dral
