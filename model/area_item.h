// One item recorded in an area: fixed properties every item has, and the numbered flexible
// slots whose meaning the class mapping of the item's class identifier gives.
#pragma once

#include "model/audit_file.h"

namespace dral {

// Pointers only: the owning area, the control records in FControlledItems and the organization
// reference.
class TIBF_Area;
class TIBF_ControlAreaItem;
class TIQF_Organization;

// The content hash that TIBF_AreaItem::OnSaving stores. It walks the class-mapping registry,
// which lives above the model, so that layer installs it at program start; OnSaving raises
// while none is installed rather than store a wrong hash.
using TObjectHashFunction = std::string (*)(const rt::Object* object);
// The function is kept in an atomic, so it may be installed from any thread; the last call wins,
// and passing nullptr makes OnSaving raise again.
void SetObjectHashFunction(TObjectHashFunction function);

// Token pasting and stringising build both the name and the display text: Fuel = Gas gives the
// member DeemedSavingGas, shown as "Deemed Saving Gas" in group "Deemed Savings".
// DeemedSavingPropane and DeemedSavingOther are listed without this macro, so they carry no
// display, group or detail attributes.
#define DRAL_AREA_ITEM_DEEMED(N, Fuel) \
    N(NullableDouble, DeemedSaving##Fuel, DRAL_DISPLAY("Deemed Saving " #Fuel) DRAL_GROUP("Deemed Savings") DRAL_DETAIL)
// Expanded for the accessors, the fields and the registration, always in this one order. N entries
// get change-notifying accessors; the four P entries (MustBeChanged, LastModifiedDate,
// Configuration, History) get plain ones. OnSaving writes FLastModifiedDate directly, while the
// hash goes through the notifying SetAreaItemHashID. NeedsIdentification is a plain bool and
// cannot be null.
#define DRAL_TIBF_AREA_ITEM_VALUES(N, P)                                                                          \
    N(NullableString, MeasureUnit, DRAL_SIZE(100) DRAL_NO_HASH)                                                   \
    N(std::string, Name, DRAL_DISPLAY("Name") DRAL_DETAIL DRAL_LIST DRAL_SIZE(128))                               \
    N(NullableBoolean, IsRecommendationItem,                                                                      \
      DRAL_DISPLAY("IsRecommendationItem") DRAL_GROUP("Recommendation Item") DRAL_DETAIL DRAL_NO_HASH)            \
    N(NullableBoolean, IsExistingAndRecommended, DRAL_NO_HASH)                                                    \
    P(NullableBoolean, MustBeChanged, DRAL_NO_HASH)                                                               \
    N(NullableBoolean, IsAllFundingSources, DRAL_NO_HASH)                                                         \
    N(NullableDouble, MaterialCost, DRAL_DISPLAY("Material Cost") DRAL_GROUP("Financial") DRAL_DETAIL DRAL_LIST DRAL_NO_HASH) \
    N(NullableDouble, LaborCost, DRAL_DISPLAY("Labor Cost") DRAL_GROUP("Financial") DRAL_DETAIL DRAL_LIST DRAL_NO_HASH)       \
    N(NullableDouble, MaintenanceCostPerYear,                                                                     \
      DRAL_DISPLAY("Other Costs") DRAL_GROUP("Financial") DRAL_DETAIL DRAL_LIST DRAL_NO_HASH)                     \
    N(NullableDouble, UtilityUnitIncentive,                                                                       \
      DRAL_DISPLAY("Utility Unit Incentive") DRAL_GROUP("Financial") DRAL_DETAIL DRAL_LIST DRAL_NO_HASH)          \
    P(rt::DateTime, LastModifiedDate, DRAL_DISPLAY("Last Modified Date") DRAL_NO_HASH)                            \
    N(std::string, AreaItemHashID, DRAL_DISPLAY("Area Item Hash ID") DRAL_NO_HASH)                                \
    N(bool, NeedsIdentification, DRAL_DISPLAY("NeedsIdentification"))                                             \
    N(NullableDouble, Operating_Schedule, DRAL_DISPLAY("Operating Schedule") DRAL_DETAIL DRAL_NO_HASH)            \
    N(NullableDouble, Operating_ScheduleInPeak,                                                                   \
      DRAL_DISPLAY("Operating Schedule in peak demand") DRAL_DETAIL DRAL_NO_HASH)                                 \
    N(NullableInteger, ItemCount, DRAL_DISPLAY("Item Count") DRAL_NO_HASH)                                        \
    N(NullableBoolean, PowerDensityExempt,                                                                        \
      DRAL_DISPLAY("Power Density Exempt") DRAL_GROUP("General") DRAL_DETAIL DRAL_LIST DRAL_NO_HASH)              \
    N(NullableBoolean, UseDeemedSavings, DRAL_DISPLAY("UseDeemedSavings") DRAL_GROUP("Deemed Savings") DRAL_DETAIL) \
    DRAL_AREA_ITEM_DEEMED(N, Electricity)                                                                                      \
    DRAL_AREA_ITEM_DEEMED(N, Gas)                                                                                              \
    DRAL_AREA_ITEM_DEEMED(N, Oil)                                                                                              \
    DRAL_AREA_ITEM_DEEMED(N, Water)                                                                                            \
    N(NullableDouble, DeemedSavingPropane)                                                                        \
    N(NullableDouble, DeemedSavingOther)                                                                          \
    N(NullableDouble, EnergyConsumptionRateElectricity,                                                           \
      DRAL_DISPLAY("Energy Consumption Rate Electricity") DRAL_GROUP("Energy Consumption Rate") DRAL_DETAIL)      \
    N(NullableDouble, EnergyConsumptionRateGas,                                                                   \
      DRAL_DISPLAY("Energy Consumption Rate Gas") DRAL_GROUP("Energy Consumption Rate") DRAL_DETAIL)              \
    N(NullableDouble, EnergyConsumptionRateOil,                                                                   \
      DRAL_DISPLAY("Energy Consumption Rate Oil") DRAL_GROUP("Energy Consumption Rate") DRAL_DETAIL)              \
    N(NullableDouble, EnergyConsumptionRateWater,                                                                 \
      DRAL_DISPLAY("Energy Consumption Rate Water") DRAL_GROUP("Energy Consumption Rate") DRAL_DETAIL)            \
    N(NullableDouble, EnergyConsumptionRatePropane)                                                               \
    N(NullableDouble, EnergyConsumptionRateOther)                                                                 \
    N(NullableString, MeasureID, DRAL_SIZE(64) DRAL_NO_HASH)                                                      \
    N(NullableString, AdditionalNote, DRAL_NO_HASH)                                                               \
    N(NullableString, InstallerID, DRAL_NO_HASH)                                                                  \
    P(NullableString, Configuration, DRAL_NO_HASH)                                                                \
    P(NullableString, History, DRAL_NO_HASH)                                                                      \
    N(NullableString, FilterProperty, DRAL_NO_HASH)                                                               \
    N(NullableString, DynamicVisibility, DRAL_NO_HASH)                                                            \
    N(NullableDouble, ControlEnergyConsumptionRateSavingsPercentage,                                              \
      DRAL_DISPLAY("Savings Electricity [%]") DRAL_GROUP("Control Savings") DRAL_DETAIL)
// The text slots have explicit columns of 100 characters; the flags register as plain fields.
#define DRAL_TIBF_AREA_ITEM_SLOTS(S)                                  \
    S(50, COLUMN, NullableString, S100_, 100, DRAL_SIZE(100))         \
    S(70, NOTIFYING, NullableDouble, F)                               \
    S(20, NOTIFYING, NullableInteger, I)                              \
    S(50, DIRECT, NullableBoolean, B)                                 \
    S(10, NOTIFYING, NullableString, SExpressions, DRAL_NO_HASH)

// Registered by EntityRegistration::AreaItem under ZAV_AreaItem, with the display name Item.
class TIBF_AreaItem : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_AreaItem)
    DRAL_ENTITY_IDENTITY

public:

    // The stored class identifier (GetClassIdentifier is the hook that reports it).
    const std::string& GetStoredClassIdentifier() const { return FClassIdentifier; }
    // Notifies under "ClassIdentifier", the name of the registered property whose getter is
    // GetStoredClassIdentifier.
    void SetClassIdentifier(std::string value) { SetNotifying("ClassIdentifier", FClassIdentifier, std::move(value)); }
    DRAL_TIBF_AREA_ITEM_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)
    DRAL_NOTIFYING_ACCESSORS(NullableString, SUnlimited_1)
    DRAL_NOTIFYING_ACCESSORS(NullableString, S8000_1)
    DRAL_TIBF_AREA_ITEM_SLOTS(DRAL_SLOT_ACCESSORS)
    DRAL_TIBF_AREA_ITEM_SLOTS(DRAL_SLOT_LIST)

    TIBF_Area* GetArea() { return FArea.Get(); }
    // The name "Area" must match the registered property name.
    void SetArea(TIBF_Area* value) { AssignReference(*this, "Area", FArea, value); }
    // Not synchronised.
    TIQF_Organization* GetOrganization() { return FOrganization.Get(); }
    // The name "Organization" must match the registered property name.
    void SetOrganization(TIQF_Organization* value) { AssignReference(*this, "Organization", FOrganization, value); }
    // Read-only: callers change the list the item holds.
    std::vector<TIBF_ControlAreaItem*>& GetControlledItems() { return FControlledItems.Get(); }

    // Stores the modification time in UTC and, when it changed, the content hash (through the
    // change-notifying setter).
    void OnSaving() override;
    // The stored class identifier, empty when none was set.
    std::string GetClassIdentifier() const override { return FClassIdentifier; }
    // Passes the ten SExpressions fields to NonEmptyTexts in slot order 1 to 10.
    std::vector<std::string> GetSExpressions() const override;
    // Parses DynamicVisibility through VisibilitiesFrom: an absent or empty text gives a new empty
    // document, and any other text is read as JSON.
    std::unique_ptr<JSONDynamicVisibilities> GetDynamicVisibilities() const override;
    // A null document is stored as a present empty text, so reading it back gives a new empty
    // document, not null; the text goes through the notifying SetDynamicVisibility.
    void SetDynamicVisibilities(const JSONDynamicVisibilities* visibilities) override;

    // Six pairs from the deemed savings, as stored.
    TFuelConsumptionKeyValuePairArray GetDeemedSavings() const;
    // Six pairs from the consumption rates; only electricity is divided by 1000.
    TFuelConsumptionKeyValuePairArray GetFuelConsumptions() const;

private:
    // Lets the registration take member pointers to the private fields below.
    friend struct EntityRegistration;

    // A plain string with no default mapping to fall back on when it is empty, unlike building and
    // client information.
    std::string FClassIdentifier;
    DRAL_TIBF_AREA_ITEM_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    NullableString FSUnlimited_1;
    NullableString FS8000_1;
    // Expands the slot table into fields: 50 S100_, 70 F, 20 I, 50 B and 10 SExpressions.
    DRAL_TIBF_AREA_ITEM_SLOTS(DRAL_SLOT_FIELDS)
    // Stored, loaded and serialized, but without a property.
    NullableDouble FOtherCosts;
    // Registered with join column ZAV_AreaItem_Area_ID; TIBF_Area::FAreaItems is its MappedBy
    // side.
    Lazy<TIBF_Area*> FArea;
    // Registered with MobileNoSyncAttribute and join column ZAV_AreaItem_Organization_ID.
    Lazy<TIQF_Organization*> FOrganization;
    // MappedBy side of FControl on TIBF_ControlAreaItem, registered with Cascade::SaveMergeRemove.
    Lazy<std::vector<TIBF_ControlAreaItem*>> FControlledItems;
};

}  // namespace dral
