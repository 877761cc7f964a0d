// The class-mapping registries: for each class identifier of the flexible audit records, the
// ordered list of mapped properties (script-visible name, slot, data type, value list, display
// group, read-only and hash flags), and for each value list the column of the value-list entry
// that holds its values. Both are rebuilt from stored mapping entities that the caller reads
// from the local database; the value-list registry first, because the area-item registry asks
// it. No locks: nothing may read a registry, a mapping or an accessor while `Initialize` runs.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/exception.h"
#include "platform/rt/member.h"

namespace dral {

class TBOBaseObject;
class TIBF_AreaItemClassMappingModule;
class TIBF_ValueListMapping;

// Errors of the registries' dictionaries and lists.
DRAL_DECLARE_EXCEPTION(EListError, Exception);
inline constexpr char kDuplicatesNotAllowed[] = "Duplicates not allowed";

// One mapped property of a class mapping.
class TAreaItemPropertyMappingAccessor {
public:
    // Script-visible and display name.
    const std::string& Name() const { return FName; }
    // The author may type a value that is not in the value list.
    bool IsValueListManualEntry() const { return FIsValueListManualEntry; }
    // The slot type's name ("string", "Nullable<System.Double>"), or its qualified name when the
    // stored data type is not supported.
    const std::string& DataType() const { return FDataType; }
    // The value-list registry knows the property's value list.
    bool HasValueList() const { return FHasValueList; }
    const std::string& DisplayGroup() const { return FDisplayGroup; }
    const std::string& ValueListClassIdentifier() const { return FValueListClassIdentifier; }
    // The slot: the property of the record class that holds the value.
    const rt::Property* RTTIProperty() const { return FRTTIProperty; }
    bool IsReadOnly() const { return FIsReadOnly; }
    bool IsExcludeFromHash() const { return FIsExcludeFromHash; }

private:
    friend class TAreaItemClassMappings;

    std::string FName;
    bool FIsValueListManualEntry = false;
    std::string FDataType;
    bool FHasValueList = false;
    std::string FDisplayGroup;
    std::string FValueListClassIdentifier;
    const rt::Property* FRTTIProperty = nullptr;
    bool FIsReadOnly = false;
    bool FIsExcludeFromHash = false;
};

// The mapping of one class identifier.
class TAreaItemClassMapping {
public:
    using TProperties = std::vector<std::unique_ptr<TAreaItemPropertyMappingAccessor>>;

    // The mapping's own list in mapping order, which the content hash follows: a caller that
    // wants another order sorts a copy.
    const TProperties& GetProperties() const { return FProperties; }
    // Items of this class control other items.
    bool IsControl() const { return FIsControl; }
    // The name of the module the mapping came from ("Default" for the two defaults).
    const std::string& MappingModul() const { return FMappingModule; }
    const std::vector<std::string>& DisplayGroups() const { return FDisplayGroups; }
    // As stored (the registry's key is its lower-cased form).
    const std::string& ClassIdentifier() const { return FClassIdentifier; }
    // "ZAV_AreaItem", "ZAV_ClientInfo" or "ZAV_BuildingInfo".
    const std::string& TargetType() const { return FTargetType; }
    const std::string& ControllableClassIdentifiers() const { return FControllableClassIdentifiers; }

private:
    friend class TAreaItemClassMappings;

    TProperties FProperties;
    bool FIsControl = false;
    std::string FMappingModule;
    std::vector<std::string> FDisplayGroups;
    std::string FClassIdentifier;
    std::string FTargetType;
    std::string FControllableClassIdentifiers;
};

// The column of the value-list entry (`TIBF_ValueList`) that holds one list's values.
class TValueListClassMapping {
public:
    const std::string& ClassIdentifier() const { return FClassIdentifier; }
    const rt::Property* RTTIProperty() const { return FRTTIProperty; }
    // The stored data type when supported, else the column type's qualified name.
    const std::string& DataType() const { return FDataType; }

private:
    friend class TValueListClassMappings;

    std::string FClassIdentifier;
    const rt::Property* FRTTIProperty = nullptr;
    std::string FDataType;
};

// The value-list registry: class identifier (compared exactly) -> mapping.
class TValueListClassMappings {
public:
    // Rebuilds the registry from the stored value-list mappings, in the caller's order. Mappings
    // whose column names no property of the value-list entry are left out. Of several with one
    // class identifier the first is kept; after the rest is added, EListError
    // "Duplicates not allowed" reports the duplicate. The entities are only read.
    void Initialize(const std::vector<TIBF_ValueListMapping*>& mappings);
    // False for the empty text, otherwise whether the registry holds exactly this identifier.
    bool GetHasMapping(std::string_view classIdentifier) const;
    const TValueListClassMapping* GetMapping(std::string_view classIdentifier) const;

private:
    std::unordered_map<std::string, std::unique_ptr<TValueListClassMapping>> classMappings;
};

// The area-item registry: lower-cased class identifier -> mapping.
class TAreaItemClassMappings {
public:
    // `valueLists` answers whether a mapped property's value list is known.
    explicit TAreaItemClassMappings(const TValueListClassMappings& valueLists) : valueLists_(valueLists) {}

    // Rebuilds the registry: the two default mappings ("DefaultClientInfoMapping",
    // "DefaultBuildingInfoMapping"), then every class mapping of the stored modules in the
    // caller's order. A class identifier already present (after lower-casing) keeps its first
    // mapping; after the rest is added, EListError "Duplicates not allowed" reports it. Logs
    // "Datatype %s not supported in %s for %s" for an unsupported stored data type. The entities
    // are only read.
    void Initialize(const std::vector<TIBF_AreaItemClassMappingModule*>& modules);
    // The class identifier lower-cased in the user's locale, looked up exactly; nullptr when none.
    const TAreaItemClassMapping* GetMapping(std::string_view classIdentifier) const;
    // Every key (the lower-cased class identifiers), in no defined order.
    std::vector<std::string> GetMappings() const;

private:
    const TValueListClassMappings& valueLists_;
    std::unordered_map<std::string, std::unique_ptr<TAreaItemClassMapping>> classMappings;
};

// The process-wide registries, created empty at start (value-list registry first).
extern TValueListClassMappings valueListClassMappings;
extern TAreaItemClassMappings areaItemClassMappings;

// A short-lived view of one mapping; it owns nothing.
class TAreaItemClassMappingAccessor {
public:
    // The mapping of the item's class identifier, valid when there is one and its target type
    // is the item's entity wire name (so a client-information mapping never applies to an area
    // item); not valid for nil.
    explicit TAreaItemClassMappingAccessor(const TBOBaseObject* item,
                                           const TAreaItemClassMappings& registry = areaItemClassMappings);
    // The mapping of the class identifier, valid when there is one, whatever its target type.
    explicit TAreaItemClassMappingAccessor(std::string_view classIdentifier,
                                           const TAreaItemClassMappings& registry = areaItemClassMappings);

    bool IsValidMapping() const { return FIsMappingValid; }
    const TAreaItemClassMapping* Mapping() const { return FMapping; }
    // The number of mapped properties when valid, else 0.
    int PropertyCount() const;
    // The accessor at the index (0 .. count - 1, mapping order) when valid, else nullptr; an
    // index outside the list raises EListError.
    const TAreaItemPropertyMappingAccessor* GetPropertyAccessor(int index) const;

private:
    bool FIsMappingValid = false;
    const TAreaItemClassMapping* FMapping = nullptr;
};

}  // namespace dral
