// How the columns of one table map onto an entity: for each column the member that holds it
// (identity, value or reference) or, for the join column another entity's list puts into this
// table, nothing of the entity's own. Values cross as SqlValue: texts, integers (Booleans,
// enumerations), reals (floats, date-times), GUIDs as their brace text, NULL for a nullable
// without value and for a missing reference.
#pragma once

#include <vector>

#include "localdb/schema.h"
#include "localdb/sqlite_connection.h"
#include "platform/rt/value.h"

namespace dral {

enum class BindingKind { Identity, Value, Reference, ListColumn };

struct ColumnCodec {
    SqlValue (*toSql)(const rt::Value& value) = nullptr;
    void (*fromSql)(const SqlValue& stored, rt::Value& value) = nullptr;
};

struct ColumnBinding {
    BindingKind kind = BindingKind::ListColumn;
    const Column* column = nullptr;
    const PersistentMember* member = nullptr;  // none for ListColumn
    ColumnCodec codec;                         // Value only
};

struct RowMapping {
    const TableSchema* table = nullptr;
    std::vector<ColumnBinding> bindings;  // in the table's column order
};

const RowMapping& RowMappingOf(const TableSchema& table);

// A value member's column value, and storing one into the member.
SqlValue ReadColumn(const ColumnBinding& binding, rt::Object& entity);
void WriteColumn(const ColumnBinding& binding, rt::Object& entity, const SqlValue& stored);

SqlValue GuidValue(const TGUID& guid);
// The GUID a column holds; nothing for NULL and for text that is no GUID.
std::optional<TGUID> GuidOf(const SqlValue& stored);

// The entity's identifier (`FID` of its root entity class).
TGUID IdentityOf(rt::Object& entity);
void SetIdentity(rt::Object& entity, const TGUID& id);

}  // namespace dral
