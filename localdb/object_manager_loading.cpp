// The object manager's reading: rows into objects (one per identity), the lazy loaders of their
// associations, and Find, FindAll, FindFirst and Count.
#include "localdb/object_manager_internal.h"

#include "platform/log.h"

namespace dral {

using Core = ObjectManagerCore;

// Steps the statement to the end, copying every column of every row. It resets the statement on
// success and on failure, so the cached statement can be bound and run again.
std::vector<std::vector<SqlValue>> ObjectManagerCore::ReadRows(SqliteStatement& statement) {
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

// The snapshot row gets one slot per binding. Row columns beyond the bindings are ignored, and
// bindings past the row's end keep empty values.
void ObjectManagerCore::FillFromRow(Entry& entry, std::size_t tableIndex, const std::vector<SqlValue>& row) {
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
            snapshot[i] = StoreColumnInMember(binding, instance, row[i]);
        } else if (binding.kind == BindingKind::Identity) {
            // The identity slot holds the entry's parsed id in GUID form rather than the stored
            // text.
            snapshot[i] = GuidValue(entry.id);
        } else {
            // Join columns hold the parsed GUID when the value can be read as one, otherwise the
            // raw stored value, and LoadReference later reads that slot as an empty identifier.
            const std::optional<TGUID> id = ToGuid(row[i]);
            snapshot[i] = id ? GuidValue(*id) : row[i];
        }
    }
}

// Column 0 of the class's own row must hold a non-empty GUID. An identity already in the map
// returns the held object, and the row is ignored, so unsaved changes to that object are kept.
rt::Object* ObjectManagerCore::Materialize(const EntityMetadata& entity, const std::vector<SqlValue>& ownRow) {
    const std::optional<TGUID> id = ownRow.empty() ? std::nullopt : ToGuid(ownRow[0]);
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
    // Each entity ancestor's table is read by the same identity. If a row is missing, that table's
    // snapshot stays empty, which IsObjectChanged reports as changed.
    for (std::size_t i = 1; i < info.tables.size(); ++i) {
        TableStatements& statements = StatementsOf(*info.tables[i]);
        statements.selectById.Bind(1, GuidValue(*id));
        const auto rows = ReadRows(statements.selectById);
        if (!rows.empty()) FillFromRow(*entry, i, rows.front());
    }
    Entry& added = *entry;
    rt::Object* object = entry->object.get();
    // The entry is registered before its loaders run and its eager associations load, so a cycle
    // that leads back to this identity finds this object through Managed instead of making
    // another.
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

void ObjectManagerCore::InstallLoaders(Entry& entry) {
    for (const PersistentMember& member : entry.entity->members()) {
        if (!member.association) continue;
        // A deque keeps each context's address stable as more are added, and the holder keeps a
        // pointer to it.
        LoaderContext& context = entry.loaders.emplace_back(LoaderContext{this, &entry, &member});
        member.association->access().holder(*entry.object).SetLoader({&RunLoader, &context});
    }
}

void ObjectManagerCore::RunLoader(void* context, LazyBase& holder) {
    auto& loader = *static_cast<LoaderContext*>(context);
    // Lists and single references need different queries, so the loader dispatches on the member's
    // kind.
    if (loader.member->isList()) loader.manager->LoadList(*loader.entry, *loader.member, holder);
    else loader.manager->LoadReference(*loader.entry, *loader.member, holder);
}

void ObjectManagerCore::LoadReference(Entry& entry, const PersistentMember& member, LazyBase& holder) {
    const HolderAccess& access = member.association->access();
    std::optional<TGUID> id;
    const Column* joinColumn = nullptr;
    // Searches the tables in order, own table first, and stops at the first binding whose column
    // name is the member's join column.
    for (std::size_t t = 0; t < entry.info->tables.size() && !id; ++t) {
        const RowMapping& mapping = RowMappingOf(*entry.info->tables[t]);
        for (std::size_t i = 0; i < mapping.bindings.size(); ++i)
            if (mapping.bindings[i].column->name == member.joinColumn && i < entry.snapshot[t].size()) {
                id = ToGuid(entry.snapshot[t][i]);
                // An unreadable stored value becomes the empty GUID, so the reference reads as nil
                // without being recorded as dangling.
                if (!id) id = TGUID{};
                joinColumn = mapping.bindings[i].column;
                break;
            }
    }
    // With no join column found, or an empty identifier, the reference loads as nil and nothing is
    // queried.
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

// Children are the rows of the element class's own table whose join column holds this entity's
// identity, in rowid order. Each goes through Materialize, so children already held come back as
// their held objects.
void ObjectManagerCore::LoadList(Entry& entry, const PersistentMember& member, LazyBase& holder) {
    const HolderAccess& access = member.association->access();
    const EntityMetadata* child = MetadataOf(access.target());
    if (!child) throw EObjectManagerError("The elements of " + member.fieldName() + " are not entities");
    SqliteStatement& statement = ListStatement(TableOf(*child), member.joinColumn);
    statement.Bind(1, GuidValue(entry.id));
    std::vector<rt::Object*> children;
    for (const auto& row : ReadRows(statement)) children.push_back(Materialize(*child, row));
    access.setLoaded(holder, children);
    // Lists declared MappedBy record nothing here; the others record the loaded children's
    // identities in listSnapshot.
    if (member.association->join() != JoinKind::MappedBy) {
        std::vector<TGUID>& ids = entry.listSnapshot[&member];
        ids.clear();
        for (rt::Object* element : children) ids.push_back(IdentityOf(*element));
    }
}

rt::Object* ObjectManagerCore::Find(const rt::ClassType& type, const TGUID& id) {
    const EntityMetadata* entity = MetadataOf(type);
    if (!entity) throw EObjectManagerError(type.name() + " is not an entity");
    // The identity map is checked first, so a held object is returned without running any SQL.
    if (Entry* managed = Managed(*entity, id)) return managed->object.get();
    TableStatements& statements = StatementsOf(TableOf(*entity));
    statements.selectById.Bind(1, GuidValue(id));
    const auto rows = ReadRows(statements.selectById);
    // Only the class's own table is queried here; Materialize reads the ancestor tables.
    return rows.empty() ? nullptr : Materialize(*entity, rows.front());
}

std::vector<rt::Object*> TStrelbyObjectManager::FindAll(const rt::ClassType& type) {
    const EntityMetadata* entity = MetadataOf(type);
    if (!entity) throw EObjectManagerError(type.name() + " is not an entity");
    std::vector<rt::Object*> found;
    // Every row of the class's own table, in rowid order; rows whose identity is already held
    // yield the held objects.
    for (const auto& row : core_->ReadRows(core_->StatementsOf(TableOf(*entity)).selectAll))
        found.push_back(core_->Materialize(*entity, row));
    return found;
}

rt::Object* TStrelbyObjectManager::FindFirst(const rt::ClassType& type) {
    const EntityMetadata* entity = MetadataOf(type);
    if (!entity) throw EObjectManagerError(type.name() + " is not an entity");
    // The same as FindAll but with LIMIT 1, so at most one object is made.
    const auto rows = core_->ReadRows(core_->StatementsOf(TableOf(*entity)).selectFirst);
    return rows.empty() ? nullptr : core_->Materialize(*entity, rows.front());
}

int64_t TStrelbyObjectManager::Count(const rt::ClassType& type) {
    const EntityMetadata* entity = MetadataOf(type);
    if (!entity) throw EObjectManagerError(type.name() + " is not an entity");
    // Counts the rows in the class's own table only; objects that are held but not yet inserted
    // are not counted.
    const SqlValue count = core_->connection_.QueryValue("SELECT count(*) FROM " + QuotedName(TableOf(*entity).name));
    return std::get<int64_t>(count);
}

}  // namespace dral
