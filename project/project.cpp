// TProject: insertion, property search order and the global-property set.
#include "project/project.h"

#include "project/data_accessor.h"

namespace dral {

// Each entry pairs an option's name with its field; an entry's position here is the index of
// TProjectDTO::options it fills. That order differs from the field order: showExistingItem sits at
// index 11, after evaluateOnIsCompleteQuery.
const std::array<ProjectDebugOption, 20> kProjectDebugOptions = {{
    {"importBasicFileData", &TProject::importBasicFileData},
    {"importCompleteFileData", &TProject::importCompleteFileData},
    {"isJSONResult", &TProject::isJSONResult},
    {"evaluateOnAddToArea", &TProject::evaluateOnAddToArea},
    {"evaluateOnItemInfoButton", &TProject::evaluateOnItemInfoButton},
    {"evaluateOnItemInfoClose", &TProject::evaluateOnItemInfoClose},
    {"evaluateOnItemInfoOpen", &TProject::evaluateOnItemInfoOpen},
    {"evaluateOnProposalCalculation", &TProject::evaluateOnProposalCalculation},
    {"evaluateOnItemInfoPropertyChange", &TProject::evaluateOnItemInfoPropertyChange},
    {"evaluateOnBeforeItemDeleting", &TProject::evaluateOnBeforeItemDeleting},
    {"evaluateOnIsCompleteQuery", &TProject::evaluateOnIsCompleteQuery},
    {"showExistingItem", &TProject::showExistingItem},
    {"evaluateOnFTSiteAssessmentData", &TProject::evaluateOnFTSiteAssessmentData},
    {"evaluateOnFTProposalData", &TProject::evaluateOnFTProposalData},
    {"evaluateOnFTInstallationData", &TProject::evaluateOnFTInstallationData},
    {"evaluateOnFTVerificationData", &TProject::evaluateOnFTVerificationData},
    {"evaluateOnFTSiteAssessmentDataNoTransformations", &TProject::evaluateOnFTSiteAssessmentDataNoTransformations},
    {"evaluateOnFTInstallationDataNoTransformations", &TProject::evaluateOnFTInstallationDataNoTransformations},
    {"evaluateOnFTVerificationDataNoTransformations", &TProject::evaluateOnFTVerificationDataNoTransformations},
    {"evaluateOnFTCallbackNoTransformations", &TProject::evaluateOnFTCallbackNoTransformations},
}};

// Starts with an empty global property set, so GlobalScriptProperties can always dereference
// without a null check.
TProject::TProject(IMessageDialog& messages)
    : messages_(messages), FGlobalScriptProperties(std::make_unique<GlobalProperties>()) {}

void TProject::SetAccessorOwner(TDataAccessor& accessor) { accessor.owner = this; }

bool TProject::AddKeyValue(PropertyDictionary& dictionary, std::string key, TResultPtr value,
                           TResultDatatype dataType) {
    // A null value becomes a default TResult, so the type can be set and no null entry is stored.
    if (!value) value = std::make_shared<TResult>();
    // The type is set before the duplicate check, so a rejected value that the caller still shares
    // keeps the new dataType.
    value->dataType = dataType;
    if (dictionary.ContainsKey(key)) {
        messages_.ShowMessage("Duplicates not allowed for property " + key + " in " +
                              identifierForDuplicatesNotAllowedException);
        return false;
    }
    dictionary.TryAdd(std::move(key), std::move(value));
    return true;
}

// The current item comes first, so its values hide same-named file and area values. For example,
// with both import options off and showExistingItem on, the order is item, existing item, default
// file data, area. With every option on, all six slots are used.
PropertySearchOrder TProject::ReadSearchOrder() {
    PropertySearchOrder order;
    order.Append(&areaItemData);
    if (showExistingItem) order.Append(&existingAreaItemData);
    order.Append(&defaultFileData);
    if (importBasicFileData || importCompleteFileData) order.Append(&basicFileData);
    if (importCompleteFileData) order.Append(&completeFileData);
    order.Append(&areaData);
    return order;
}

// Area item data is last here, so a name also present in file data is written to the file data.
PropertySearchOrder TProject::WriteSearchOrder() {
    PropertySearchOrder order;
    order.Append(&defaultFileData);
    if (importBasicFileData || importCompleteFileData) order.Append(&basicFileData);
    if (importCompleteFileData) order.Append(&completeFileData);
    order.Append(&areaData);
    order.Append(&areaItemData);
    return order;
}

PropertyHit TProject::FindProperty(const PropertySearchOrder& order, std::string_view name) {
    for (PropertyDictionary* dictionary : order) {
        // A null entry does not count as a hit, and the search moves on to the next dictionary.
        if (TResultPtr* value = dictionary->Find(name); value != nullptr && *value) {
            return {dictionary, value->get()};
        }
    }
    // An empty hit, whose bool conversion gives false.
    return {};
}

void TProject::ReplaceGlobalScriptProperties(std::unique_ptr<GlobalProperties> properties) {
    // Keeps the rule that a set always exists.
    FGlobalScriptProperties = properties ? std::move(properties) : std::make_unique<GlobalProperties>();
}

void TProject::EmptyFileData() {
    for (PropertyDictionary* dictionary :
         {&defaultFileData, &basicFileData, &completeFileData, &areaData, &areaItemData, &existingAreaItemData}) {
        dictionary->Clear();
    }
    areasData.Clear();
    areaItemsData.Clear();
    existingAreaItemsData.Clear();
    programLookupTables.Clear();
}

}  // namespace dral
