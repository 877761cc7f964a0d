// Type descriptions of the host object, the bulk result and utilities classes and the TRegEx
// record, from which the scripter defines them for scripts. The host object's 53
// operations are registered in their fixed order, the order scripts and the
// workbench's lists see; every one is public, and no constructor is offered to scripts.
#include "engine/core/value_type.h"
#include "platform/rt/builder.h"
#include "project/data_accessor.h"
#include "project/data_accessor_utilities.h"

namespace dral {

// Describes each row class first, then the list type that holds those rows, then the holder whose
// `items` returns that list; the host object comes last. Every class here goes into the unit
// "UDataAccessor", except TRegEx, which goes into "RegularExpressions".
void RegisterDataAccessorClasses() {
    // Each `.field` binds a script name to a public data member. Scripts use the string, not the
    // member: renaming a member needs only the member pointer changed, while changing the string
    // breaks scripts that use the old name.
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
    // The list type is named for scripts in the platform's generic list spelling.
    // THostObjectList::Register gives it Count and the default Items, so a script can read a row
    // as items[i] or items.Items[i]. An index outside 0..Count-1 raises "Argument out of range":
    // with three rows, items[3] raises.
    THostObjectList<TDataAccessorBulkResultRow>::Register("TObjectList<TDataAccessorBulkResultRow>",
                                                          "UDataAccessor");
    // `items` is bound to the getter ItemList rather than to a field, so scripts receive the list
    // object itself and index it as described above.
    rt::ClassBuilder<TDataAccessorBulkResult>("TDataAccessorBulkResult", "UDataAccessor")
        .property("items", &TDataAccessorBulkResult::ItemList);

    // The text members (Name, FuelType, AccountNumber) and the six double members are exposed
    // alike. A row whose members were never set reads as empty text and 0, which are the header's
    // defaults.
    rt::ClassBuilder<TDataAccessorUtility>("TDataAccessorUtility", "UDataAccessor")
        .field("Name", &TDataAccessorUtility::Name)
        .field("FuelType", &TDataAccessorUtility::FuelType)
        .field("Cost", &TDataAccessorUtility::Cost)
        .field("Usage", &TDataAccessorUtility::Usage)
        .field("CostPeak", &TDataAccessorUtility::CostPeak)
        .field("UsagePeak", &TDataAccessorUtility::UsagePeak)
        .field("AccountNumber", &TDataAccessorUtility::AccountNumber)
        .field("UnitCost", &TDataAccessorUtility::UnitCost)
        .field("UnitCostPeak", &TDataAccessorUtility::UnitCostPeak);
    // The same list registration as for the bulk rows, here for the utility rows under their own
    // script name.
    THostObjectList<TDataAccessorUtility>::Register("TObjectList<TDataAccessorUtility>", "UDataAccessor");
    // ItemList returns the address of the holder's own `items`. Rows that AppendSampleUtilities
    // adds later are therefore exactly the rows a script sees, and the list lives as long as the
    // holder.
    rt::ClassBuilder<TDataAccessorUtilities>("TDataAccessorUtilities", "UDataAccessor")
        .property("items", &TDataAccessorUtilities::ItemList);

    // TRegEx is declared as a record with no members added here. The host object's RegExIsMatch,
    // RegExReplace and RegExSplit take the input and pattern as plain strings.
    rt::RecordBuilder<TRegEx>("TRegEx", "RegularExpressions");

    using A = TDataAccessor;
    // Each `.method` binds a member function together with the names of its parameters, in order;
    // methods without parameters, such as GetProposalIDs, get an empty list. Scripts and the
    // workbench list the methods in this order, so a new entry goes where it should appear. In
    // data_accessor_search.cpp, SearchGlobal returns an empty array at once when
    // searchInExistingItems is false. GetPropertyGlobal returns an empty value when the class, id
    // or property is missing, and GetAreaNames raises "Item not found" for an area without
    // "Area.Name".
    rt::ClassBuilder<TDataAccessor>("TDataAccessor", "UDataAccessor")
        .method("GetProperty", &A::GetProperty, {"name"})
        .method("SetProperty", &A::SetProperty, {"name", "value"})
        .method("TableLookup", &A::TableLookup, {"table", "key"})
        .method("TableLookupDual", &A::TableLookupDual, {"table", "primaryKey", "secondaryKey"})
        .method("LogString", &A::LogString, {"value"})
        .method("LogTDataAccessorBulkResult", &A::LogTDataAccessorBulkResult, {"value"})
        .method("SetDefaultOperatingSchedule", &A::SetDefaultOperatingSchedule,
                {"opName", "value", "valueInPeak", "setValue", "setValueInPeak"})
        .method("SetVisibility", &A::SetVisibility, {"mappedPropertyName", "visible"})
        .method("GetVisibility", &A::GetVisibility, {"mappedPropertyName"})
        .method("SetBackgroundColor", &A::SetBackgroundColor, {"propertyName", "color"})
        .method("BulkValidation", &A::BulkValidation, {"data"})
        .method("BulkDralMessage", &A::BulkDralMessage, {"data", "messagePropertyName"})
        .method("SearchGlobal", &A::SearchGlobal, {"classIdentifier", "propertyName", "searchInExistingItems"})
        .method("SearchGlobalExistingItemIDS", &A::SearchGlobalExistingItemIDS, {"classIdentifier"})
        .method("SearchGlobalRecommendedItemIDS", &A::SearchGlobalRecommendedItemIDS, {"classIdentifier"})
        .method("GetPropertyGlobal", &A::GetPropertyGlobal, {"classIdentifier", "id", "propertyName"})
        .method("GetPropertyGlobalRecommended", &A::GetPropertyGlobalRecommended,
                {"measureID", "transformationID", "propertyName"})
        .method("RetrieveGlobalPropertiesRecommendedAndExistingBulk",
                &A::RetrieveGlobalPropertiesRecommendedAndExistingBulk,
                {"classIdentifier", "arrayOfPropertyNames", "useProposalMeasures", "proposalID"})
        .method("GetProposalIDs", &A::GetProposalIDs, {})
        .method("GlobalPropertyDelete", &A::GlobalPropertyDelete, {"name"})
        .method("GlobalPropertyDeleteAll", &A::GlobalPropertyDeleteAll, {})
        .method("GlobalPropertyExists", &A::GlobalPropertyExists, {"name"})
        .method("GlobalPropertiesDump", &A::GlobalPropertiesDump, {})
        .method("GlobalPropertySet", &A::GlobalPropertySet, {"name", "value"})
        .method("GlobalPropertyGetAsString", &A::GlobalPropertyGetAsString, {"name"})
        .method("GlobalPropertyGetAsNumber", &A::GlobalPropertyGetAsNumber, {"name"})
        .method("GlobalPropertyGetAsBoolean", &A::GlobalPropertyGetAsBoolean, {"name"})
        .method("GetDocumentNames", &A::GetDocumentNames, {})
        .method("GetReportNames", &A::GetReportNames, {})
        .method("GetAreaNames", &A::GetAreaNames, {})
        .method("IsDocumentSigned", &A::IsDocumentSigned, {"documentName"})
        .method("OpenDocuments", &A::OpenDocuments, {})
        .method("OpenReports", &A::OpenReports, {})
        .method("OpenReport", &A::OpenReport, {"reportName"})
        .method("OpenDocument", &A::OpenDocument, {"documentName"})
        .method("OpenArea", &A::OpenArea, {"areaName"})
        .method("OpenAreaItemExisting", &A::OpenAreaItemExisting, {"areaName", "areaItemName"})
        .method("OpenAreaItemExistingByID", &A::OpenAreaItemExistingByID, {"id"})
        .method("OpenInfo", &A::OpenInfo, {})
        .method("SetAuditStepDetailText", &A::SetAuditStepDetailText, {"text"})
        .method("SetAuditStepHTMLText", &A::SetAuditStepHTMLText, {"text"})
        .method("SetAuditStepHTMLTextArray", &A::SetAuditStepHTMLTextArray, {"data"})
        .method("OpenClientInfo", &A::OpenClientInfo, {})
        .method("OpenBuildingInfo", &A::OpenBuildingInfo, {})
        .method("OpenDrawings", &A::OpenDrawings, {})
        .method("OverrideValueListItems", &A::OverrideValueListItems, {"propertyName", "items"})
        .method("IsPDFDocumentProcessed", &A::IsPDFDocumentProcessed, {"documentName"})
        .method("GetPDFAnnotationItemList", &A::GetPDFAnnotationItemList, {"documentName"})
        .method("GetPDFAnnotationObject", &A::GetPDFAnnotationObject, {"documentName", "annotationName"})
        .method("HasPDFAnnotationObject", &A::HasPDFAnnotationObject, {"documentName", "annotationName"})
        .method("RegExIsMatch", &A::RegExIsMatch, {"input", "pattern"})
        .method("RegExReplace", &A::RegExReplace, {"input", "pattern", "replacement"})
        .method("RegExSplit", &A::RegExSplit, {"input", "pattern"});
}

}  // namespace dral
