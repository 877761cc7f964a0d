// The inside of the object manager (object_manager.h is its face): the entry it keeps per held
// object, the identity map, the undo record of one call, the prepared statements, and the steps
// the face's calls are made of. Only the object manager's own files include this header.
//   object_manager.cpp          bookkeeping: entries, identity map, undo, statements
//   object_manager_loading.cpp  reading rows into objects, lazy loaders, Find/FindAll/Count
//   object_manager_saving.cpp   rows out of objects, Save/Update/Flush/Remove and the cascades
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "localdb/entity_rows.h"
#include "localdb/object_manager.h"
#include "localdb/schema.h"
#include "localdb/sqlite_connection.h"
#include "model/entity_metadata.h"
#include "platform/guid.h"

namespace dral {

class ObjectManagerCore {
public:
    explicit ObjectManagerCore(SqliteConnection& connection) : connection_(connection) {}
    ObjectManagerCore(const ObjectManagerCore&) = delete;
    ObjectManagerCore& operator=(const ObjectManagerCore&) = delete;
    // Destroys every object it holds before the statements go.
    ~ObjectManagerCore() { Clear(); }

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
        ObjectManagerCore* manager;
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
    struct Undo {
        struct Saved {
            Entry* entry;
            State state;
            TGUID id;
            TGUID objectId;
            // Per table: the snapshot row as it was, moved here when the call first replaces it
            // (copying every row a flush writes would double its cost).
            std::vector<std::vector<SqlValue>> snapshot;
            std::vector<bool> snapshotKept;
            std::vector<std::pair<std::string, SqlValue>> listColumns;
            std::unordered_map<const PersistentMember*, std::vector<TGUID>> listSnapshot;
        };
        std::vector<Saved> saved;
        std::unordered_map<Entry*, std::size_t> touched;
    };
    using Visited = std::unordered_set<Entry*>;

    static std::string Describe(const EntityMetadata& entity, const TGUID& id);
    static std::string ColumnList(const TableSchema& table);
    // Column values compare as stored: a real that is NaN (a damaged file's "nan" text read into
    // a real member) equals itself, so that reading such a row never counts as changing it.
    static bool SameStoredValue(const SqlValue& a, const SqlValue& b);
    static bool SameRow(const std::vector<SqlValue>& a, const std::vector<SqlValue>& b);

    // --- bookkeeping (object_manager.cpp) ---------------------------------------------------------
    void Touch(Entry& entry, Undo& undo);
    void ReplaceSnapshot(Entry& entry, std::size_t table, std::vector<SqlValue> row, Undo& undo);
    void Rollback(Undo& undo);
    void Enter(Entry& entry);
    void Leave(Entry& entry);
    Entry& EntryOf(rt::Object& entity, const char* operation);
    Entry* Managed(const EntityMetadata& entity, const TGUID& id);
    const ClassInfo& InfoOf(const EntityMetadata& entity);
    TableStatements& StatementsOf(const TableSchema& table);
    SqliteStatement& ListStatement(const TableSchema& child, const std::string& column);
    // An UPDATE of these columns (indexes into the table's columns) of one row, prepared once.
    SqliteStatement& UpdateStatement(const TableSchema& table, const std::vector<std::size_t>& columns);
    void Clear();
    rt::Object* GetManagedInstance(rt::Object* entity);

    // --- loading (object_manager_loading.cpp) -----------------------------------------------------
    // The entity of that class and identity: the managed one, else read from its row; nil when
    // none is stored.
    rt::Object* Find(const rt::ClassType& type, const TGUID& id);
    // The managed object of a row read from the entity's own table (a new one when the identity
    // map has none).
    rt::Object* Materialize(const EntityMetadata& entity, const std::vector<SqlValue>& ownRow);
    void FillFromRow(Entry& entry, std::size_t tableIndex, const std::vector<SqlValue>& row);
    static std::vector<std::vector<SqlValue>> ReadRows(SqliteStatement& statement);
    void InstallLoaders(Entry& entry);
    static void RunLoader(void* context, LazyBase& holder);
    void LoadReference(Entry& entry, const PersistentMember& member, LazyBase& holder);
    void LoadList(Entry& entry, const PersistentMember& member, LazyBase& holder);

    // --- saving (object_manager_saving.cpp) -------------------------------------------------------
    std::vector<SqlValue> RowOf(Entry& entry, std::size_t tableIndex);
    // Writes the rows whose columns differ from the snapshot (every row of an attached entity).
    void WriteIfChanged(Entry& entry, Undo& undo);
    void Insert(Entry& entry, Undo& undo);
    void SaveGraph(Entry& entry, Undo& undo, Visited& visited);
    void CascadeAssociated(Entry& entry, const PersistentMember& member, Undo& undo, Visited& visited);
    void AttachForUpdate(Entry& entry, Undo& undo);
    // A new entity reached by a cascade: saved when it has no identifier, else attached.
    void SaveOrAttach(Entry& entry, Undo& undo, Visited& visited);
    void InternalSaveWithID(Entry& entry, Undo& undo, Visited& visited);
    void UpdateListColumns(Entry& owner, Undo& undo, Visited& visited);
    void CollectRemoval(Entry& entry, std::vector<Entry*>& removal, Visited& seen);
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
