// Building the class-mapping registries from the stored mapping entities, and their lookups.
#include "serialization/class_mappings.h"

#include <algorithm>
#include <array>

#include "model/area_item.h"
#include "model/building_client_info.h"
#include "model/class_mapping.h"
#include "model/entity_metadata.h"
#include "platform/case_mapping.h"
#include "platform/comma_text.h"
#include "platform/log.h"

namespace dral {

// areaItemClassMappings is built on this registry and consults it through valueLists_ for
// FHasValueList. The value lists must therefore be initialized first for that flag to be right.
TValueListClassMappings valueListClassMappings;
TAreaItemClassMappings areaItemClassMappings(valueListClassMappings);

namespace {

// Value lists accept a shorter list of data types than area-item properties. Both lists are
// matched without regard to case by SupportedDataTypes.
constexpr std::array<std::string_view, 6> kAreaItemDataTypes{"string", "double",  "int32",
                                                            "boolean", "date",    "OperatingSchedule"};
constexpr std::array<std::string_view, 3> kValueListDataTypes{"string", "double", "int32"};

// These names are compared exactly, in this case; RecordClassOf also treats an empty target as the
// area-item target.
constexpr char kAreaItemTarget[] = "ZAV_AreaItem";
constexpr char kClientInfoTarget[] = "ZAV_ClientInfo";
constexpr char kBuildingInfoTarget[] = "ZAV_BuildingInfo";

// Whether a stored data type is in a supported list, compared without regard to case. Data
// types repeat across thousands of mapped properties, so each distinct text is lower-cased once
// per rebuild.
template <std::size_t N>
class SupportedDataTypes {
public:
    // The reference names are lowered once, so each lookup only has to lower the stored text.
    explicit SupportedDataTypes(const std::array<std::string_view, N>& names) {
        for (std::size_t i = 0; i < N; ++i) lowered_[i] = AnsiLowerCase(names[i]);
    }

    // The cache is keyed by the exact stored text, so "String" and "string" are each lowered once
    // and cached separately. try_emplace inserts false, and the real answer is computed only for a
    // new key.
    bool Contains(const std::string& dataType) {
        auto [at, added] = known_.try_emplace(dataType, false);
        if (added) {
            const std::string lowered = AnsiLowerCase(dataType);
            at->second = std::find(lowered_.begin(), lowered_.end(), lowered) != lowered_.end();
        }
        return at->second;
    }

private:
    std::array<std::string, N> lowered_;
    std::unordered_map<std::string, bool> known_;
};

FormatArg TextArg(const std::string& text) { return FormatArg::Text(UString::FromUtf8(text)); }

// The record class whose slots a target type's mappings name; nullptr for target types that no
// mapping may have.
const EntityMetadata* RecordClassOf(const std::string& targetType) {
    // Any other text, including another case such as "zav_areaitem", yields nullptr, and the
    // caller skips the mapping.
    if (targetType.empty() || targetType == kAreaItemTarget) return MetadataOf(rt::classOf<TIBF_AreaItem>());
    if (targetType == kClientInfoTarget) return MetadataOf(rt::classOf<TIBF_ClientInfo>());
    if (targetType == kBuildingInfoTarget) return MetadataOf(rt::classOf<TIBF_BuildingInfo>());
    return nullptr;
}

}  // namespace

// --- value-list registry ----------------------------------------------------------------------

void TValueListClassMappings::Initialize(const std::vector<TIBF_ValueListMapping*>& mappings) {
    // Rebuilding starts from empty, so no entry from an earlier Initialize survives.
    classMappings.clear();
    const EntityMetadata& valueList = *MetadataOf(rt::classOf<TIBF_ValueList>());
    SupportedDataTypes supported(kValueListDataTypes);
    bool duplicate = false;
    for (const TIBF_ValueListMapping* stored : mappings) {
        // Stored mappings whose column is no TIBF_ValueList property are dropped without a log.
        const rt::Property* column = valueList.property(stored->GetColumnName());
        if (!column) continue;
        auto mapping = std::make_unique<TValueListClassMapping>();
        mapping->FClassIdentifier = stored->GetStoredClassIdentifier();
        mapping->FRTTIProperty = column;
        const std::string& dataType = stored->GetDataType();
        // A supported type is kept in its stored case. An unsupported one is logged and an empty
        // one is not, and both fall back to the column's qualified type name.
        if (!dataType.empty() && supported.Contains(dataType)) {
            mapping->FDataType = dataType;
        } else {
            if (!dataType.empty())
                Log("Datatype %s not supported in %s", {TextArg(dataType), TextArg(mapping->FClassIdentifier)});
            mapping->FDataType = column->type()->qualifiedName();
        }
        // The first mapping of an identifier wins; the rest still load before the error.
        duplicate |= !classMappings.try_emplace(mapping->FClassIdentifier, std::move(mapping)).second;
    }
    // Thrown after the loop, so the registry still holds the first mapping of each identifier when
    // a caller catches EListError.
    if (duplicate) throw EListError(kDuplicatesNotAllowed);
}

// The empty identifier is rejected before the lookup, so even a mapping stored under '' reports no
// mapping here.
bool TValueListClassMappings::GetHasMapping(std::string_view classIdentifier) const {
    return !classIdentifier.empty() && GetMapping(classIdentifier) != nullptr;
}

const TValueListClassMapping* TValueListClassMappings::GetMapping(std::string_view classIdentifier) const {
    // Value-list identifiers must match exactly, unlike area-item identifiers, which are
    // lower-cased.
    auto found = classMappings.find(std::string(classIdentifier));
    return found == classMappings.end() ? nullptr : found->second.get();
}

// --- area-item registry -----------------------------------------------------------------------

void TAreaItemClassMappings::Initialize(const std::vector<TIBF_AreaItemClassMappingModule*>& modules) {
    classMappings.clear();
    SupportedDataTypes supported(kAreaItemDataTypes);
    bool duplicate = false;
    // Keys are lower-cased, so "Door" and "door" collide as duplicates.
    auto add = [&](std::unique_ptr<TAreaItemClassMapping> mapping) {
        std::string key = AnsiLowerCase(mapping->FClassIdentifier);
        // The first mapping of an identifier wins (the defaults come first); the rest still
        // load before the error.
        duplicate |= !classMappings.try_emplace(std::move(key), std::move(mapping)).second;
    };
    // What client and building information without a class identifier map to.
    for (auto [classIdentifier, target] : {std::pair{kDefaultClientInfoMapping, kClientInfoTarget},
                                           std::pair{kDefaultBuildingInfoMapping, kBuildingInfoTarget}}) {
        // The defaults carry no properties and go in first. A stored mapping with the same
        // identifier therefore loses to them and raises the duplicate error.
        auto mapping = std::make_unique<TAreaItemClassMapping>();
        mapping->FMappingModule = "Default";
        mapping->FClassIdentifier = classIdentifier;
        mapping->FTargetType = target;
        add(std::move(mapping));
    }

    for (TIBF_AreaItemClassMappingModule* module : modules) {
        for (TIBF_AreaItemClassMapping* stored : module->GetClassMappings()) {
            // An absent target type reads as empty, which RecordClassOf maps to the area-item
            // record.
            const std::string target = stored->GetTargetType().valueOr("");
            const EntityMetadata* record = RecordClassOf(target);
            // Mappings with an unrecognised target type are skipped without a log.
            if (!record) continue;

            auto mapping = std::make_unique<TAreaItemClassMapping>();
            mapping->FIsControl = stored->GetIsControl();
            mapping->FControllableClassIdentifiers = stored->GetControllableClassIdentifiers().valueOr("");
            mapping->FMappingModule = module->GetMappingModule();
            mapping->FDisplayGroups = SplitCommaText(stored->GetDisplayGroups());
            mapping->FClassIdentifier = stored->GetStoredClassIdentifier();
            // An empty target is stored as ZAV_AreaItem, so the accessor can compare TargetType
            // with an entity's wire name.
            mapping->FTargetType = target.empty() ? kAreaItemTarget : target;

            for (const TIBF_MappingProperty* property : stored->GetProperties()) {
                // Properties whose column is not a slot of the record class are skipped.
                const rt::Property* slot = record->property(property->GetColumnName());
                if (!slot) continue;
                auto& properties = mapping->FProperties;
                auto existing = std::find_if(properties.begin(), properties.end(),
                                             [&](const auto& accessor) { return accessor->FRTTIProperty == slot; });
                TAreaItemPropertyMappingAccessor* accessor = nullptr;
                if (existing != properties.end()) {
                    // A second property for the same slot updates the first in place; the data
                    // type stays the first one's.
                    accessor = existing->get();
                } else {
                    accessor = properties.emplace_back(std::make_unique<TAreaItemPropertyMappingAccessor>()).get();
                    accessor->FRTTIProperty = slot;
                    const std::string& dataType = property->GetDataType();
                    // Unlike the value-list case, a supported or empty stored type is replaced by
                    // the slot's own type name. Only an unsupported one is logged and given the
                    // qualified name.
                    if (dataType.empty() || supported.Contains(dataType)) {
                        accessor->FDataType = slot->type()->name();
                    } else {
                        Log("Datatype %s not supported in %s for %s",
                            {TextArg(dataType), TextArg(mapping->FClassIdentifier), TextArg(property->GetName())});
                        accessor->FDataType = slot->type()->qualifiedName();
                    }
                }
                // These fields are rewritten for every property naming the same slot, so the last
                // such property decides them.
                accessor->FName = property->GetName();
                accessor->FIsValueListManualEntry = property->GetAllowManualVLEntries();
                // Depends on the value-list registry's contents at the moment this Initialize
                // runs.
                accessor->FHasValueList = valueLists_.GetHasMapping(property->GetValueListClassType());
                accessor->FValueListClassIdentifier = property->GetValueListClassType();
                accessor->FDisplayGroup = property->GetDisplayGroup();
                accessor->FIsReadOnly = property->GetIsReadOnly().valueOr(false);
                accessor->FIsExcludeFromHash = property->GetIsExcludeFromHash().valueOr(false);
            }
            add(std::move(mapping));
        }
    }
    // As for value lists, the first mapping of each key stays loaded when this is thrown.
    if (duplicate) throw EListError(kDuplicatesNotAllowed);
}

const TAreaItemClassMapping* TAreaItemClassMappings::GetMapping(std::string_view classIdentifier) const {
    // The query is lowered the same way as the keys, so any case of an identifier finds its
    // mapping.
    auto found = classMappings.find(AnsiLowerCase(classIdentifier));
    return found == classMappings.end() ? nullptr : found->second.get();
}

// Returns the lower-cased keys rather than the identifiers as stored, the two defaults included.
std::vector<std::string> TAreaItemClassMappings::GetMappings() const {
    std::vector<std::string> keys;
    keys.reserve(classMappings.size());
    for (const auto& [key, mapping] : classMappings) keys.push_back(key);
    return keys;
}

// --- accessor ---------------------------------------------------------------------------------

TAreaItemClassMappingAccessor::TAreaItemClassMappingAccessor(const TBOBaseObject* item,
                                                             const TAreaItemClassMappings& registry) {
    if (!item) return;
    FMapping = registry.GetMapping(item->GetClassIdentifier());
    // An item whose identifier maps to a target other than its own entity class counts as
    // unmapped, so PropertyCount reports 0 for it.
    const EntityMetadata* entity = MetadataOf(item);
    // The target type names the entity class by its wire name (the class name without "T").
    FIsMappingValid = FMapping && entity && entity->wireName() == FMapping->TargetType();
}

TAreaItemClassMappingAccessor::TAreaItemClassMappingAccessor(std::string_view classIdentifier,
                                                             const TAreaItemClassMappings& registry)
    : FMapping(registry.GetMapping(classIdentifier)) {
    // With only an identifier there is no entity to check, so any mapping found counts as valid.
    FIsMappingValid = FMapping != nullptr;
}

int TAreaItemClassMappingAccessor::PropertyCount() const {
    // An invalid mapping reports zero properties, so a loop up to PropertyCount does nothing.
    return FIsMappingValid ? static_cast<int>(FMapping->GetProperties().size()) : 0;
}

const TAreaItemPropertyMappingAccessor* TAreaItemClassMappingAccessor::GetPropertyAccessor(int index) const {
    // An invalid mapping gives nullptr for any index before the bounds check, so an out-of-range
    // index throws only on a valid mapping.
    if (!FIsMappingValid) return nullptr;
    const auto& properties = FMapping->GetProperties();
    if (index < 0 || static_cast<std::size_t>(index) >= properties.size())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return properties[static_cast<std::size_t>(index)].get();
}

}  // namespace dral
