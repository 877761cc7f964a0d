// Gathering the mapper's metadata from rt descriptors and attributes.
#include "model/entity_metadata.h"

#include <mutex>

#include "model/naming_rule.h"
#include "platform/ascii_case.h"
#include "platform/rt/type_registry.h"

namespace dral {
namespace {

template <class T>
const T* Find(const std::unordered_map<std::string, const T*>& index, std::string_view name) {
    // The index keys are stored lower-cased, so lower-casing the query here makes every lookup
    // ignore ASCII case.
    auto found = index.find(AsciiLowerCase(name));
    return found == index.end() ? nullptr : found->second;
}

// The column kind of a field type; Nullable<...> records make the column nullable.
Column ColumnFor(const rt::Type& declared, std::string name) {
    Column column;
    column.name = std::move(name);
    const rt::Type* type = &declared;
    // A Nullable<...> record is unwrapped: its "fValue" field supplies the kind, and the column
    // becomes nullable; for example, Nullable<int32_t> gives a nullable Integer column.
    if (type->kind() == rt::Kind::Record && type->name().starts_with("Nullable<")) {
        column.nullable = true;
        type = static_cast<const rt::RecordType*>(type)->fieldByName("fValue")->type();
    }
    if (type->as<rt::StringType>()) {
        column.kind = ColumnKind::Text;
    } else if (const auto* enumeration = type->as<rt::EnumType>()) {
        column.kind = enumeration->isBoolean() ? ColumnKind::Boolean : ColumnKind::Enumeration;
    } else if (type->as<rt::OrdinalType>()) {
        column.kind = type->kind() == rt::Kind::Int64 ? ColumnKind::Int64 : ColumnKind::Integer;
    } else if (type->as<rt::FloatType>()) {
        // Date and time values are floating-point types, so only the type name tells them from
        // plain reals.
        column.kind = type->name() == "TDateTime" || type->name() == "TDate" ? ColumnKind::DateTime
                      : type->name() == "TTime"                               ? ColumnKind::Time
                                                                               : ColumnKind::Real;
    } else if (type->name() == "TGUID") {
        column.kind = ColumnKind::Guid;
    } else {
        // Any field type not matched above makes the whole EntityMetadata construction fail.
        throw rt::Error("no column kind for the type " + type->name() + " of " + column.name);
    }
    return column;
}

// The property over a field is by default named like the field without its "F".
std::string DefaultPropertyName(std::string_view fieldName) {
    // "FCity" gives "City"; a name without a leading 'F' stays as it is.
    if (fieldName.starts_with('F')) fieldName.remove_prefix(1);
    return std::string(fieldName);
}

const EntityAttribute* OwnEntityAttribute(const rt::ClassType& type) {
    return rt::findAttribute<EntityAttribute>(type.attributes());
}

// A reference's join column: explicit, or "<field by the rule>_<identity column of the target>".
std::string ReferenceJoinColumn(const rt::Field& field, const AssociationAttribute& association) {
    // An implicit join column is the field's mapped name, "_", then the identity column of the
    // target entity; a target without EntityAttribute throws.
    if (association.join() == JoinKind::Explicit) return association.joinColumn();
    const rt::ClassType& target = association.access().target();
    const auto* entity = target.findAttribute<EntityAttribute>();
    if (!entity) throw rt::Error("the target of " + field.name() + " is not an entity");
    return MappedName(field.name(), NameKind::Field) + "_" + entity->identityColumn();
}

}  // namespace

std::string_view ColumnKindName(ColumnKind kind) {
    switch (kind) {
        case ColumnKind::Text: return "text";
        case ColumnKind::Integer: return "integer";
        case ColumnKind::Int64: return "int64";
        case ColumnKind::Real: return "real";
        case ColumnKind::Boolean: return "boolean";
        case ColumnKind::DateTime: return "datetime";
        case ColumnKind::Time: return "time";
        case ColumnKind::Guid: return "guid";
        case ColumnKind::Enumeration: return "enum";
    }
    return "?";
}

// The initialisers run in declaration order (type_, entity_, table_), which lets table_ read
// entity_; entity_ must be non-null, which MetadataOf ensures by checking OwnEntityAttribute
// before it constructs.
EntityMetadata::EntityMetadata(const rt::ClassType& type)
    : type_(type), entity_(OwnEntityAttribute(type)), table_(MappedName(entity_->wireName(), NameKind::Whole)) {
    // Walks up from the class while each ancestor carries its own EntityAttribute, so fields of a
    // non-entity base and everything above it are never persisted.
    for (const rt::ClassType* c = &type; c && OwnEntityAttribute(*c); c = c->parent()) {
        for (const auto& field : c->fields()) {
            PersistentMember member;
            member.field = field.get();
            const auto* named = field->attribute<PropertyNameAttribute>();
            const std::string propertyName = named ? named->name() : DefaultPropertyName(field->name());
            // The property match is case-sensitive, and with several equal names the last one
            // found wins.
            for (const auto& property : c->properties())
                if (property->name() == propertyName) member.property = property.get();
            member.notifying = member.property && member.property->hasAttribute<NotifiesChangeAttribute>();
            member.association = field->attribute<AssociationAttribute>();
            // The identity becomes a non-nullable Guid column, a reference becomes a nullable Guid
            // join column in this table, and a list gets no column here.
            if (member.isIdentity()) {
                member.hasColumn = true;
                member.column = Column{entity_->identityColumn(), ColumnKind::Guid, false, 0};
            } else if (member.isReference()) {
                member.joinColumn = ReferenceJoinColumn(*field, *member.association);
                member.hasColumn = true;
                member.column = Column{member.joinColumn, ColumnKind::Guid, true, 0};
            } else if (member.isList()) {
                const AssociationAttribute& list = *member.association;
                if (list.join() == JoinKind::Explicit) {
                    member.joinColumn = list.joinColumn();
                } else if (list.join() == JoinKind::Derived) {
                    // A derived list column is "<mapped field>_<this table>_<identity column>" and
                    // lives in the child's table.
                    member.joinColumn = MappedName(field->name(), NameKind::Field) + "_" + table_ + "_" +
                                        entity_->identityColumn();
                } else {
                    // With mappedBy, the list reuses the join column of the child's back-reference
                    // field, and it throws when that field is absent or carries no association.
                    const rt::ClassType& child = list.access().target();
                    const rt::Field* back = child.fieldByName(list.mappedBy());
                    const auto* backAssociation = back ? back->attribute<AssociationAttribute>() : nullptr;
                    if (!backAssociation)
                        throw rt::Error(type.name() + "." + field->name() + " is mapped by a missing reference");
                    member.joinColumn = ReferenceJoinColumn(*back, *backAssociation);
                }
            } else {
                // Value fields take an explicit ColumnAttribute's name and length; otherwise they
                // use the mapped field name with width 0, the database default.
                const auto* explicitColumn = field->attribute<ColumnAttribute>();
                member.column = ColumnFor(*field->type(), explicitColumn ? explicitColumn->name()
                                                                          : MappedName(field->name(), NameKind::Field));
                if (explicitColumn) member.column.width = explicitColumn->length();
                member.hasColumn = true;
            }
            members_.push_back(std::move(member));
        }
    }
    // The indexes hold pointers into members_, so they are filled only after the last push_back,
    // because a push_back may reallocate and move the members.
    for (const PersistentMember& member : members_) {
        if (member.property) memberIndex_.emplace(AsciiLowerCase(member.property->name()), &member);
    }
    // emplace keeps the first entry for a key, so property names win over field names that
    // lower-case alike, and own members win over an ancestor's.
    for (const PersistentMember& member : members_) memberIndex_.emplace(AsciiLowerCase(member.fieldName()), &member);
    // These two indexes also cover properties and fields that are not persisted, such as computed
    // ones.
    for (const rt::Property* property : type.allProperties()) propertyIndex_.emplace(AsciiLowerCase(property->name()), property);
    for (const rt::Field* field : type.allFields()) fieldIndex_.emplace(AsciiLowerCase(field->name()), field);
}

const PersistentMember* EntityMetadata::member(std::string_view name) const { return Find(memberIndex_, name); }
const rt::Property* EntityMetadata::property(std::string_view name) const { return Find(propertyIndex_, name); }
const rt::Field* EntityMetadata::field(std::string_view name) const { return Find(fieldIndex_, name); }

std::vector<Column> EntityMetadata::ownColumns() const {
    std::vector<Column> columns;
    for (const PersistentMember& member : members_) {
        // The identity is skipped because TableColumns puts it first, and lists are skipped
        // because they have no column here.
        if (!member.hasColumn || member.isIdentity()) continue;
        const bool inherited = member.field->owner() != &type_;
        // An inherited value column stays in the parent's table, but an inherited reference column
        // is listed here as well.
        if (inherited && !member.isReference()) continue;
        columns.push_back(member.column);
    }
    return columns;
}

namespace {

struct MetadataCache {
    std::mutex mutex;
    // The unique_ptr keeps each EntityMetadata at a fixed address when the map rehashes, so
    // returned pointers stay valid.
    std::unordered_map<const rt::ClassType*, std::unique_ptr<EntityMetadata>> built;
};

MetadataCache& Cache() {
    static MetadataCache cache;
    return cache;
}

}  // namespace

const EntityMetadata* MetadataOf(const rt::ClassType& type) {
    // A non-entity class returns before taking the lock and leaves the cache untouched.
    if (!OwnEntityAttribute(type)) return nullptr;
    MetadataCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    auto& slot = cache.built[&type];
    // Construction runs under the lock, so each class is built exactly once even when threads
    // race.
    if (!slot) slot = std::make_unique<EntityMetadata>(type);
    return slot.get();
}

const EntityMetadata* MetadataOf(const rt::Object* object) {
    if (!object) return nullptr;
    // The first class up the chain that has its own EntityAttribute wins, so an object of a
    // non-entity subclass still maps to its entity ancestor.
    for (const rt::ClassType* c = &object->rtClass(); c; c = c->parent())
        if (const EntityMetadata* found = MetadataOf(*c)) return found;
    return nullptr;
}

std::vector<const EntityMetadata*> RegisteredEntities() {
    std::vector<const EntityMetadata*> entities;
    // Asking for each class's metadata builds and caches it as a side effect.
    for (const rt::Type* type : rt::TypeRegistry::instance().types())
        if (const auto* c = type->as<rt::ClassType>())
            if (const EntityMetadata* found = MetadataOf(*c)) entities.push_back(found);
    return entities;
}

std::vector<Column> TableColumns(const EntityMetadata& entity) {
    std::vector<Column> columns{Column{entity.identityColumn(), ColumnKind::Guid, false, 0}};
    for (Column& column : entity.ownColumns()) columns.push_back(std::move(column));
    auto has = [&](const std::string& name) {
        for (const Column& column : columns)
            if (column.name == name) return true;
        return false;
    };
    for (const EntityMetadata* owner : RegisteredEntities()) {
        for (const PersistentMember& member : owner->members()) {
            // mappedBy lists are skipped because their column is the child's own reference column,
            // which ownColumns already lists.
            if (!member.isList() || member.association->join() == JoinKind::MappedBy) continue;
            // Only the declaring owner counts, so a list that subclasses inherit adds its column
            // once and not once per subclass.
            if (member.field->owner() != &owner->type()) continue;
            // The target must be exactly this type; a list aimed at a parent type adds nothing to
            // a subclass's table.
            if (&member.association->access().target() != &entity.type()) continue;
            // Two lists with the same join column name add that column only once.
            if (!has(member.joinColumn)) columns.push_back(Column{member.joinColumn, ColumnKind::Guid, true, 0});
        }
    }
    return columns;
}

}  // namespace dral
