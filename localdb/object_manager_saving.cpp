// The object manager's writing: an object's rows, Save, SaveOrUpdate, Update, Flush, Remove and
// StrelbySaveWithID with their cascades, each call undone in memory when its transaction fails.
#include "localdb/object_manager_internal.h"

#include <algorithm>

namespace dral {

using Core = ObjectManagerCore;

std::vector<SqlValue> ObjectManagerCore::RowOf(Entry& entry, std::size_t tableIndex) {
    const RowMapping& mapping = RowMappingOf(*entry.info->tables[tableIndex]);
    const std::vector<SqlValue>* snapshot =
        tableIndex < entry.snapshot.size() && !entry.snapshot[tableIndex].empty() ? &entry.snapshot[tableIndex] : nullptr;
    std::vector<SqlValue> row(mapping.bindings.size());
    InstanceCache instance(*entry.object);
    for (std::size_t i = 0; i < mapping.bindings.size(); ++i) {
        const ColumnBinding& binding = mapping.bindings[i];
        switch (binding.kind) {
            case BindingKind::Identity: row[i] = GuidValue(entry.id); break;
            case BindingKind::Value: row[i] = ColumnOfMember(binding, instance); break;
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

void ObjectManagerCore::Insert(Entry& entry, Undo& undo) {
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

void ObjectManagerCore::WriteIfChanged(Entry& entry, Undo& undo) {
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

void ObjectManagerCore::SetListColumn(Entry& child, const std::string& column, SqlValue value, Undo& undo) {
    Touch(child, undo);
    for (auto& [name, current] : child.listColumns)
        if (name == column) {
            current = std::move(value);
            return;
        }
    child.listColumns.emplace_back(column, std::move(value));
}

void ObjectManagerCore::AttachForUpdate(Entry& entry, Undo& undo) {
    Touch(entry, undo);
    entry.id = IdentityOf(*entry.object);
    entry.state = State::AttachedForUpdate;
    Enter(entry);
}

void ObjectManagerCore::SaveOrAttach(Entry& entry, Undo& undo, std::unordered_set<Entry*>& visited) {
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
void ObjectManagerCore::CascadeAssociated(Entry& owner, const PersistentMember& member, Undo& undo,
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

void ObjectManagerCore::SaveGraph(Entry& entry, Undo& undo, std::unordered_set<Entry*>& visited) {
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
    Core::Entry& entry = core_->EntryOf(entity, "Save");
    if (entry.state != Core::State::Transient)
        throw EObjectManagerError("Object already persistent: " + Core::Describe(*entry.entity, entry.id));
    const TGUID id = IdentityOf(entity);
    if (!id.IsEmpty())
        throw EObjectManagerError("Cannot save " + Core::Describe(*entry.entity, id) +
                                  ": a new object that already has an identifier");
    Core::Undo undo;
    try {
        SqliteTransaction transaction(core_->connection_);
        std::unordered_set<Core::Entry*> visited;
        core_->SaveGraph(entry, undo, visited);
        transaction.Commit();
    } catch (...) {
        core_->Rollback(undo);
        throw;
    }
}

void TStrelbyObjectManager::SaveOrUpdate(rt::Object& entity) {
    Core::Entry& entry = core_->EntryOf(entity, "SaveOrUpdate");
    if (entry.state != Core::State::Transient) return;
    if (IdentityOf(entity).IsEmpty()) return Save(entity);
    Core::Undo undo;
    core_->AttachForUpdate(entry, undo);
}

void TStrelbyObjectManager::Update(rt::Object& entity) {
    Core::Entry& entry = core_->EntryOf(entity, "Update");
    if (Core::InIdentityMap(entry.state)) return;
    if (entry.state == Core::State::Removed)
        throw EObjectManagerError("Update: the " + entry.entity->className() + " was removed");
    if (IdentityOf(entity).IsEmpty())
        throw EObjectManagerError("Update: the " + entry.entity->className() + " has no identifier");
    Core::Undo undo;
    core_->AttachForUpdate(entry, undo);
}

void TStrelbyObjectManager::Flush() {
    Core::Undo undo;
    try {
        SqliteTransaction transaction(core_->connection_);
        std::unordered_set<Core::Entry*> visited;
        std::vector<Core::Entry*> managed;
        for (auto& [object, entry] : core_->entries_)
            if (Core::InIdentityMap(entry->state)) managed.push_back(entry.get());
        // New entities reached from managed ones are stored first, lists' join columns set; only
        // what was read is looked at (nothing is loaded for the flush).
        for (Core::Entry* entry : managed) visited.insert(entry);
        for (Core::Entry* entry : managed) core_->UpdateListColumns(*entry, undo, visited);
        for (auto& [object, entry] : core_->entries_)
            if (Core::InIdentityMap(entry->state)) core_->WriteIfChanged(*entry, undo);
        transaction.Commit();
    } catch (...) {
        core_->Rollback(undo);
        throw;
    }
}

// For each loaded association of a managed owner: new entities are saved or attached, and the
// children that joined or left a list with its join column in the child's table get it set or
// cleared.
void ObjectManagerCore::UpdateListColumns(Entry& owner, Undo& undo, std::unordered_set<Entry*>& visited) {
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

void ObjectManagerCore::CollectRemoval(Entry& entry, std::vector<Entry*>& removal, std::unordered_set<Entry*>& seen) {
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
    Core::Entry& entry = core_->EntryOf(entity, "Remove");
    if (!Core::InIdentityMap(entry.state))
        throw EObjectManagerError("Remove: the " + entry.entity->className() + " is not persistent");
    std::vector<Core::Entry*> removal;
    std::unordered_set<Core::Entry*> seen;
    core_->CollectRemoval(entry, removal, seen);
    {
        SqliteTransaction transaction(core_->connection_);
        for (Core::Entry* removed : removal) {
            for (const TableSchema* table : removed->info->tables) {
                SqliteStatement& remove = core_->StatementsOf(*table).remove;
                remove.Bind(1, GuidValue(removed->id));
                remove.Execute();
            }
        }
        transaction.Commit();
    }
    // Stored: the objects leave the identity map and the loaded lists of the others, and live on
    // (unreachable through the manager) until it is cleared.
    for (Core::Entry* removed : removal) {
        core_->Leave(*removed);
        removed->state = Core::State::Removed;
    }
    for (auto& [object, other] : core_->entries_) {
        if (other->state == Core::State::Removed) continue;
        for (const PersistentMember& member : other->entity->members()) {
            if (!member.isList()) continue;
            const HolderAccess& access = member.association->access();
            LazyBase& holder = access.holder(*other->object);
            if (!holder.IsLoaded()) continue;
            std::vector<rt::Object*> elements = access.peek(*other->object);
            const auto kept = std::remove_if(elements.begin(), elements.end(), [&](rt::Object* element) {
                return seen.contains(core_->entries_.contains(element) ? core_->entries_.at(element).get() : nullptr);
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
void ObjectManagerCore::InternalSaveWithID(Entry& entry, Undo& undo, std::unordered_set<Entry*>& visited) {
    if (visited.contains(&entry)) return;
    const TGUID id = IdentityOf(*entry.object);
    if (entry.state != State::Transient || (!id.IsEmpty() && Managed(*entry.entity, id)))
        throw EObjectManagerError("Object already persistent: " + Describe(*entry.entity, id));
    // From here it is the normal save, except that a carried identifier is kept.
    SaveGraph(entry, undo, visited);
}

void TStrelbyObjectManager::StrelbySaveWithID(rt::Object& entity) {
    Core::Entry& entry = core_->EntryOf(entity, "StrelbySaveWithID");
    Core::Undo undo;
    try {
        SqliteTransaction savepoint(core_->connection_);
        std::unordered_set<Core::Entry*> visited;
        core_->InternalSaveWithID(entry, undo, visited);
        savepoint.Commit();
    } catch (...) {
        core_->Rollback(undo);
        throw;
    }
}

}  // namespace dral
