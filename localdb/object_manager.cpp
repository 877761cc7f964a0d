// The object manager; see object_manager.h. Reading: object_manager.cpp's first half; writing
// and the cascades: its second half.
#include "localdb/object_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace dral {

struct TStrelbyObjectManager::Undo {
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

namespace {

std::string Describe(const EntityMetadata& entity, const TGUID& id) {
    return entity.className() + " " + GUIDToString(id);
}

std::string ColumnList(const TableSchema& table) {
    std::string list;
    for (const Column& column : table.columns) {
        if (!list.empty()) list += ", ";
        list += QuotedName(column.name);
    }
    return list;
}

// Column values compare as stored: a real that is NaN (a damaged file's "nan" text read into a
// real member) equals itself, so that reading such a row never counts as changing it.
bool SameStoredValue(const SqlValue& a, const SqlValue& b) {
    const auto* x = std::get_if<double>(&a);
    const auto* y = std::get_if<double>(&b);
    if (x && y && std::isnan(*x) && std::isnan(*y)) return true;
    return a == b;
}

bool SameRow(const std::vector<SqlValue>& a, const std::vector<SqlValue>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameStoredValue);
}

}  // namespace

TStrelbyObjectManager::TStrelbyObjectManager(SqliteConnection& connection) : connection_(connection) {}

TStrelbyObjectManager::~TStrelbyObjectManager() { Clear(); }

// --- bookkeeping ---------------------------------------------------------------------------------

const TStrelbyObjectManager::ClassInfo& TStrelbyObjectManager::InfoOf(const EntityMetadata& entity) {
    auto found = classes_.find(&entity);
    if (found != classes_.end()) return found->second;
    ClassInfo info;
    for (const rt::ClassType* c = &entity.type(); c; c = c->parent())
        if (const EntityMetadata* metadata = MetadataOf(*c)) {
            info.chain.push_back(metadata);
            info.tables.push_back(&TableOf(*metadata));
        }
    info.root = info.chain.back();
    return classes_.emplace(&entity, std::move(info)).first->second;
}

rt::Object& TStrelbyObjectManager::Adopt(std::unique_ptr<rt::Object> entity) {
    const EntityMetadata* metadata = MetadataOf(entity.get());
    if (!metadata) throw EObjectManagerError("The object manager holds entities only");
    auto entry = std::make_unique<Entry>();
    entry->entity = metadata;
    entry->info = &InfoOf(*metadata);
    entry->object = std::move(entity);
    rt::Object& object = *entry->object;
    entries_.emplace(&object, std::move(entry));
    return object;
}

bool TStrelbyObjectManager::Owns(const rt::Object* entity) const { return entries_.contains(entity); }

TStrelbyObjectManager::Entry& TStrelbyObjectManager::EntryOf(rt::Object& entity, const char* operation) {
    auto found = entries_.find(&entity);
    if (found == entries_.end())
        throw EObjectManagerError(std::string(operation) + ": the " + entity.rtClass().name() +
                                  " is not held by the object manager (create it with New or hand it over with Adopt)");
    return *found->second;
}

TStrelbyObjectManager::Entry* TStrelbyObjectManager::Managed(const EntityMetadata& entity, const TGUID& id) {
    auto found = identityMap_.find(Key{InfoOf(entity).root, id});
    return found == identityMap_.end() ? nullptr : found->second;
}

void TStrelbyObjectManager::Enter(Entry& entry) {
    auto [at, added] = identityMap_.emplace(Key{entry.info->root, entry.id}, &entry);
    if (!added && at->second != &entry)
        throw EObjectManagerError("Object already persistent: " + Describe(*entry.entity, entry.id));
}

void TStrelbyObjectManager::Leave(Entry& entry) {
    auto found = identityMap_.find(Key{entry.info->root, entry.id});
    if (found != identityMap_.end() && found->second == &entry) identityMap_.erase(found);
}

void TStrelbyObjectManager::Touch(Entry& entry, Undo& undo) {
    if (!undo.touched.emplace(&entry, undo.saved.size()).second) return;
    undo.saved.push_back({&entry, entry.state, entry.id, IdentityOf(*entry.object), {}, {}, entry.listColumns,
                          entry.listSnapshot});
    undo.saved.back().snapshot.resize(entry.snapshot.size());
    undo.saved.back().snapshotKept.resize(entry.snapshot.size());
}

void TStrelbyObjectManager::ReplaceSnapshot(Entry& entry, std::size_t table, std::vector<SqlValue> row, Undo& undo) {
    Touch(entry, undo);
    Undo::Saved& saved = undo.saved[undo.touched.at(&entry)];
    if (entry.snapshot.size() <= table) entry.snapshot.resize(table + 1);
    if (saved.snapshot.size() <= table) {
        saved.snapshot.resize(table + 1);
        saved.snapshotKept.resize(table + 1);
    }
    if (!saved.snapshotKept[table]) {
        saved.snapshot[table] = std::move(entry.snapshot[table]);
        saved.snapshotKept[table] = true;
    }
    entry.snapshot[table] = std::move(row);
}

void TStrelbyObjectManager::Rollback(Undo& undo) {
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
    for (auto& saved : undo.saved)
        if (InIdentityMap(saved.entry->state))
            identityMap_.emplace(Key{saved.entry->info->root, saved.entry->id}, saved.entry);
}

TStrelbyObjectManager::TableStatements& TStrelbyObjectManager::StatementsOf(const TableSchema& table) {
    auto found = statements_.find(&table);
    if (found != statements_.end()) return found->second;
    const std::string name = QuotedName(table.name);
    const std::string identity = QuotedName(table.identityColumn);
    const std::string columns = ColumnList(table);
    std::string placeholders;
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

SqliteStatement& TStrelbyObjectManager::ListStatement(const TableSchema& child, const std::string& column) {
    const std::string key = child.name + "\n" + column;
    auto found = listStatements_.find(key);
    if (found != listStatements_.end()) return found->second;
    return listStatements_
        .emplace(key, connection_.Prepare("SELECT " + ColumnList(child) + " FROM " + QuotedName(child.name) +
                                          " WHERE " + QuotedName(column) + " = ? ORDER BY rowid"))
        .first->second;
}

// --- reading -------------------------------------------------------------------------------------

std::vector<std::vector<SqlValue>> TStrelbyObjectManager::ReadRows(SqliteStatement& statement) {
    // Rows are read whole before any object is made: making one may load others (eager
    // associations), which must not step this statement.
    std::vector<std::vector<SqlValue>> rows;
    try {
        const int count = statement.ColumnCount();
        while (statement.Step()) {
            auto& row = rows.emplace_back();
            row.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) row.push_back(statement.Column(i));
        }
    } catch (...) {
        statement.Reset();
        throw;
    }
    statement.Reset();
    return rows;
}

void TStrelbyObjectManager::FillFromRow(Entry& entry, std::size_t tableIndex, const std::vector<SqlValue>& row) {
    const RowMapping& mapping = RowMappingOf(*entry.info->tables[tableIndex]);
    std::vector<SqlValue>& snapshot = entry.snapshot[tableIndex];
    snapshot.resize(mapping.bindings.size());
    InstanceCache instance(*entry.object);
    for (std::size_t i = 0; i < mapping.bindings.size() && i < row.size(); ++i) {
        const ColumnBinding& binding = mapping.bindings[i];
        if (binding.kind == BindingKind::Value) {
            // The snapshot holds the value as the entity gives it back, so that an unchanged
            // entity compares equal whatever form the file stored (an integral real read back
            // as an integer, a NULL in a NOT NULL column).
            snapshot[i] = WriteColumn(binding, instance, row[i]);
        } else if (binding.kind == BindingKind::Identity) {
            snapshot[i] = GuidValue(entry.id);
        } else {
            const std::optional<TGUID> id = GuidOf(row[i]);
            snapshot[i] = id ? GuidValue(*id) : row[i];
        }
    }
}

rt::Object* TStrelbyObjectManager::Materialize(const EntityMetadata& entity, const std::vector<SqlValue>& ownRow) {
    const std::optional<TGUID> id = ownRow.empty() ? std::nullopt : GuidOf(ownRow[0]);
    if (!id || id->IsEmpty())
        throw ELocalDatabaseError("Local database " + connection_.fileName() + ": a row of " + entity.tableName() +
                                  " has no valid identifier");
    if (Entry* managed = Managed(entity, *id)) return managed->object.get();
    if (!entity.type().canCreate()) throw EObjectManagerError(entity.className() + " cannot be created by the manager");

    auto entry = std::make_unique<Entry>();
    entry->entity = &entity;
    entry->info = &InfoOf(entity);
    entry->object = entity.type().create();
    entry->id = *id;
    entry->state = State::Persistent;
    SetIdentity(*entry->object, *id);
    const ClassInfo& info = *entry->info;
    entry->snapshot.resize(info.tables.size());
    FillFromRow(*entry, 0, ownRow);
    for (std::size_t i = 1; i < info.tables.size(); ++i) {
        TableStatements& statements = StatementsOf(*info.tables[i]);
        statements.selectById.Bind(1, GuidValue(*id));
        const auto rows = ReadRows(statements.selectById);
        if (!rows.empty()) FillFromRow(*entry, i, rows.front());
    }
    Entry& added = *entry;
    rt::Object* object = entry->object.get();
    entries_.emplace(object, std::move(entry));
    identityMap_.emplace(Key{info.root, *id}, &added);
    InstallLoaders(added);
    // Associations read with their owner (the settings' file states; a plain reference with its
    // row) are read now.
    for (const PersistentMember& member : entity.members())
        if (member.association && member.association->loading() != Loading::Lazy)
            member.association->access().get(*object);
    return object;
}

void TStrelbyObjectManager::InstallLoaders(Entry& entry) {
    for (const PersistentMember& member : entry.entity->members()) {
        if (!member.association) continue;
        LoaderContext& context = entry.loaders.emplace_back(LoaderContext{this, &entry, &member});
        member.association->access().holder(*entry.object).SetLoader({&RunLoader, &context});
    }
}

void TStrelbyObjectManager::RunLoader(void* context, LazyBase& holder) {
    auto& loader = *static_cast<LoaderContext*>(context);
    if (loader.member->isList()) loader.manager->LoadList(*loader.entry, *loader.member, holder);
    else loader.manager->LoadReference(*loader.entry, *loader.member, holder);
}

void TStrelbyObjectManager::LoadReference(Entry& entry, const PersistentMember& member, LazyBase& holder) {
    const HolderAccess& access = member.association->access();
    std::optional<TGUID> id;
    const Column* joinColumn = nullptr;
    for (std::size_t t = 0; t < entry.info->tables.size() && !id; ++t) {
        const RowMapping& mapping = RowMappingOf(*entry.info->tables[t]);
        for (std::size_t i = 0; i < mapping.bindings.size(); ++i)
            if (mapping.bindings[i].column->name == member.joinColumn && i < entry.snapshot[t].size()) {
                id = GuidOf(entry.snapshot[t][i]);
                if (!id) id = TGUID{};
                joinColumn = mapping.bindings[i].column;
                break;
            }
    }
    rt::Object* target = id && !id->IsEmpty() ? Find(access.target(), *id) : nullptr;
    if (!target && id && !id->IsEmpty() && joinColumn) {
        // The target row is gone (removed with foreign keys off, by another program): the
        // reference reads as nil, and a flush keeps the stored identifier unless it is changed.
        entry.danglingReferences[joinColumn] = *id;
        Log("Local database " + connection_.fileName() + ": " + Describe(*entry.entity, entry.id) + " refers to " +
            access.target().name() + " " + GUIDToString(*id) + " through " + member.joinColumn +
            ", which is not stored; the reference reads as nil and keeps its identifier");
    }
    access.setLoaded(holder, target ? std::vector<rt::Object*>{target} : std::vector<rt::Object*>{});
}

void TStrelbyObjectManager::LoadList(Entry& entry, const PersistentMember& member, LazyBase& holder) {
    const HolderAccess& access = member.association->access();
    const EntityMetadata* child = MetadataOf(access.target());
    if (!child) throw EObjectManagerError("The elements of " + member.fieldName() + " are not entities");
    SqliteStatement& statement = ListStatement(TableOf(*child), member.joinColumn);
    statement.Bind(1, GuidValue(entry.id));
    std::vector<rt::Object*> children;
    for (const auto& row : ReadRows(statement)) children.push_back(Materialize(*child, row));
    access.setLoaded(holder, children);
    if (member.association->join() != JoinKind::MappedBy) {
        std::vector<TGUID>& ids = entry.listSnapshot[&member];
        ids.clear();
        for (rt::Object* element : children) ids.push_back(IdentityOf(*element));
    }
}

rt::Object* TStrelbyObjectManager::Find(const rt::ClassType& type, const TGUID& id) {
    const EntityMetadata* entity = MetadataOf(type);
    if (!entity) throw EObjectManagerError(type.name() + " is not an entity");
    if (Entry* managed = Managed(*entity, id)) return managed->object.get();
    TableStatements& statements = StatementsOf(TableOf(*entity));
    statements.selectById.Bind(1, GuidValue(id));
    const auto rows = ReadRows(statements.selectById);
    return rows.empty() ? nullptr : Materialize(*entity, rows.front());
}

std::vector<rt::Object*> TStrelbyObjectManager::FindAll(const rt::ClassType& type) {
    const EntityMetadata* entity = MetadataOf(type);
    if (!entity) throw EObjectManagerError(type.name() + " is not an entity");
    std::vector<rt::Object*> found;
    for (const auto& row : ReadRows(StatementsOf(TableOf(*entity)).selectAll)) found.push_back(Materialize(*entity, row));
    return found;
}

rt::Object* TStrelbyObjectManager::FindFirst(const rt::ClassType& type) {
    const EntityMetadata* entity = MetadataOf(type);
    if (!entity) throw EObjectManagerError(type.name() + " is not an entity");
    const auto rows = ReadRows(StatementsOf(TableOf(*entity)).selectFirst);
    return rows.empty() ? nullptr : Materialize(*entity, rows.front());
}

int64_t TStrelbyObjectManager::Count(const rt::ClassType& type) {
    const EntityMetadata* entity = MetadataOf(type);
    if (!entity) throw EObjectManagerError(type.name() + " is not an entity");
    const SqlValue count = connection_.QueryValue("SELECT count(*) FROM " + QuotedName(TableOf(*entity).name));
    return std::get<int64_t>(count);
}

// --- writing -------------------------------------------------------------------------------------

std::vector<SqlValue> TStrelbyObjectManager::RowOf(Entry& entry, std::size_t tableIndex) {
    const RowMapping& mapping = RowMappingOf(*entry.info->tables[tableIndex]);
    const std::vector<SqlValue>* snapshot =
        tableIndex < entry.snapshot.size() && !entry.snapshot[tableIndex].empty() ? &entry.snapshot[tableIndex] : nullptr;
    std::vector<SqlValue> row(mapping.bindings.size());
    InstanceCache instance(*entry.object);
    for (std::size_t i = 0; i < mapping.bindings.size(); ++i) {
        const ColumnBinding& binding = mapping.bindings[i];
        switch (binding.kind) {
            case BindingKind::Identity: row[i] = GuidValue(entry.id); break;
            case BindingKind::Value: row[i] = ReadColumn(binding, instance); break;
            case BindingKind::Reference: {
                const HolderAccess& access = binding.member->association->access();
                if (!access.holder(*entry.object).IsLoaded()) {
                    // Not read yet, so not changed: the stored join value stands.
                    if (snapshot) row[i] = (*snapshot)[i];
                    break;
                }
                const std::vector<rt::Object*> target = access.peek(*entry.object);
                if (!target.empty()) {
                    const TGUID id = IdentityOf(*target.front());
                    if (!id.IsEmpty()) row[i] = GuidValue(id);
                } else if (snapshot) {
                    // Still nil over a stored identifier whose row was gone: nothing changed it.
                    const auto dangling = entry.danglingReferences.find(binding.column);
                    if (dangling != entry.danglingReferences.end() && (*snapshot)[i] == GuidValue(dangling->second))
                        row[i] = (*snapshot)[i];
                }
                break;
            }
            case BindingKind::ListColumn: {
                bool set = false;
                for (const auto& [column, value] : entry.listColumns)
                    if (column == binding.column->name) {
                        row[i] = value;
                        set = true;
                    }
                if (!set && snapshot) row[i] = (*snapshot)[i];
                break;
            }
        }
    }
    return row;
}

void TStrelbyObjectManager::Insert(Entry& entry, Undo& undo) {
    Touch(entry, undo);
    const std::size_t tables = entry.info->tables.size();
    for (std::size_t t = tables; t-- > 0;) {
        std::vector<SqlValue> row = RowOf(entry, t);
        SqliteStatement& insert = StatementsOf(*entry.info->tables[t]).insert;
        for (std::size_t i = 0; i < row.size(); ++i) insert.Bind(static_cast<int>(i + 1), row[i]);
        insert.Execute();
        ReplaceSnapshot(entry, t, std::move(row), undo);
    }
}

void TStrelbyObjectManager::WriteIfChanged(Entry& entry, Undo& undo) {
    const std::size_t tables = entry.info->tables.size();
    const bool attached = entry.state == State::AttachedForUpdate;
    for (std::size_t t = 0; t < tables; ++t) {
        std::vector<SqlValue> row = RowOf(entry, t);
        const bool known = t < entry.snapshot.size() && entry.snapshot[t].size() == row.size();
        if (!attached && known && SameRow(entry.snapshot[t], row)) continue;
        // A known row writes only the columns that differ (a flush usually changes a few of
        // the flexible records' hundreds); an attached one writes them all.
        std::vector<std::size_t> changed;
        for (std::size_t i = 1; i < row.size(); ++i)
            if (attached || !known || !SameStoredValue(entry.snapshot[t][i], row[i])) changed.push_back(i);
        SqliteStatement& update = UpdateStatement(*entry.info->tables[t], changed);
        int index = 1;
        for (std::size_t i : changed) update.Bind(index++, row[i]);
        update.Bind(index, row[0]);
        update.Execute();
        if (connection_.Changes() == 0)
            throw ELocalDatabaseError("Local database " + connection_.fileName() + ": no stored row to update for " +
                                      Describe(*entry.entity, entry.id));
        ReplaceSnapshot(entry, t, std::move(row), undo);
    }
    if (attached) {
        Touch(entry, undo);
        entry.state = State::Persistent;
    }
}

SqliteStatement& TStrelbyObjectManager::UpdateStatement(const TableSchema& table, const std::vector<std::size_t>& columns) {
    std::string key = table.name;
    for (std::size_t i : columns) key += "," + std::to_string(i);
    auto found = updateStatements_.find(key);
    if (found != updateStatements_.end()) return found->second;
    const std::string identity = QuotedName(table.identityColumn);
    std::string assignments;
    for (std::size_t i : columns) {
        if (!assignments.empty()) assignments += ", ";
        assignments += QuotedName(table.columns[i].name) + " = ?";
    }
    if (assignments.empty()) assignments = identity + " = " + identity;
    return updateStatements_
        .emplace(key, connection_.Prepare("UPDATE " + QuotedName(table.name) + " SET " + assignments + " WHERE " +
                                          identity + " = ?"))
        .first->second;
}

void TStrelbyObjectManager::SetListColumn(Entry& child, const std::string& column, SqlValue value, Undo& undo) {
    Touch(child, undo);
    for (auto& [name, current] : child.listColumns)
        if (name == column) {
            current = std::move(value);
            return;
        }
    child.listColumns.emplace_back(column, std::move(value));
}

void TStrelbyObjectManager::AttachForUpdate(Entry& entry, Undo& undo) {
    Touch(entry, undo);
    entry.id = IdentityOf(*entry.object);
    entry.state = State::AttachedForUpdate;
    Enter(entry);
}

void TStrelbyObjectManager::SaveOrAttach(Entry& entry, Undo& undo, std::unordered_set<Entry*>& visited) {
    if (IdentityOf(*entry.object).IsEmpty()) {
        SaveGraph(entry, undo, visited);
    } else {
        visited.insert(&entry);
        AttachForUpdate(entry, undo);
    }
}

// One associated entity of a cascade: a new one without identifier is saved (and cascades in
// turn), one that carries an identifier is attached for update at the next flush, a persistent
// one is left for the flush.
void TStrelbyObjectManager::CascadeAssociated(Entry& owner, const PersistentMember& member, Undo& undo,
                                              std::unordered_set<Entry*>& visited) {
    const HolderAccess& access = member.association->access();
    const bool listColumn = member.isList() && member.association->join() != JoinKind::MappedBy;
    std::vector<TGUID> childIds;
    for (rt::Object* target : access.get(*owner.object)) {
        if (!target) continue;
        Entry& associated = EntryOf(*target, "Save");
        if (associated.state == State::Removed)
            throw EObjectManagerError(owner.entity->className() + "." + member.fieldName() + " refers to a removed " +
                                      associated.entity->className());
        if (listColumn) SetListColumn(associated, member.joinColumn, GuidValue(owner.id), undo);
        if (!visited.contains(&associated) && associated.state == State::Transient) {
            SaveOrAttach(associated, undo, visited);
        } else if (listColumn && associated.state == State::Persistent && !visited.contains(&associated)) {
            // A stored child taken into the list: its join column is written now.
            WriteIfChanged(associated, undo);
        }
        if (listColumn) childIds.push_back(IdentityOf(*target));
    }
    if (listColumn) {
        Touch(owner, undo);
        owner.listSnapshot[&member] = std::move(childIds);
    }
}

void TStrelbyObjectManager::SaveGraph(Entry& entry, Undo& undo, std::unordered_set<Entry*>& visited) {
    visited.insert(&entry);
    Touch(entry, undo);
    // The identifier is given before the cascade, so that entities reached through a cycle
    // write the right join value.
    entry.id = IdentityOf(*entry.object);
    if (entry.id.IsEmpty()) {
        entry.id = CreateGUID();
        SetIdentity(*entry.object, entry.id);
    }
    entry.state = State::Persistent;
    Enter(entry);
    for (const PersistentMember& member : entry.entity->members())
        if (member.isReference()) CascadeAssociated(entry, member, undo, visited);
    Insert(entry, undo);
    for (const PersistentMember& member : entry.entity->members())
        if (member.isList()) CascadeAssociated(entry, member, undo, visited);
}

void TStrelbyObjectManager::Save(rt::Object& entity) {
    Entry& entry = EntryOf(entity, "Save");
    if (entry.state != State::Transient)
        throw EObjectManagerError("Object already persistent: " + Describe(*entry.entity, entry.id));
    const TGUID id = IdentityOf(entity);
    if (!id.IsEmpty())
        throw EObjectManagerError("Cannot save " + Describe(*entry.entity, id) +
                                  ": a new object that already has an identifier");
    Undo undo;
    try {
        SqliteTransaction transaction(connection_);
        std::unordered_set<Entry*> visited;
        SaveGraph(entry, undo, visited);
        transaction.Commit();
    } catch (...) {
        Rollback(undo);
        throw;
    }
}

void TStrelbyObjectManager::SaveOrUpdate(rt::Object& entity) {
    Entry& entry = EntryOf(entity, "SaveOrUpdate");
    if (entry.state != State::Transient) return;
    if (IdentityOf(entity).IsEmpty()) return Save(entity);
    Undo undo;
    AttachForUpdate(entry, undo);
}

void TStrelbyObjectManager::Update(rt::Object& entity) {
    Entry& entry = EntryOf(entity, "Update");
    if (InIdentityMap(entry.state)) return;
    if (entry.state == State::Removed) throw EObjectManagerError("Update: the " + entry.entity->className() + " was removed");
    if (IdentityOf(entity).IsEmpty())
        throw EObjectManagerError("Update: the " + entry.entity->className() + " has no identifier");
    Undo undo;
    AttachForUpdate(entry, undo);
}

void TStrelbyObjectManager::Flush() {
    Undo undo;
    try {
        SqliteTransaction transaction(connection_);
        std::unordered_set<Entry*> visited;
        std::vector<Entry*> managed;
        for (auto& [object, entry] : entries_)
            if (InIdentityMap(entry->state)) managed.push_back(entry.get());
        // New entities reached from managed ones are stored first, lists' join columns set; only
        // what was read is looked at (nothing is loaded for the flush).
        for (Entry* entry : managed) visited.insert(entry);
        for (Entry* entry : managed) UpdateListColumns(*entry, undo, visited);
        for (auto& [object, entry] : entries_)
            if (InIdentityMap(entry->state)) WriteIfChanged(*entry, undo);
        transaction.Commit();
    } catch (...) {
        Rollback(undo);
        throw;
    }
}

// For each loaded association of a managed owner: new entities are saved or attached, and the
// children that joined or left a list with its join column in the child's table get it set or
// cleared.
void TStrelbyObjectManager::UpdateListColumns(Entry& owner, Undo& undo, std::unordered_set<Entry*>& visited) {
    for (const PersistentMember& member : owner.entity->members()) {
        if (!member.association) continue;
        const HolderAccess& access = member.association->access();
        if (!access.holder(*owner.object).IsLoaded()) continue;
        const bool listColumn = member.isList() && member.association->join() != JoinKind::MappedBy;
        std::vector<TGUID> current;
        for (rt::Object* target : access.peek(*owner.object)) {
            if (!target) continue;
            Entry& associated = EntryOf(*target, "Flush");
            if (associated.state == State::Transient && !visited.contains(&associated)) {
                if (listColumn) SetListColumn(associated, member.joinColumn, GuidValue(owner.id), undo);
                SaveOrAttach(associated, undo, visited);
            }
            if (listColumn) current.push_back(IdentityOf(*target));
        }
        if (!listColumn) continue;
        const std::vector<TGUID>& before = owner.listSnapshot[&member];
        if (before == current) continue;
        for (const TGUID& id : current)
            if (std::find(before.begin(), before.end(), id) == before.end())
                if (Entry* child = Managed(*MetadataOf(access.target()), id))
                    SetListColumn(*child, member.joinColumn, GuidValue(owner.id), undo);
        for (const TGUID& id : before)
            if (std::find(current.begin(), current.end(), id) == current.end())
                if (Entry* child = Managed(*MetadataOf(access.target()), id))
                    SetListColumn(*child, member.joinColumn, SqlValue{}, undo);
        Touch(owner, undo);
        owner.listSnapshot[&member] = std::move(current);
    }
}

void TStrelbyObjectManager::CollectRemoval(Entry& entry, std::vector<Entry*>& removal, std::unordered_set<Entry*>& seen) {
    if (!seen.insert(&entry).second) return;
    removal.push_back(&entry);
    for (const PersistentMember& member : entry.entity->members()) {
        if (!member.association || member.association->cascade() != Cascade::SaveMergeRemove) continue;
        for (rt::Object* target : member.association->access().get(*entry.object)) {
            auto found = entries_.find(target);
            if (found == entries_.end()) continue;
            Entry& associated = *found->second;
            if (InIdentityMap(associated.state))
                CollectRemoval(associated, removal, seen);
        }
    }
}

void TStrelbyObjectManager::Remove(rt::Object& entity) {
    Entry& entry = EntryOf(entity, "Remove");
    if (!InIdentityMap(entry.state))
        throw EObjectManagerError("Remove: the " + entry.entity->className() + " is not persistent");
    std::vector<Entry*> removal;
    std::unordered_set<Entry*> seen;
    CollectRemoval(entry, removal, seen);
    {
        SqliteTransaction transaction(connection_);
        for (Entry* removed : removal) {
            for (const TableSchema* table : removed->info->tables) {
                SqliteStatement& remove = StatementsOf(*table).remove;
                remove.Bind(1, GuidValue(removed->id));
                remove.Execute();
            }
        }
        transaction.Commit();
    }
    // Stored: the objects leave the identity map and the loaded lists of the others, and live on
    // (unreachable through the manager) until it is cleared.
    for (Entry* removed : removal) {
        Leave(*removed);
        removed->state = State::Removed;
    }
    for (auto& [object, other] : entries_) {
        if (other->state == State::Removed) continue;
        for (const PersistentMember& member : other->entity->members()) {
            if (!member.isList()) continue;
            const HolderAccess& access = member.association->access();
            LazyBase& holder = access.holder(*other->object);
            if (!holder.IsLoaded()) continue;
            std::vector<rt::Object*> elements = access.peek(*other->object);
            const auto kept = std::remove_if(elements.begin(), elements.end(), [&](rt::Object* element) {
                return seen.contains(entries_.contains(element) ? entries_.at(element).get() : nullptr);
            });
            if (kept == elements.end()) continue;
            elements.erase(kept, elements.end());
            access.setLoaded(holder, elements);
        }
    }
}

// StrelbySaveWithID: the entity is inserted under the identifier it carries. Its references
// come first and its lists after it; an associated entity without identifier is saved
// normally, one with an identifier is attached for update at the next flush. The visited set
// ends cycles. The whole call is one savepoint: a failure leaves none of its rows and none of
// its identity-map entries.
void TStrelbyObjectManager::InternalSaveWithID(Entry& entry, Undo& undo, std::unordered_set<Entry*>& visited) {
    if (visited.contains(&entry)) return;
    const TGUID id = IdentityOf(*entry.object);
    if (entry.state != State::Transient || (!id.IsEmpty() && Managed(*entry.entity, id)))
        throw EObjectManagerError("Object already persistent: " + Describe(*entry.entity, id));
    // From here it is the normal save, except that a carried identifier is kept.
    SaveGraph(entry, undo, visited);
}

void TStrelbyObjectManager::StrelbySaveWithID(rt::Object& entity) {
    Entry& entry = EntryOf(entity, "StrelbySaveWithID");
    Undo undo;
    try {
        SqliteTransaction savepoint(connection_);
        std::unordered_set<Entry*> visited;
        InternalSaveWithID(entry, undo, visited);
        savepoint.Commit();
    } catch (...) {
        Rollback(undo);
        throw;
    }
}

// --- the four added operations ---------------------------------------------------------------

void TStrelbyObjectManager::Clear() {
    identityMap_.clear();
    entries_.clear();
}

rt::Object* TStrelbyObjectManager::GetManagedInstance(rt::Object* entity) {
    const EntityMetadata* metadata = MetadataOf(entity);
    if (!metadata) return entity;
    Entry* managed = Managed(*metadata, IdentityOf(*entity));
    return managed ? managed->object.get() : entity;
}

rt::Object* TStrelbyObjectManager::GetManagedInstanceForAssociations(rt::Object* entity) {
    const EntityMetadata* metadata = MetadataOf(entity);
    if (!metadata) return entity;
    auto managedFor = [&](rt::Object* target) {
        if (!target) return target;
        auto held = entries_.find(target);
        if (held != entries_.end() && held->second->state != State::Transient) return target;
        return GetManagedInstance(target);
    };
    for (const PersistentMember& member : metadata->members()) {
        if (!member.isReference()) continue;
        const HolderAccess& access = member.association->access();
        const std::vector<rt::Object*> target = access.peek(*entity);
        if (target.empty()) continue;
        rt::Object* managed = managedFor(target.front());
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
        if (changed) access.setLoaded(access.holder(*entity), elements);
    }
    return entity;
}

bool TStrelbyObjectManager::IsObjectChanged(rt::Object* entity) {
    auto found = entries_.find(entity);
    if (found == entries_.end()) return true;
    Entry& entry = *found->second;
    if (entry.state != State::Persistent || entry.snapshot.empty()) return true;
    for (std::size_t t = 0; t < entry.snapshot.size(); ++t)
        if (entry.snapshot[t].empty() || !SameRow(RowOf(entry, t), entry.snapshot[t])) return true;
    return false;
}

}  // namespace dral
