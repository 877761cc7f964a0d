// The mapper's metadata, attached with rt attributes: the entity marker on a class, explicit
// columns and associations on fields, the change notification of a property's setter, and the
// property name of a field whose property is not named like it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/lazy.h"
#include "platform/rt/type_of.h"

namespace dral {

// The unit names under which the entity classes are registered (qualified names of the
// object-graph format).
inline constexpr char kAuditEntityUnit[] = "ZerezaZO.BuildingFoundation";
inline constexpr char kOrganizationEntityUnit[] = "ZerezaZO.StrelbyFramework";

// Marks a class as an entity of the local database. `wireName` is the name tables, columns,
// service type names and catalogue files derive from ("ZAV_File" for `TIBF_File`); the
// identity column is the wire name + "_ID" unless given. A class whose identity is its
// entity parent's (`inheritsIdentity`) has no `ID` of its own.
class EntityAttribute : public rt::Attribute {
public:
    explicit EntityAttribute(std::string wireName, std::string identityColumn = {}, bool inheritsIdentity = false)
        : wireName_(std::move(wireName)),
          identityColumn_(identityColumn.empty() ? wireName_ + "_ID" : std::move(identityColumn)),
          inheritsIdentity_(inheritsIdentity) {}

    const std::string& wireName() const { return wireName_; }
    const std::string& identityColumn() const { return identityColumn_; }
    bool inheritsIdentity() const { return inheritsIdentity_; }

private:
    std::string wireName_;
    std::string identityColumn_;
    bool inheritsIdentity_;
};

// A field's explicit column: its exact name and a declared length (0 none, -1 unlimited).
class ColumnAttribute : public rt::Attribute {
public:
    explicit ColumnAttribute(std::string name, int length = 0) : name_(std::move(name)), length_(length) {}
    const std::string& name() const { return name_; }
    int length() const { return length_; }

private:
    std::string name_;
    int length_;
};

// The published property that reads and writes a field, when it is not the field's name
// without its "F" (`FJSONDatd` is read as `JSONData`, `FFile` as `_File`).
class PropertyNameAttribute : public rt::Attribute {
public:
    explicit PropertyNameAttribute(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// On a property: its setter reports every assignment through `UpdateAdapter` before storing.
class NotifiesChangeAttribute : public rt::Attribute {};

enum class AssociationKind { Reference, List };
// When an association is read from the database: on first access, with its owner, or (a plain
// reference declared lazy) with the owner's row.
enum class Loading { Lazy, Eager, WithRow };
// What storing, merging and removing the owner does to the associated entities.
enum class Cascade { SaveMerge, SaveMergeRemove };

// Where an association keeps its join column.
enum class JoinKind {
    // The column is named on the association (`joinColumn`) and lies in the owner's table for a
    // reference; for a list it lies in the child's table ("LIST_..." names).
    Explicit,
    // A list whose rows are the children's own reference `mappedBy` (a field name of the child).
    MappedBy,
    // Derived by the naming rule: a reference gets "<field>_<target identity>", a list
    // "<field>_<owner table>_<owner identity>" in the child's table.
    Derived,
};

// The entity as X; nil stays nil, an entity of another class raises rt::Error.
template <class X>
X* CheckedEntity(rt::Object* entity) {
    if (entity == nullptr) return nullptr;
    auto* typed = dynamic_cast<X*>(entity);
    if (typed == nullptr) throw rt::Error("object is not a " + rt::classOf<X>().name());
    return typed;
}

// Typed access to the holder of one association field (made by `HolderAccessFor`).
class HolderAccess {
public:
    virtual ~HolderAccess() = default;
    virtual LazyBase& holder(rt::Object& owner) const = 0;
    virtual const rt::ClassType& target() const = 0;
    // The associated entities as held now, without loading (none or one for a reference).
    virtual std::vector<rt::Object*> peek(rt::Object& owner) const = 0;
    // The associated entities, loading them first when a loader waits.
    virtual std::vector<rt::Object*> get(rt::Object& owner) const = 0;
    // For loaders: a reference takes the first entity (or none), a list all of them; each must
    // be of the target class.
    virtual void setLoaded(LazyBase& holder, const std::vector<rt::Object*>& entities) const = 0;
};

template <class C, class V>
class HolderAccessFor;

template <class C, class X>
class HolderAccessFor<C, X*> final : public HolderAccess {
public:
    explicit HolderAccessFor(Lazy<X*> C::*member) : member_(member) {}
    LazyBase& holder(rt::Object& owner) const override { return of(owner); }
    const rt::ClassType& target() const override { return rt::classOf<X>(); }
    std::vector<rt::Object*> peek(rt::Object& owner) const override { return list(of(owner).Peek()); }
    std::vector<rt::Object*> get(rt::Object& owner) const override { return list(of(owner).Get()); }
    void setLoaded(LazyBase& holder, const std::vector<rt::Object*>& entities) const override {
        static_cast<Lazy<X*>&>(holder).SetLoaded(entities.empty() ? nullptr : CheckedEntity<X>(entities.front()));
    }

private:
    Lazy<X*>& of(rt::Object& owner) const { return dynamic_cast<C&>(owner).*member_; }
    static std::vector<rt::Object*> list(X* value) {
        return value ? std::vector<rt::Object*>{value} : std::vector<rt::Object*>{};
    }
    Lazy<X*> C::*member_;
};

template <class C, class X>
class HolderAccessFor<C, std::vector<X*>> final : public HolderAccess {
public:
    explicit HolderAccessFor(Lazy<std::vector<X*>> C::*member) : member_(member) {}
    LazyBase& holder(rt::Object& owner) const override { return of(owner); }
    const rt::ClassType& target() const override { return rt::classOf<X>(); }
    std::vector<rt::Object*> peek(rt::Object& owner) const override { return list(of(owner).Peek()); }
    std::vector<rt::Object*> get(rt::Object& owner) const override { return list(of(owner).Get()); }
    void setLoaded(LazyBase& holder, const std::vector<rt::Object*>& entities) const override {
        std::vector<X*> loaded;
        loaded.reserve(entities.size());
        for (rt::Object* entity : entities) loaded.push_back(CheckedEntity<X>(entity));
        static_cast<Lazy<std::vector<X*>>&>(holder).SetLoaded(std::move(loaded));
    }

private:
    Lazy<std::vector<X*>>& of(rt::Object& owner) const { return dynamic_cast<C&>(owner).*member_; }
    static std::vector<rt::Object*> list(const std::vector<X*>& values) { return {values.begin(), values.end()}; }
    Lazy<std::vector<X*>> C::*member_;
};

// On the field of an association.
class AssociationAttribute : public rt::Attribute {
public:
    AssociationAttribute(AssociationKind kind, JoinKind join, std::string joinColumnOrMappedBy, Loading loading,
                         Cascade cascade, std::unique_ptr<const HolderAccess> access)
        : kind_(kind), join_(join), name_(std::move(joinColumnOrMappedBy)), loading_(loading), cascade_(cascade),
          access_(std::move(access)) {}

    AssociationKind kind() const { return kind_; }
    JoinKind join() const { return join_; }
    // The explicit join column (JoinKind::Explicit), or the child's field (JoinKind::MappedBy).
    const std::string& joinColumn() const { return name_; }
    const std::string& mappedBy() const { return name_; }
    Loading loading() const { return loading_; }
    Cascade cascade() const { return cascade_; }
    const HolderAccess& access() const { return *access_; }

private:
    AssociationKind kind_;
    JoinKind join_;
    std::string name_;
    Loading loading_;
    Cascade cascade_;
    std::unique_ptr<const HolderAccess> access_;
};

}  // namespace dral
