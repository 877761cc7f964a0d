// TLocalDatabase: the local SQLite file ZEZAZUZ.sdb in the data folder. Opening checks the
// file's schema against the entity mapping and brings it in line (logging what differed), and
// the instance owns the object manager working on the file. The clearing operations reset the
// manager, telling the reset listeners first so that they drop the objects they hold.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "localdb/object_manager.h"
#include "localdb/schema.h"
#include "localdb/sqlite_connection.h"
#include "platform/callback.h"

namespace dral {

// How long a statement waits for a lock another connection (the main window's second
// instance) holds before it fails.
inline constexpr int kDefaultBusyTimeoutMs = 5000;

// Called before the object manager's objects are destroyed: every object of the manager that
// the listener holds is gone afterwards.
using TResetListener = TCallback<void()>;

class TLocalDatabase {
public:
    // One write transaction spanning several calls of the object manager (a savepoint when a
    // scope or transaction is already open). Without Commit the scope rolls its writes back
    // and resets the object manager (telling the reset listeners), since the manager's identity
    // map and snapshots would otherwise claim rows that are gone: hold no entity across a
    // scope that may fail. Inside a scope ClearSpecificBOList defers the foreign-key checks to
    // the outermost commit instead of switching them off.
    class TWriteScope {
    public:
        explicit TWriteScope(TLocalDatabase& database);
        TWriteScope(const TWriteScope&) = delete;
        TWriteScope& operator=(const TWriteScope&) = delete;
        ~TWriteScope();
        // Ends the scope keeping its writes. When the outermost commit fails (a deferred key
        // check) the writes are rolled back as by the destructor and the error passed on.
        void Commit();

    private:
        void RollBack() noexcept;

        TLocalDatabase& database_;
        std::unique_ptr<SqliteTransaction> transaction_;
    };

    // Opens the file in the data folder (making the folder, and the file readable and writable
    // by its owner only when it is new), builds the schema of a new file, and updates a file
    // whose schema differs (after copying it aside). Raises ELocalDatabaseError naming the file
    // when it is no database, cannot be written or stays locked past the busy timeout; such a
    // file is left as it was.
    explicit TLocalDatabase(int busyTimeoutMs = kDefaultBusyTimeoutMs);
    TLocalDatabase(const TLocalDatabase&) = delete;
    TLocalDatabase& operator=(const TLocalDatabase&) = delete;
    ~TLocalDatabase();

    TStrelbyObjectManager& ObjectManager() { return *FObjectManager; }
    TDatabaseManager& DatabaseManager() { return *dbManager; }
    const std::string& FileName() const { return connection_->fileName(); }

    void AddResetListener(TResetListener listener);
    void RemoveResetListener(TResetListener listener);

    // Replaces the object manager by a new, empty one.
    void ClearObjectManager();
    // Deletes every stored object of the class (errors of single objects ignored); a class
    // without a table only resets the manager.
    void ClearSpecificBOList(const rt::ClassType& entityClass);
    // Deletes the stored objects of every class that is neither a system, pick-list nor library
    // table; raises "Anchor not completely cleared" when rows of those classes remain.
    void ClearAllNonLibraryObjects();
    // Drops and builds the whole schema again (all data is lost) and resets the manager.
    void ClearLibrary();

    static bool IsSysTable(const rt::ClassType& entityClass);
    static bool IsPtlTable(const rt::ClassType& entityClass);
    static bool IsLibraryObjectTable(const rt::ClassType& entityClass);

private:
    void Open(int busyTimeoutMs);
    void ResetObjectManager();
    void RemoveAllOf(const rt::ClassType& entityClass);
    bool Qualifies(const rt::ClassType& entityClass) const;

    std::unique_ptr<SqliteConnection> connection_;
    std::unique_ptr<TDatabaseManager> dbManager;
    std::unique_ptr<TStrelbyObjectManager> FObjectManager;
    std::vector<TResetListener> listeners_;
    // Open write scopes.
    int writeScopes_ = 0;
};

// The program's local database: the data folder's SQLite file and the object manager over it.
// Made by the application object and kept until the program ends.
inline std::unique_ptr<TLocalDatabase> objectStore;

}  // namespace dral
