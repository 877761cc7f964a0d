// The pieces every entity class is declared with: the nullable value types of its fields,
// accessor macros for persisted values (a field `F<Name>` read by `Get<Name>` and written by
// `Set<Name>`, notifying or plain), the numbered slots of the flexible records, and the
// registration macros that describe the same members to rt.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/bo_attributes.h"
#include "model/bo_base_object.h"
#include "model/dynamic_visibilities.h"
#include "model/lazy.h"
#include "model/persistence_attributes.h"
#include "platform/guid.h"
#include "platform/rt/numbered_members.h"
#include "platform/rt/well_known.h"

namespace dral {

using NullableString = rt::Nullable<std::string>;
using NullableDouble = rt::Nullable<double>;
using NullableInteger = rt::Nullable<int32_t>;
using NullableBoolean = rt::Nullable<bool>;
using NullableGUID = rt::Nullable<TGUID>;

// The typed access to an association field, for its AssociationAttribute.
template <class C, class V>
std::unique_ptr<const HolderAccess> HolderOf(Lazy<V> C::*member) {
    return std::make_unique<HolderAccessFor<C, V>>(member);
}

// Registers an association field (lazy unless said otherwise): a reference with its explicit or
// derived join column, or a list by its explicit or derived join column or its children's
// reference field `mappedBy`.
template <class Builder, class C, class X>
Builder& ReferenceField(Builder& builder, std::string name, Lazy<X*> C::*member, JoinKind join,
                        std::string joinColumn, Cascade cascade, Loading loading = Loading::Lazy) {
    return builder.field(std::move(name), member)
        .template attr<AssociationAttribute>(AssociationKind::Reference, join, std::move(joinColumn), loading,
                                             cascade, HolderOf(member));
}
template <class Builder, class C, class X>
Builder& ListField(Builder& builder, std::string name, Lazy<std::vector<X*>> C::*member, JoinKind join,
                   std::string joinColumnOrMappedBy, Cascade cascade, Loading loading = Loading::Lazy) {
    return builder.field(std::move(name), member)
        .template attr<AssociationAttribute>(AssociationKind::List, join, std::move(joinColumnOrMappedBy), loading,
                                             cascade, HolderOf(member));
}

// A reference setter: reads the current reference (loading it when a loader waits), reports
// whether the new one is another object, then stores it.
template <class X>
void AssignReference(TBOBaseObject& owner, const char* propertyName, Lazy<X*>& holder, X* value) {
    owner.UpdateAdapter(propertyName, holder.Get() != value);
    holder.Set(value);
}

// The non-empty texts of a record's expression slots, in slot order (absent and present-but-
// empty slots are skipped).
template <std::size_t N>
std::vector<std::string> NonEmptyTexts(const std::array<const NullableString*, N>& slotList) {
    std::vector<std::string> texts;
    for (const NullableString* slot : slotList)
        if (slot->hasValue() && !slot->value().empty()) texts.push_back(slot->value());
    return texts;
}

}  // namespace dral

// --- declarations (inside the class) ---------------------------------------------------------

#define DRAL_ENTITY_FIELD(Type, Name, ...) Type F##Name{};
#define DRAL_NOTIFYING_ACCESSORS(Type, Name, ...)                  \
    const Type& Get##Name() const { return F##Name; }              \
    void Set##Name(Type value) { SetNotifying(#Name, F##Name, std::move(value)); }
#define DRAL_PLAIN_ACCESSORS(Type, Name, ...)         \
    const Type& Get##Name() const { return F##Name; } \
    void Set##Name(Type value) { F##Name = std::move(value); }

// Numbered slots `<Prefix>1` .. `<Prefix>N`. An entity lists its slot families once, beside its
// `_VALUES` list, one line a family:
//
//   #define DRAL_TIBF_AREA_SLOTS(S) S(10, NOTIFYING, NullableString, S100_) S(50, DIRECT, NullableBoolean, B)
//
// count, kind, type, prefix, then the registration's trailing arguments. The kind names how
// the setter stores and how the slot is registered: NOTIFYING (change-notifying setter), PLAIN
// (plain setter), DIRECT (plain setter; the property reads and writes the field itself) and
// COLUMN (change-notifying setter, an explicit column of the slot's own name whose length comes
// first among the trailing arguments). The class expands the list with DRAL_SLOT_ACCESSORS and
// DRAL_SLOT_FIELDS, the registration with DRAL_REGISTER_SLOTS.
#define DRAL_SLOT_ACCESSORS(Count, Kind, Type, Prefix, ...) DRAL_RT_REPEAT(Count, DRAL_SLOT_##Kind, Type, Prefix)
#define DRAL_SLOT_FIELDS(Count, Kind, Type, Prefix, ...) DRAL_RT_REPEAT(Count, DRAL_SLOT_FIELD, Type, Prefix)
// The slots of one family as a list of pointers, in slot order: `<Prefix>Slots()`.
#define DRAL_SLOT_LIST(Count, Kind, Type, Prefix, ...)                            \
    std::array<const Type*, Count> Prefix##Slots() const {                      \
        return {DRAL_RT_REPEAT(Count, DRAL_SLOT_ADDRESS, Prefix)};               \
    }

// One slot each (DRAL_RT_REPEAT passes the number first).
#define DRAL_SLOT_FIELD(n, Type, Prefix, ...) Type F##Prefix##n{};
#define DRAL_SLOT_ADDRESS(n, Prefix) &F##Prefix##n,
#define DRAL_SLOT_NOTIFYING(n, Type, Prefix, ...)                     \
    const Type& Get##Prefix##n() const { return F##Prefix##n; }       \
    void Set##Prefix##n(Type value) { SetNotifying(#Prefix #n, F##Prefix##n, std::move(value)); }
#define DRAL_SLOT_PLAIN(n, Type, Prefix, ...)                   \
    const Type& Get##Prefix##n() const { return F##Prefix##n; } \
    void Set##Prefix##n(Type value) { F##Prefix##n = std::move(value); }
#define DRAL_SLOT_DIRECT DRAL_SLOT_PLAIN
#define DRAL_SLOT_COLUMN DRAL_SLOT_NOTIFYING

// Every entity's GUID identity: field `FID`, property `ID` (read and written directly).
#define DRAL_ENTITY_IDENTITY                            \
public:                                                 \
    const TGUID& GetID() const { return FID; }          \
    void SetID(const TGUID& value) { FID = value; }     \
                                                        \
private:                                                \
    TGUID FID{};

// Attribute shorthands for the trailing arguments of the registration macros.
#define DRAL_DISPLAY(name) .attr<::dral::DisplayNameAttribute>(name)
#define DRAL_GROUP(name) .attr<::dral::DisplayGroupAttribute>(name, "")
#define DRAL_DETAIL .attr<::dral::VisibleInDetailViewAttribute>(true)
#define DRAL_LIST .attr<::dral::VisibleInListViewAttribute>(true)
#define DRAL_HIDDEN .attr<::dral::VisibleInDetailViewAttribute>(false).attr<::dral::VisibleInListViewAttribute>(false)
#define DRAL_NO_HASH .attr<::dral::ExcludeFromHashAttribute>()
#define DRAL_SIZE(n) .attr<::dral::StringSizeAttribute>(n)

// --- registration (inside a function with `builder` and `using Self = <class>`) ---------------
// The trailing arguments are the property's attributes, as `.attr<...>(...)` calls.

#define DRAL_REGISTER_IDENTITY builder.field("FID", &Self::FID).property("ID", &Self::FID);
#define DRAL_REGISTER_NOTIFYING(Type, Name, ...)                                         \
    builder.field("F" #Name, &Self::F##Name)                                             \
        .property(#Name, &Self::Get##Name, &Self::Set##Name)                             \
        .attr<::dral::NotifiesChangeAttribute>() __VA_ARGS__;
#define DRAL_REGISTER_PLAIN(Type, Name, ...)                                             \
    builder.field("F" #Name, &Self::F##Name).property(#Name, &Self::Get##Name, &Self::Set##Name) __VA_ARGS__;

// A slot list's families, each slot registered by its kind.
#define DRAL_REGISTER_SLOTS(Count, Kind, Type, Prefix, ...) \
    DRAL_RT_REPEAT(Count, DRAL_REGISTER_SLOT_##Kind, Type, Prefix, __VA_ARGS__)
#define DRAL_REGISTER_SLOT_NOTIFYING(n, Type, Prefix, ...)                               \
    builder.field("F" #Prefix #n, &Self::F##Prefix##n)                                   \
        .property(#Prefix #n, &Self::Get##Prefix##n, &Self::Set##Prefix##n)              \
        .attr<::dral::NotifiesChangeAttribute>() __VA_ARGS__;
#define DRAL_REGISTER_SLOT_PLAIN(n, Type, Prefix, ...)                                   \
    builder.field("F" #Prefix #n, &Self::F##Prefix##n)                                   \
        .property(#Prefix #n, &Self::Get##Prefix##n, &Self::Set##Prefix##n) __VA_ARGS__;
// A flag slot: the property reads and writes the field itself.
#define DRAL_REGISTER_SLOT_DIRECT(n, Type, Prefix, ...) \
    builder.field("F" #Prefix #n, &Self::F##Prefix##n).property(#Prefix #n, &Self::F##Prefix##n) __VA_ARGS__;
// A slot with an explicit column of its own name and a length.
#define DRAL_REGISTER_SLOT_COLUMN(n, Type, Prefix, length, ...)                          \
    builder.field("F" #Prefix #n, &Self::F##Prefix##n)                                   \
        .attr<::dral::ColumnAttribute>(#Prefix #n, length)                      \
        .property(#Prefix #n, &Self::Get##Prefix##n, &Self::Set##Prefix##n)              \
        .attr<::dral::NotifiesChangeAttribute>() __VA_ARGS__;
