// One area of an audit file: fixed descriptive properties, ten of each kind of flexible slot,
// and the items recorded in it.
#pragma once

#include "model/entity_declare.h"

namespace dral {

// Only pointers to these classes appear here, so forward declarations are enough: FFile points at
// the owning file and FAreaItems holds the area's items.
class TIBF_File;
class TIBF_AreaItem;

// Each entry is (type, name, attributes); N entries go to the first callback and P entries to the
// second. The list is expanded for the accessors, for the fields and, in the registration, with
// DRAL_REGISTER_NOTIFYING and DRAL_REGISTER_PLAIN. One added entry therefore yields an accessor, a
// field and a registration, all in the same order. The four P entries get plain accessors; the
// rest get change-notifying ones.
#define DRAL_TIBF_AREA_VALUES(N, P)                                                                 \
    N(std::string, Name, DRAL_DETAIL)                                                     \
    N(std::string, AreaType, DRAL_DETAIL)                                                 \
    N(std::string, Location, DRAL_DETAIL)                                                 \
    N(std::string, Description, DRAL_DETAIL)                                              \
    N(NullableDouble, Width, DRAL_DETAIL)                                                 \
    N(NullableDouble, Depth, DRAL_DETAIL)                                                 \
    N(NullableDouble, Height, DRAL_DETAIL)                                                \
    N(NullableDouble, ExistingWatts, DRAL_DETAIL)                                         \
    N(NullableDouble, Default_Operating_Schedule, DRAL_DETAIL DRAL_NO_HASH)     \
    N(NullableInteger, AreaCount, DRAL_DETAIL DRAL_NO_HASH)                     \
    N(std::string, AreaStatus, DRAL_NO_HASH)                                              \
    N(std::string, OverrideEnergyReduction, DRAL_NO_HASH)                                 \
    N(std::string, ProposedPowerDensity, DRAL_NO_HASH)                                    \
    N(std::string, AreaNotes, DRAL_NO_HASH)                                               \
    N(NullableGUID, CompareID, DRAL_NO_HASH)                                              \
    P(rt::DateTime, LastModifiedDate, DRAL_NO_HASH)                                       \
    P(NullableString, Configuration, DRAL_NO_HASH)                                        \
    P(NullableString, History, DRAL_NO_HASH)                                              \
    P(NullableString, AllowedClassMappingModule, DRAL_NO_HASH)                            \
    N(NullableString, S8000_1)                                                                      \
    N(NullableString, SUnlimited_1)

class TIBF_Area : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_Area)
    DRAL_ENTITY_IDENTITY

public:

    // Each DRAL_RT_REPEAT numbers its slots from 1, as the SExpressions1 to SExpressions10 fields
    // of area items show, so these are S100_1..S100_10, F1..F10, I1..I10 and B1..B10; the field
    // block and EntityRegistration::Area repeat the same four counts.
    DRAL_TIBF_AREA_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)
    DRAL_RT_REPEAT(10, DRAL_SLOT_NOTIFYING, NullableString, S100_)
    DRAL_RT_REPEAT(10, DRAL_SLOT_NOTIFYING, NullableDouble, F)
    DRAL_RT_REPEAT(10, DRAL_SLOT_NOTIFYING, NullableInteger, I)
    DRAL_RT_REPEAT(10, DRAL_SLOT_NOTIFYING, NullableBoolean, B)

    // `Width` x `Depth` when both hold a value, otherwise null.
    NullableDouble GetSquareFeet() const;

    // Returns the stored list by reference, so changing it changes the area's items; it is
    // registered as the MappedBy side of FArea on area items.
    std::vector<TIBF_AreaItem*>& GetAreaItems() { return FAreaItems.Get(); }
    TIBF_File* Get_File() { return FFile.Get(); }
    // The name "_File" handed to AssignReference is the property name the registration gives this
    // reference; the two must match.
    void Set_File(TIBF_File* value) { AssignReference(*this, "_File", FFile, value); }

    // Adds nothing to the base hook: unlike an area item, an area sets neither a hash nor
    // LastModifiedDate here.
    void OnSaving() override { TBOBaseObject::OnSaving(); }

private:
    friend struct EntityRegistration;

    DRAL_TIBF_AREA_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    DRAL_RT_REPEAT(10, DRAL_SLOT_FIELD, NullableString, S100_)
    DRAL_RT_REPEAT(10, DRAL_SLOT_FIELD, NullableDouble, F)
    DRAL_RT_REPEAT(10, DRAL_SLOT_FIELD, NullableInteger, I)
    DRAL_RT_REPEAT(10, DRAL_SLOT_FIELD, NullableBoolean, B)
    // Stored, without a property.
    std::string FTags;
    Lazy<std::vector<TIBF_AreaItem*>> FAreaItems;
    // Registered with the explicit join column ZAV_Area_File_ID and Cascade::SaveMerge.
    Lazy<TIBF_File*> FFile;
};

}  // namespace dral
