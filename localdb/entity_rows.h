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

// The instance pointer of the entity as the class that declares a member sees it; looking it up
// costs a dynamic cast, so row walkers keep it while the declaring class stays the same.
class InstanceCache {
public:
    explicit InstanceCache(rt::Object& entity) : entity_(entity) {}
    void* of(const rt::Field& field) {
        if (field.owner() != owner_) {
            owner_ = field.owner();
            instance_ = field.instanceOf(entity_);
        }
        return instance_;
    }

private:
    rt::Object& entity_;
    const rt::Type* owner_ = nullptr;
    void* instance_ = nullptr;
};

// Member to column: the value a value member holds, as its column stores it.
// Column to member: stores a column value into the member, answering the value as the member
// now holds it.
SqlValue ColumnOfMember(const ColumnBinding& binding, InstanceCache& entity);
SqlValue StoreColumnInMember(const ColumnBinding& binding, InstanceCache& entity, const SqlValue& stored);

SqlValue GuidValue(const TGUID& guid);
// The GUID a column holds; nothing for NULL and for text that is no GUID.
std::optional<TGUID> ToGuid(const SqlValue& stored);

// The entity's identifier (`FID` of its root entity class).
TGUID IdentityOf(rt::Object& entity);
void SetIdentity(rt::Object& entity, const TGUID& id);

}  // namespace dral
