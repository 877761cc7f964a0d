// What the data-exchange service defines once for every audit file: the class-mapping modules
// that give the flexible slots of the audit records their script-visible names, and the value
// lists with their mappings.
#pragma once

#include "model/entity_declare.h"

namespace dral {

class TIQF_Organization;
class TIBF_AreaItemClassMapping;
class TIBF_MappingProperty;

class TIBF_AreaItemClassMappingModule : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_AreaItemClassMappingModule)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TIBF_AREA_ITEM_CLASS_MAPPING_MODULE_VALUES(N, P) N(std::string, MappingModule)
    DRAL_TIBF_AREA_ITEM_CLASS_MAPPING_MODULE_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    std::vector<TIBF_AreaItemClassMapping*>& GetClassMappings() { return FClassMappings.Get(); }

private:
    friend struct ProgramRegistration;

    DRAL_TIBF_AREA_ITEM_CLASS_MAPPING_MODULE_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    Lazy<std::vector<TIBF_AreaItemClassMapping*>> FClassMappings;
};

// The mapping of one class identifier: which entity class it applies to (named without its
// leading T) and its properties in mapping order.
class TIBF_AreaItemClassMapping : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_AreaItemClassMapping)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TIBF_AREA_ITEM_CLASS_MAPPING_VALUES(N, P) \
    N(NullableString, TargetType)                      \
    N(std::string, DisplayGroups)                      \
    N(bool, IsControl)                                 \
    N(NullableString, ControllableClassIdentifiers)
    // The property `ClassIdentifier`; the GetClassIdentifier hook keeps its base answer (empty).
    const std::string& GetStoredClassIdentifier() const { return FClassIdentifier; }
    void SetClassIdentifier(std::string value) { SetNotifying("ClassIdentifier", FClassIdentifier, std::move(value)); }
    DRAL_TIBF_AREA_ITEM_CLASS_MAPPING_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    std::vector<TIBF_MappingProperty*>& GetProperties() { return FProperties.Get(); }

private:
    friend struct ProgramRegistration;

    std::string FClassIdentifier;
    DRAL_TIBF_AREA_ITEM_CLASS_MAPPING_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    Lazy<std::vector<TIBF_MappingProperty*>> FProperties;
};

// One mapped property: its script-visible `Name` and the published name of the flexible slot
// that holds its value (`ColumnName`, for example "S100_3").
class TIBF_MappingProperty : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_MappingProperty)
    DRAL_ENTITY_IDENTITY

public:

    // `Name` has an explicit column of its own name; it is registered apart from the others.
#define DRAL_TIBF_MAPPING_PROPERTY_VALUES(N, P) \
    N(std::string, ColumnName)                  \
    N(std::string, DataType)                    \
    N(std::string, DisplayGroup)                \
    N(std::string, ValueListClassType)          \
    N(bool, AllowManualVLEntries)               \
    N(NullableBoolean, IsReadOnly)              \
    N(NullableBoolean, IsExcludeFromHash)
    DRAL_NOTIFYING_ACCESSORS(std::string, Name)
    DRAL_TIBF_MAPPING_PROPERTY_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

private:
    friend struct ProgramRegistration;

    std::string FName;
    DRAL_TIBF_MAPPING_PROPERTY_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
};

// Which property of the value-list entries holds the values of one list.
class TIBF_ValueListMapping : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_ValueListMapping)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TIBF_VALUE_LIST_MAPPING_VALUES(N, P) \
    N(std::string, ColumnName)                    \
    N(std::string, DataType)
    // The property `ClassIdentifier`; the GetClassIdentifier hook keeps its base answer (empty).
    const std::string& GetStoredClassIdentifier() const { return FClassIdentifier; }
    void SetClassIdentifier(std::string value) { SetNotifying("ClassIdentifier", FClassIdentifier, std::move(value)); }
    DRAL_TIBF_VALUE_LIST_MAPPING_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

private:
    friend struct ProgramRegistration;

    std::string FClassIdentifier;
    DRAL_TIBF_VALUE_LIST_MAPPING_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
};

// One entry of a value list.
class TIBF_ValueList : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_ValueList)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TIBF_VALUE_LIST_VALUES(N, P) \
    N(std::string, StringValue)           \
    N(NullableDouble, FloatValue)         \
    N(NullableInteger, IntegerValue)
    // The property `ClassIdentifier`; the GetClassIdentifier hook keeps its base answer (empty).
    const std::string& GetStoredClassIdentifier() const { return FClassIdentifier; }
    void SetClassIdentifier(std::string value) { SetNotifying("ClassIdentifier", FClassIdentifier, std::move(value)); }
    DRAL_TIBF_VALUE_LIST_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    // Filled only by the object manager when a row is loaded with one; not synchronised.
    TIQF_Organization* GetOrganization() { return FOrganization.Get(); }
    // Stores nothing: nothing in the system assigns an entry's organisation.
    void SetOrganization(TIQF_Organization*) {}

private:
    friend struct ProgramRegistration;

    std::string FClassIdentifier;
    DRAL_TIBF_VALUE_LIST_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    Lazy<TIQF_Organization*> FOrganization;
};

}  // namespace dral
