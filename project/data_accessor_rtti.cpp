// Type descriptions of the host object and the bulk result classes, from which the scripter
// defines them for scripts. The host object's operations are registered in the order the class
// declares them; every one is public, and no constructor is offered to scripts.
#include "engine/core/value_type.h"
#include "platform/rt/builder.h"
#include "project/data_accessor.h"

namespace dral {

void RegisterDataAccessorClasses() {
    static const bool done = [] {
        rt::ClassBuilder<TDataAccessorBulkResultRow>("TDataAccessorBulkResultRow", "UDataAccessor")
            .field("areaID", &TDataAccessorBulkResultRow::areaID)
            .field("hasExisting", &TDataAccessorBulkResultRow::hasExisting)
            .field("hasRecommendation", &TDataAccessorBulkResultRow::hasRecommendation)
            .field("existingOID", &TDataAccessorBulkResultRow::existingOID)
            .field("existingCount", &TDataAccessorBulkResultRow::existingCount)
            .field("recommendedCount", &TDataAccessorBulkResultRow::recommendedCount)
            .field("recommendedValues", &TDataAccessorBulkResultRow::recommendedValues)
            .field("existingValues", &TDataAccessorBulkResultRow::existingValues)
            .field("existingInstallationState", &TDataAccessorBulkResultRow::existingInstallationState)
            .field("recommendedInstallationState", &TDataAccessorBulkResultRow::recommendedInstallationState)
            .field("unitInstallationCost", &TDataAccessorBulkResultRow::unitInstallationCost)
            .field("unitItemCost", &TDataAccessorBulkResultRow::unitItemCost)
            .field("unitInstallationPrice", &TDataAccessorBulkResultRow::unitInstallationPrice)
            .field("unitItemPrice", &TDataAccessorBulkResultRow::unitItemPrice)
            .field("unitMaterialTax", &TDataAccessorBulkResultRow::unitMaterialTax)
            .field("unitInstallationTax", &TDataAccessorBulkResultRow::unitInstallationTax)
            .field("usedInProposal", &TDataAccessorBulkResultRow::usedInProposal);
        // FIXME: `items` joins the description once the type layer can read an owning list
        // through a field; until then scripts hand the result on (to LogTDataAccessorBulkResult).
        rt::ClassBuilder<TDataAccessorBulkResult>("TDataAccessorBulkResult", "UDataAccessor");

        // Operations of the other groups take their places in this list as they are added.
        using A = TDataAccessor;
        rt::ClassBuilder<TDataAccessor>("TDataAccessor", "UDataAccessor")
            .method("GetProperty", &A::GetProperty, {"name"})
            .method("SetProperty", &A::SetProperty, {"name", "value"})
            .method("LogString", &A::LogString, {"value"})
            .method("LogTDataAccessorBulkResult", &A::LogTDataAccessorBulkResult, {"value"})
            .method("SetDefaultOperatingSchedule", &A::SetDefaultOperatingSchedule,
                    {"opName", "value", "valueInPeak", "setValue", "setValueInPeak"})
            .method("SetVisibility", &A::SetVisibility, {"mappedPropertyName", "visible"})
            .method("GetVisibility", &A::GetVisibility, {"mappedPropertyName"})
            .method("SetBackgroundColor", &A::SetBackgroundColor, {"propertyName", "color"})
            .method("OverrideValueListItems", &A::OverrideValueListItems, {"propertyName", "items"})
            .method("TableLookup", &A::TableLookup, {"table", "key"})
            .method("TableLookupDual", &A::TableLookupDual, {"table", "primaryKey", "secondaryKey"})
            .method("GlobalPropertySet", &A::GlobalPropertySet, {"name", "value"})
            .method("GlobalPropertyGetAsString", &A::GlobalPropertyGetAsString, {"name"})
            .method("GlobalPropertyGetAsNumber", &A::GlobalPropertyGetAsNumber, {"name"})
            .method("GlobalPropertyGetAsBoolean", &A::GlobalPropertyGetAsBoolean, {"name"})
            .method("GlobalPropertyExists", &A::GlobalPropertyExists, {"name"})
            .method("GlobalPropertyDelete", &A::GlobalPropertyDelete, {"name"})
            .method("GlobalPropertyDeleteAll", &A::GlobalPropertyDeleteAll, {})
            .method("GlobalPropertiesDump", &A::GlobalPropertiesDump, {})
            .method("BulkValidation", &A::BulkValidation, {"data"})
            .method("BulkDralMessage", &A::BulkDralMessage, {"data", "messagePropertyName"});
        return true;
    }();
    (void)done;
}

TDataAccessor::TDataAccessor() { RegisterDataAccessorClasses(); }

}  // namespace dral
