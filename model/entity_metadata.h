// What the mapper knows about each entity class, gathered once from its rt registration and
// attributes: wire name, table, identity column, and for every field its property, column
// (name, kind, nullability, width) or association (kind, target, join column, loading,
// cascade). Name lookups go through a per-class hash index (the flexible records have
// hundreds of members, and rt's own lookups scan).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/persistence_attributes.h"
#include "platform/rt/structured_type.h"

namespace dral {

enum class ColumnKind { Text, Integer, Int64, Real, Boolean, DateTime, Time, Guid, Enumeration };

// "text", "integer", "int64", "real", "boolean", "datetime", "time", "guid", "enum".
std::string_view ColumnKindName(ColumnKind kind);

struct Column {
    std::string name;
    ColumnKind kind = ColumnKind::Text;
    bool nullable = false;
    // 0: the database's default width; -1: unlimited.
    int width = 0;
};

struct PersistentMember {
    const rt::Field* field = nullptr;
    // The published property over the field; nullptr for a field without one (`FTags`).
    const rt::Property* property = nullptr;
    // Where the member lives in the owner's table: a value's column or a reference's join
    // column. Lists have none (their join column lies in the child's table).
    bool hasColumn = false;
    Column column;
    // Associations only.
    const AssociationAttribute* association = nullptr;
    // A reference's join column in the owner's table, or a list's in the child's table.
    std::string joinColumn;
    // The setter reports assignments through UpdateAdapter.
    bool notifying = false;

    const std::string& fieldName() const { return field->name(); }
    // The property's name, empty for a field-only member.
    std::string_view propertyName() const { return property ? std::string_view(property->name()) : std::string_view(); }
    bool isIdentity() const { return field->name() == "FID"; }
    bool isReference() const { return association && association->kind() == AssociationKind::Reference; }
    bool isList() const { return association && association->kind() == AssociationKind::List; }
};

class EntityMetadata {
public:
    explicit EntityMetadata(const rt::ClassType& type);
    EntityMetadata(const EntityMetadata&) = delete;
    EntityMetadata& operator=(const EntityMetadata&) = delete;

    const rt::ClassType& type() const { return type_; }
    const std::string& className() const { return type_.name(); }
    const std::string& wireName() const { return entity_->wireName(); }
    const std::string& tableName() const { return table_; }
    const std::string& identityColumn() const { return entity_->identityColumn(); }
    bool inheritsIdentity() const { return entity_->inheritsIdentity(); }

    // Every persisted field, own ones first, then those of each entity ancestor; the identity
    // field `FID` among them.
    const std::vector<PersistentMember>& members() const { return members_; }
    // By property name, else by field name (ASCII case ignored); nullptr when neither matches.
    const PersistentMember* member(std::string_view name) const;
    // Any property of the class, computed ones included (ASCII case ignored).
    const rt::Property* property(std::string_view name) const;
    const rt::Field* field(std::string_view name) const;

    // The member columns held in this class's own table: own fields, plus the reference
    // columns inherited from an entity parent.
    std::vector<Column> ownColumns() const;

private:
    const rt::ClassType& type_;
    const EntityAttribute* entity_;
    std::string table_;
    std::vector<PersistentMember> members_;
    std::unordered_map<std::string, const PersistentMember*> memberIndex_;
    std::unordered_map<std::string, const rt::Property*> propertyIndex_;
    std::unordered_map<std::string, const rt::Field*> fieldIndex_;
};

// The metadata of an entity class (one with its own EntityAttribute), built on first request;
// nullptr for other classes. Safe to call from any thread.
const EntityMetadata* MetadataOf(const rt::ClassType& type);
// The metadata of the object's most derived entity class; nullptr for nil and non-entities.
const EntityMetadata* MetadataOf(const rt::Object* object);

// Every registered entity class, in registration order.
std::vector<const EntityMetadata*> RegisteredEntities();

// The whole table of an entity: the identity column, its member columns, and the join
// columns that lists of other entities place into it.
std::vector<Column> TableColumns(const EntityMetadata& entity);

}  // namespace dral
