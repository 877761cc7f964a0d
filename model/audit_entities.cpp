// The behaviour of the audit entities: computed identifiers, the fuel read-outs, expression
// lists and the dynamic-visibility documents of the flexible records.
#include "model/area.h"
#include "model/area_item.h"
#include "model/audit_file_parts.h"
#include "model/building_client_info.h"
#include "model/json_document.h"

namespace dral {
namespace {

// The document of a record's visibility text: a new empty document for an absent or empty
// text, none for "null" or blanks; a text that is not a JSON object raises.
std::unique_ptr<JSONDynamicVisibilities> VisibilitiesFrom(const NullableString& text) {
    // The emptiness test comes first, so ReadJsonDocument never receives an empty text.
    if (!text.hasValue() || text.value().empty()) return std::make_unique<JSONDynamicVisibilities>();
    return ReadJsonDocument<JSONDynamicVisibilities>(text.value());
}

// The text a document is stored as; a null document is stored as a present empty text.
NullableString VisibilitiesText(const JSONDynamicVisibilities* visibilities) {
    // Round trip: a null document is written as "", which VisibilitiesFrom reads back as a new
    // empty document.
    return NullableString(visibilities ? WriteJsonDocument(*visibilities) : std::string());
}

// An absent or an empty value both give the fallback; a stored "X" gives "X".
std::string ClassIdentifierOr(const NullableString& stored, const char* fallback) {
    return stored.hasValue() && !stored.value().empty() ? stored.value() : fallback;
}

}  // namespace

// Six zero pairs in the fixed order Electricity, Gas, Oil, Water, Propane, Other. The fuel
// read-outs fill these pairs by index, so their value arrays must list the fuels in this same
// order.
TFuelConsumptionKeyValuePairArray CreateAndInitializeFuelConsumptionKeyValuePairArray() {
    return {{{"Electricity", 0}, {"Gas", 0}, {"Oil", 0}, {"Water", 0}, {"Propane", 0}, {"Other", 0}}};
}

// --- file ------------------------------------------------------------------------------------

std::string TIBF_File::GetFullFileID() const {
    // Indexed by FFileType: values 0 to 7 get a prefix, and any other value gets an empty one.
    // Example: file ID "123", type 2 and FileTypeIndex 0 give "123/PL-1"; type 9 with a null index
    // gives "123/-1".
    static constexpr const char* kPrefixes[] = {"SA", "CSA", "PL", "CPL", "APL", "IN", "CIN", "VE"};
    const auto type = static_cast<std::size_t>(FFileType);
    const char* prefix = type < std::size(kPrefixes) ? kPrefixes[type] : "";
    // The stored index counts from 0 and the shown number from 1, so a null index shows as 1.
    return FFileID + "/" + prefix + "-" + std::to_string(int64_t(FFileTypeIndex.valueOr(0)) + 1);
}

// Each name given to AssignReference here is the property name registered for that reference.
void TIBF_File::SetBuilding(TIBF_Building* value) { AssignReference(*this, "Building", FBuilding, value); }
void TIBF_File::SetBuildingInfo(TIBF_BuildingInfo* value) { AssignReference(*this, "BuildingInfo", FBuildingInfo, value); }
void TIBF_File::SetClientInfo(TIBF_ClientInfo* value) { AssignReference(*this, "ClientInfo", FClientInfo, value); }
void TIBF_File::Set_Program(TIBF_Program* value) { AssignReference(*this, "_Program", FProgram, value); }

// --- area ------------------------------------------------------------------------------------

NullableDouble TIBF_Area::GetSquareFeet() const {
    // Either side null gives null. Width 10 and depth 12 give 120, and a zero width gives 0, not
    // null.
    if (!FWidth.hasValue() || !FDepth.hasValue()) return {};
    return FWidth.value() * FDepth.value();
}

// --- area item -------------------------------------------------------------------------------

std::vector<std::string> TIBF_AreaItem::GetSExpressions() const {
    return NonEmptyTexts({&FSExpressions1, &FSExpressions2, &FSExpressions3, &FSExpressions4, &FSExpressions5,
                          &FSExpressions6, &FSExpressions7, &FSExpressions8, &FSExpressions9, &FSExpressions10});
}

std::unique_ptr<JSONDynamicVisibilities> TIBF_AreaItem::GetDynamicVisibilities() const {
    return VisibilitiesFrom(FDynamicVisibility);
}

void TIBF_AreaItem::SetDynamicVisibilities(const JSONDynamicVisibilities* visibilities) {
    SetDynamicVisibility(VisibilitiesText(visibilities));
}

TFuelConsumptionKeyValuePairArray TIBF_AreaItem::GetDeemedSavings() const {
    auto pairs = CreateAndInitializeFuelConsumptionKeyValuePairArray();
    const NullableDouble* values[] = {&FDeemedSavingElectricity, &FDeemedSavingGas,     &FDeemedSavingOil,
                                      &FDeemedSavingWater,       &FDeemedSavingPropane, &FDeemedSavingOther};
    // A null value reads as 0.
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i].value = values[i]->valueOr(0);
    return pairs;
}

TFuelConsumptionKeyValuePairArray TIBF_AreaItem::GetFuelConsumptions() const {
    auto pairs = CreateAndInitializeFuelConsumptionKeyValuePairArray();
    const NullableDouble* values[] = {&FEnergyConsumptionRateElectricity, &FEnergyConsumptionRateGas,
                                      &FEnergyConsumptionRateOil,         &FEnergyConsumptionRateWater,
                                      &FEnergyConsumptionRatePropane,     &FEnergyConsumptionRateOther};
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i].value = values[i]->valueOr(0);
    // Only the first pair, Electricity, is scaled: 2500 becomes 2.5, while Gas to Other stay as
    // stored.
    pairs[0].value /= 1000;
    return pairs;
}

// --- building and client information -----------------------------------------------------------

std::string TIBF_BuildingInfo::GetClassIdentifier() const {
    // An absent or empty identifier falls back to kDefaultBuildingInfoMapping.
    return ClassIdentifierOr(FClassIdentifier, kDefaultBuildingInfoMapping);
}

std::vector<std::string> TIBF_BuildingInfo::GetSExpressions() const {
    // Building and client information each have five expression slots, where an area item has ten.
    return NonEmptyTexts({&FSExpressions1, &FSExpressions2, &FSExpressions3, &FSExpressions4, &FSExpressions5});
}

std::unique_ptr<JSONDynamicVisibilities> TIBF_BuildingInfo::GetDynamicVisibilities() const {
    return VisibilitiesFrom(FDynamicVisibility);
}

void TIBF_BuildingInfo::SetDynamicVisibilities(const JSONDynamicVisibilities* visibilities) {
    SetDynamicVisibility(VisibilitiesText(visibilities));
}

// An absent or empty identifier falls back to kDefaultClientInfoMapping.
std::string TIBF_ClientInfo::GetClassIdentifier() const { return ClassIdentifierOr(FClassIdentifier, kDefaultClientInfoMapping); }

std::vector<std::string> TIBF_ClientInfo::GetSExpressions() const {
    return NonEmptyTexts({&FSExpressions1, &FSExpressions2, &FSExpressions3, &FSExpressions4, &FSExpressions5});
}

std::unique_ptr<JSONDynamicVisibilities> TIBF_ClientInfo::GetDynamicVisibilities() const {
    return VisibilitiesFrom(FDynamicVisibility);
}

void TIBF_ClientInfo::SetDynamicVisibilities(const JSONDynamicVisibilities* visibilities) {
    SetDynamicVisibility(VisibilitiesText(visibilities));
}

}  // namespace dral
