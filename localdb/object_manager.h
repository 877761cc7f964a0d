// TStrelbyObjectManager: the object manager over one SQLite connection. It owns every entity it
// created, was handed, loaded or stored (an identity map keyed by class and GUID for the
// persistent ones), installs loaders on their lazy associations, and writes them with the
// cascade sets of the mapping: Save and Remove each in one transaction, Flush writing every
// changed column snapshot in one transaction, StrelbySaveWithID in a savepoint. A failed call
// leaves neither rows nor identity-map entries behind.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "localdb/entity_rows.h"
#include "localdb/schema.h"
#include "localdb/sqlite_connection.h"
#include "model/entity_metadata.h"
#include "platform/guid.h"

namespace dral {

// A misuse of the object manager (the mapper's own errors: an object already persistent, a
// new object that carries an identifier, an object the manager does not hold).
class EObjectManagerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TStrelbyObjectManager {
public:
    explicit TStrelbyObjectManager(SqliteConnection& connection);
    TStrelbyObjectManager(const TStrelbyObjectManager&) = delete;
    TStrelbyObjectManager& operator=(const TStrelbyObjectManager&) = delete;
    // Destroys every object it holds.
    ~TStrelbyObjectManager();

    // --- objects the manager owns before they are stored ------------------------------------
    // A new, transient entity owned by the manager (destroyed with it unless stored).
    template <class T>
    T& New() {
        auto created = std::make_unique<T>();
        T& entity = *created;
        Adopt(std::move(created));
        return entity;
    }
    // Takes over an entity made elsewhere (a reader's), still transient.
    rt::Object& Adopt(std::unique_ptr<rt::Object> entity);
    // The manager holds the object (transient, persistent or removed).
    bool Owns(const rt::Object* entity) const;

    // --- reading --------------------------------------------------------------------------------
    rt::Object* Find(const rt::ClassType& type, const TGUID& id);
    std::vector<rt::Object*> FindAll(const rt::ClassType& type);
    // The first stored row of the class (in storage order), or nil.
    rt::Object* FindFirst(const rt::ClassType& type);
    // Stored rows of the class, without loading them.
    int64_t Count(const rt::ClassType& type);

    template <class T>
    T* Find(const TGUID& id) { return static_cast<T*>(Find(rt::classOf<T>(), id)); }
    template <class T>
    std::vector<T*> FindAll() {
        std::vector<T*> typed;
        for (rt::Object* entity : FindAll(rt::classOf<T>())) typed.push_back(static_cast<T*>(entity));
        return typed;
    }
    template <class T>
    T* FindFirst() { return static_cast<T*>(FindFirst(rt::classOf<T>())); }

    // --- writing --------------------------------------------------------------------------------
    // Inserts a new entity (given a new GUID) and, cascading, the new entities it reaches;
    // associated entities that carry an identifier are attached for update at the next flush.
    // Refuses an entity that carries an identifier.
    void Save(rt::Object& entity);
    // Save for a new entity without identifier; one that carries an identifier is attached and
    // written as an update at the next flush; a persistent one waits for the flush.
    void SaveOrUpdate(rt::Object& entity);
    // Attaches an entity that carries an identifier for update at the next flush.
    void Update(rt::Object& entity);
    // Deletes the entity's rows and those of its remove cascade. The objects stay alive (owned by
    // the manager, out of the identity map) until the manager is cleared.
    void Remove(rt::Object& entity);
    // Writes every managed entity whose columns differ from its snapshot, new entities reached
    // from them and the join columns of changed lists.
    void Flush();
    // Inserts the entity under the identifier it carries (see the .cpp for the steps).
    void StrelbySaveWithID(rt::Object& entity);

    // --- the four added operations ------------------------------------------------------------
    // Empties the identity map and destroys every object the manager holds.
    void Clear();
    // The managed instance with the entity's class and identity, else the entity itself.
    rt::Object* GetManagedInstance(rt::Object* entity);
    // Points the entity's references and list elements at the managed instances of their
    // identities (where the manager holds another object with that identity).
    rt::Object* GetManagedInstanceForAssociations(rt::Object* entity);
    // True when the manager does not hold the entity as persistent or when a mapped column
    // differs from its snapshot.
    bool IsObjectChanged(rt::Object* entity);

    SqliteConnection& connection() { return connection_; }

private:
    enum class State { Transient, Persistent, AttachedForUpdate, Removed };
    // An entity class's tables: its own, then each entity ancestor's.
    struct ClassInfo {
        std::vector<const EntityMetadata*> chain;
        std::vector<const TableSchema*> tables;
        const EntityMetadata* root = nullptr;
    };
    struct Entry;
    static bool InIdentityMap(State state) { return state == State::Persistent || state == State::AttachedForUpdate; }
    struct LoaderContext {
        TStrelbyObjectManager* manager;
        Entry* entry;
        const PersistentMember* member;
    };
    struct Entry {
        std::unique_ptr<rt::Object> object;
        const EntityMetadata* entity = nullptr;
        const ClassInfo* info = nullptr;
        State state = State::Transient;
        TGUID id;
        // Per table of the entity (its own, then each entity ancestor's), the column values as
        // last read or written; empty while none are.
        std::vector<std::vector<SqlValue>> snapshot;
        // The join columns that other entities' lists put into this entity's row.
        std::vector<std::pair<std::string, SqlValue>> listColumns;
        // For each list with a join column in the child's table: the children's identities as
        // last written.
        std::unordered_map<const PersistentMember*, std::vector<TGUID>> listSnapshot;
        // Join columns of references whose stored target row was gone when they were read
        // (deleted by another program): they read as nil but keep that identifier.
        std::unordered_map<const Column*, TGUID> danglingReferences;
        std::deque<LoaderContext> loaders;
    };
    struct Key {
        const EntityMetadata* root;
        TGUID id;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept {
            return TGUIDHash()(key.id) ^ std::hash<const void*>()(key.root);
        }
    };
    struct TableStatements {
        SqliteStatement insert, remove, selectById, selectAll, selectFirst;
    };
    // What one call changed, so that a failure can put it back.
    struct Undo;

    void Touch(Entry& entry, Undo& undo);
    void ReplaceSnapshot(Entry& entry, std::size_t table, std::vector<SqlValue> row, Undo& undo);
    void Rollback(Undo& undo);
    void Enter(Entry& entry);
    void Leave(Entry& entry);
    // Writes the rows whose columns differ from the snapshot (every row of an attached entity).
    void WriteIfChanged(Entry& entry, Undo& undo);
    Entry& EntryOf(rt::Object& entity, const char* operation);
    Entry* Managed(const EntityMetadata& entity, const TGUID& id);
    const ClassInfo& InfoOf(const EntityMetadata& entity);
    TableStatements& StatementsOf(const TableSchema& table);
    SqliteStatement& ListStatement(const TableSchema& child, const std::string& column);
    // An UPDATE of these columns (indexes into the table's columns) of one row, prepared once.
    SqliteStatement& UpdateStatement(const TableSchema& table, const std::vector<std::size_t>& columns);

    // Loading.
    // The managed object of a row read from the entity's own table (a new one when the identity
    // map has none).
    rt::Object* Materialize(const EntityMetadata& entity, const std::vector<SqlValue>& ownRow);
    void FillFromRow(Entry& entry, std::size_t tableIndex, const std::vector<SqlValue>& row);
    static std::vector<std::vector<SqlValue>> ReadRows(SqliteStatement& statement);
    void InstallLoaders(Entry& entry);
    static void RunLoader(void* context, LazyBase& holder);
    void LoadReference(Entry& entry, const PersistentMember& member, LazyBase& holder);
    void LoadList(Entry& entry, const PersistentMember& member, LazyBase& holder);

    // Writing.
    std::vector<SqlValue> RowOf(Entry& entry, std::size_t tableIndex);
    void Insert(Entry& entry, Undo& undo);
    void SaveGraph(Entry& entry, Undo& undo, std::unordered_set<Entry*>& visited);
    void CascadeAssociated(Entry& entry, const PersistentMember& member, Undo& undo,
                           std::unordered_set<Entry*>& visited);
    void AttachForUpdate(Entry& entry, Undo& undo);
    // A new entity reached by a cascade: saved when it has no identifier, else attached.
    void SaveOrAttach(Entry& entry, Undo& undo, std::unordered_set<Entry*>& visited);
    void InternalSaveWithID(Entry& entry, Undo& undo, std::unordered_set<Entry*>& visited);
    void UpdateListColumns(Entry& owner, Undo& undo, std::unordered_set<Entry*>& visited);
    void CollectRemoval(Entry& entry, std::vector<Entry*>& removal, std::unordered_set<Entry*>& seen);
    void SetListColumn(Entry& child, const std::string& column, SqlValue value, Undo& undo);

    SqliteConnection& connection_;
    std::unordered_map<const rt::Object*, std::unique_ptr<Entry>> entries_;
    std::unordered_map<Key, Entry*, KeyHash> identityMap_;
    std::unordered_map<const EntityMetadata*, ClassInfo> classes_;
    std::unordered_map<const TableSchema*, TableStatements> statements_;
    std::unordered_map<std::string, SqliteStatement> listStatements_;
    std::unordered_map<std::string, SqliteStatement> updateStatements_;
};

}  // namespace dral
