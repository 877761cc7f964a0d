// The object manager's face (object_manager.h) and its bookkeeping: the entries of held objects,
// the identity map, the undo record that puts a failed call back, and the prepared statements.
#include "localdb/object_manager.h"

#include <algorithm>
#include <cmath>

#include "localdb/object_manager_internal.h"

namespace dral {

using Core = ObjectManagerCore;

// --- the face ------------------------------------------------------------------------------------

TStrelbyObjectManager::TStrelbyObjectManager(SqliteConnection& connection)
    : core_(std::make_unique<ObjectManagerCore>(connection)) {}
// The destructor is defined here, where ObjectManagerCore is a complete type, because the header
// holds it only through a unique_ptr; the core's own destructor then runs Clear.
TStrelbyObjectManager::~TStrelbyObjectManager() = default;

// True for an entry in any state, Transient and Removed included, since entries_ keeps every held
// object whether or not it is in the identity map.
bool TStrelbyObjectManager::Owns(const rt::Object* entity) const { return core_->entries_.contains(entity); }
rt::Object* TStrelbyObjectManager::Find(const rt::ClassType& type, const TGUID& id) { return core_->Find(type, id); }
void TStrelbyObjectManager::Clear() { core_->Clear(); }
rt::Object* TStrelbyObjectManager::GetManagedInstance(rt::Object* entity) { return core_->GetManagedInstance(entity); }
SqliteConnection& TStrelbyObjectManager::connection() { return core_->connection_; }

// Objects without entity metadata are refused; the new entry keeps its defaults (Transient, empty
// id, no snapshot) and is not put in the identity map.
rt::Object& TStrelbyObjectManager::Adopt(std::unique_ptr<rt::Object> entity) {
    const EntityMetadata* metadata = MetadataOf(entity.get());
    if (!metadata) throw EObjectManagerError("The object manager holds entities only");
    auto entry = std::make_unique<Core::Entry>();
    entry->entity = metadata;
    entry->info = &core_->InfoOf(*metadata);
    entry->object = std::move(entity);
    rt::Object& object = *entry->object;
    // Keyed by the object's address, so Owns and EntryOf find it by pointer; the entry, and with
    // it the object, now belongs to entries_.
    core_->entries_.emplace(&object, std::move(entry));
    return object;
}

// References are handled before lists; in both, a null target, or one this manager holds in a
// non-transient state, is kept; any other target is swapped for the managed instance with its
// identity, if there is one.
rt::Object* TStrelbyObjectManager::GetManagedInstanceForAssociations(rt::Object* entity) {
    const EntityMetadata* metadata = MetadataOf(entity);
    if (!metadata) return entity;
    auto managedFor = [&](rt::Object* target) {
        if (!target) return target;
        auto held = core_->entries_.find(target);
        if (held != core_->entries_.end() && held->second->state != Core::State::Transient) return target;
        return core_->GetManagedInstance(target);
    };
    for (const PersistentMember& member : metadata->members()) {
        if (!member.isReference()) continue;
        const HolderAccess& access = member.association->access();
        // A reference holder yields at most one target, so only its first element is considered.
        const std::vector<rt::Object*> target = access.peek(*entity);
        if (target.empty()) continue;
        rt::Object* managed = managedFor(target.front());
        // The holder is rewritten only when the target was actually swapped, so unchanged
        // references are left as they were.
        if (managed != target.front()) access.setLoaded(access.holder(*entity), {managed});
    }
    for (const PersistentMember& member : metadata->members()) {
        if (!member.isList()) continue;
        const HolderAccess& access = member.association->access();
        std::vector<rt::Object*> elements = access.peek(*entity);
        bool changed = false;
        for (rt::Object*& element : elements) {
            rt::Object* managed = managedFor(element);
            changed |= managed != element;
            element = managed;
        }
        // A list is written back whole, and only when at least one element was replaced.
        if (changed) access.setLoaded(access.holder(*entity), elements);
    }
    return entity;
}

// Anything the manager cannot compare counts as changed: an object it does not hold, one that is
// not Persistent, one with no snapshot, or one with an empty table snapshot.
bool TStrelbyObjectManager::IsObjectChanged(rt::Object* entity) {
    auto found = core_->entries_.find(entity);
    if (found == core_->entries_.end()) return true;
    Core::Entry& entry = *found->second;
    if (entry.state != Core::State::Persistent || entry.snapshot.empty()) return true;
    for (std::size_t t = 0; t < entry.snapshot.size(); ++t)
        if (entry.snapshot[t].empty() || !Core::SameRow(core_->RowOf(entry, t), entry.snapshot[t])) return true;
    return false;
}

// --- bookkeeping ---------------------------------------------------------------------------------

std::string ObjectManagerCore::Describe(const EntityMetadata& entity, const TGUID& id) {
    // Used in error and log messages to name one entity by its class and identity.
    return entity.className() + " " + GUIDToString(id);
}

// Columns come in schema order, and the INSERT values, the SELECT results and the row snapshots
// rely on that same order.
std::string ObjectManagerCore::ColumnList(const TableSchema& table) {
    std::string list;
    for (const Column& column : table.columns) {
        if (!list.empty()) list += ", ";
        list += QuotedName(column.name);
    }
    return list;
}

// Apart from the NaN case this is variant equality, so values of different alternatives differ: an
// integer 1 and a real 1.0 do not match.
bool ObjectManagerCore::SameStoredValue(const SqlValue& a, const SqlValue& b) {
    const auto* x = std::get_if<double>(&a);
    const auto* y = std::get_if<double>(&b);
    if (x && y && std::isnan(*x) && std::isnan(*y)) return true;
    return a == b;
}

bool ObjectManagerCore::SameRow(const std::vector<SqlValue>& a, const std::vector<SqlValue>& b) {
    // The four-iterator std::equal also reports rows of different lengths as different.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameStoredValue);
}

// Built once per entity class and cached. Walking from the class up through its parents, every
// class with entity metadata adds its metadata and table, so index 0 is the class's own table and
// root is its topmost entity ancestor.
const ObjectManagerCore::ClassInfo& ObjectManagerCore::InfoOf(const EntityMetadata& entity) {
    auto found = classes_.find(&entity);
    if (found != classes_.end()) return found->second;
    ClassInfo info;
    for (const rt::ClassType* c = &entity.type(); c; c = c->parent())
        if (const EntityMetadata* metadata = MetadataOf(*c)) {
            info.chain.push_back(metadata);
            info.tables.push_back(&TableOf(*metadata));
        }
    // The identity map is keyed by root, so a subclass and its entity ancestors share one identity
    // space.
    info.root = info.chain.back();
    // Entries keep a pointer to this ClassInfo; references to unordered_map elements stay valid
    // when the map rehashes.
    return classes_.emplace(&entity, std::move(info)).first->second;
}

ObjectManagerCore::Entry& ObjectManagerCore::EntryOf(rt::Object& entity, const char* operation) {
    auto found = entries_.find(&entity);
    if (found == entries_.end())
        throw EObjectManagerError(std::string(operation) + ": the " + entity.rtClass().name() +
                                  " is not held by the object manager (create it with New or hand it over with Adopt)");
    return *found->second;
}

// The lookup goes through the class's root, so looking up a base class with the identity of a held
// subclass object finds that object.
ObjectManagerCore::Entry* ObjectManagerCore::Managed(const EntityMetadata& entity, const TGUID& id) {
    auto found = identityMap_.find(Key{InfoOf(entity).root, id});
    return found == identityMap_.end() ? nullptr : found->second;
}

void ObjectManagerCore::Enter(Entry& entry) {
    // Entering an entry that is already in the map does nothing; only a different entry under the
    // same class root and identity is an error.
    auto [at, added] = identityMap_.emplace(Key{entry.info->root, entry.id}, &entry);
    if (!added && at->second != &entry)
        throw EObjectManagerError("Object already persistent: " + Describe(*entry.entity, entry.id));
}

void ObjectManagerCore::Leave(Entry& entry) {
    auto found = identityMap_.find(Key{entry.info->root, entry.id});
    // The map is erased only when it points at this entry, so another entry that shares the key is
    // never removed.
    if (found != identityMap_.end() && found->second == &entry) identityMap_.erase(found);
}

void ObjectManagerCore::Touch(Entry& entry, Undo& undo) {
    // Only the first touch in a call records anything, so the saved state, ids and list data are
    // the ones from before the call.
    if (!undo.touched.emplace(&entry, undo.saved.size()).second) return;
    undo.saved.push_back({&entry, entry.state, entry.id, IdentityOf(*entry.object), {}, {}, entry.listColumns,
                          entry.listSnapshot});
    // The saved snapshot rows start empty; ReplaceSnapshot moves each table's old row in only when
    // the call first replaces it.
    undo.saved.back().snapshot.resize(entry.snapshot.size());
    undo.saved.back().snapshotKept.resize(entry.snapshot.size());
}

void ObjectManagerCore::ReplaceSnapshot(Entry& entry, std::size_t table, std::vector<SqlValue> row, Undo& undo) {
    Touch(entry, undo);
    Undo::Saved& saved = undo.saved[undo.touched.at(&entry)];
    // For example, an entry with one table row whose table 2 is replaced grows to three rows, and
    // the new ones stay empty.
    if (entry.snapshot.size() <= table) entry.snapshot.resize(table + 1);
    if (saved.snapshot.size() <= table) {
        saved.snapshot.resize(table + 1);
        saved.snapshotKept.resize(table + 1);
    }
    // A later replacement within the same call does not overwrite the saved row, so Rollback
    // brings back the row from before the call.
    if (!saved.snapshotKept[table]) {
        saved.snapshot[table] = std::move(entry.snapshot[table]);
        saved.snapshotKept[table] = true;
    }
    entry.snapshot[table] = std::move(row);
}

void ObjectManagerCore::Rollback(Undo& undo) {
    // Every restored entry first leaves the identity map under its current key, and is then reset
    // to its saved state, ids and snapshots.
    for (auto saved = undo.saved.rbegin(); saved != undo.saved.rend(); ++saved) {
        Entry& entry = *saved->entry;
        if (InIdentityMap(entry.state)) Leave(entry);
        entry.state = saved->state;
        // An identifier given in the failed call is taken back; a carried one stays.
        if (IdentityOf(*entry.object) != saved->objectId) SetIdentity(*entry.object, saved->objectId);
        entry.id = saved->id;
        for (std::size_t t = 0; t < saved->snapshotKept.size(); ++t)
            if (saved->snapshotKept[t]) entry.snapshot[t] = std::move(saved->snapshot[t]);
        entry.listColumns = std::move(saved->listColumns);
        entry.listSnapshot = std::move(saved->listSnapshot);
    }
    // Entries are put back only after every entry has left, so one entry's Leave cannot undo
    // another's re-entry under the same key; emplace does not replace a key that is already
    // present.
    for (auto& saved : undo.saved)
        if (InIdentityMap(saved.entry->state))
            identityMap_.emplace(Key{saved.entry->info->root, saved.entry->id}, saved.entry);
}

// Prepared once per table schema. The DELETE and SELECT-by-id bind the identity as parameter 1,
// and the rowid ordering returns rows in storage order.
ObjectManagerCore::TableStatements& ObjectManagerCore::StatementsOf(const TableSchema& table) {
    auto found = statements_.find(&table);
    if (found != statements_.end()) return found->second;
    const std::string name = QuotedName(table.name);
    const std::string identity = QuotedName(table.identityColumn);
    const std::string columns = ColumnList(table);
    std::string placeholders;
    // For three columns this gives "?, ?, ?".
    for (std::size_t i = 0; i < table.columns.size(); ++i) placeholders += i ? ", ?" : "?";
    TableStatements statements{
        connection_.Prepare("INSERT INTO " + name + " (" + columns + ") VALUES (" + placeholders + ")"),
        connection_.Prepare("DELETE FROM " + name + " WHERE " + identity + " = ?"),
        connection_.Prepare("SELECT " + columns + " FROM " + name + " WHERE " + identity + " = ?"),
        connection_.Prepare("SELECT " + columns + " FROM " + name + " ORDER BY rowid"),
        connection_.Prepare("SELECT " + columns + " FROM " + name + " ORDER BY rowid LIMIT 1"),
    };
    return statements_.emplace(&table, std::move(statements)).first->second;
}

SqliteStatement& ObjectManagerCore::ListStatement(const TableSchema& child, const std::string& column) {
    // The cache key joins the child table's name and the join column with a newline, for example a
    // child table T with column C gives "T", newline, "C".
    const std::string key = child.name + "\n" + column;
    auto found = listStatements_.find(key);
    if (found != listStatements_.end()) return found->second;
    return listStatements_
        .emplace(key, connection_.Prepare("SELECT " + ColumnList(child) + " FROM " + QuotedName(child.name) +
                                          " WHERE " + QuotedName(column) + " = ? ORDER BY rowid"))
        .first->second;
}

SqliteStatement& ObjectManagerCore::UpdateStatement(const TableSchema& table, const std::vector<std::size_t>& columns) {
    std::string key = table.name;
    // Columns {0, 2} of table T give the key "T,0,2", so each distinct set of columns gets its own
    // statement.
    for (std::size_t i : columns) key += "," + std::to_string(i);
    auto found = updateStatements_.find(key);
    if (found != updateStatements_.end()) return found->second;
    const std::string identity = QuotedName(table.identityColumn);
    std::string assignments;
    for (std::size_t i : columns) {
        if (!assignments.empty()) assignments += ", ";
        // The assigned values come first, so the identity in the WHERE clause is parameter
        // columns.size() + 1.
        assignments += QuotedName(table.columns[i].name) + " = ?";
    }
    // With no columns, a self-assignment keeps the UPDATE valid SQL; it still matches one row
    // without changing any value.
    if (assignments.empty()) assignments = identity + " = " + identity;
    return updateStatements_
        .emplace(key, connection_.Prepare("UPDATE " + QuotedName(table.name) + " SET " + assignments + " WHERE " +
                                          identity + " = ?"))
        .first->second;
}

void ObjectManagerCore::Clear() {
    // The map holds raw pointers into entries_, so it is emptied before the entries, and their
    // objects, are destroyed.
    identityMap_.clear();
    entries_.clear();
}

rt::Object* ObjectManagerCore::GetManagedInstance(rt::Object* entity) {
    const EntityMetadata* metadata = MetadataOf(entity);
    if (!metadata) return entity;
    // Looked up by the root of the entity's class and the identity the object carries; when
    // nothing is held under that key, the caller's object comes back unchanged.
    Entry* managed = Managed(*metadata, IdentityOf(*entity));
    return managed ? managed->object.get() : entity;
}

}  // namespace dral
