// The user-interface switches of an audit file: the script object "DynamicUIConfiguration" and
// the text kept per file in the settings. Members start at their zero values (what a key missing
// from a text leaves); the defaults of a new configuration come from NewDefault.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"
#include "platform/rt/type_of.h"

namespace dral {

// Derives from rt::Object like the audit entities. The members are public, so any holder can
// change them directly, and only ToJSONString turns those changes into text.
class JSONDynamicUIConfiguration : public rt::Object {
    DRAL_RT_CLASS(JSONDynamicUIConfiguration)

public:
    // A separate member from isFileUploadButtonDisabled; each is read and written under its own
    // key.
    bool isFileUploadButtonEnabled = false;
    bool isNotesAndMeasuresDisabled = false;
    bool isDrawingsDisabled = false;
    bool isBuildingInfoDisabled = false;
    bool isClientInfoDisabled = false;
    bool isAssessmentDateDisabled = false;
    bool isProposalsDisabled = false;
    bool isReadNotesDisabled = false;
    bool isDirectionsDisabled = false;
    bool isAllocationListDisabled = false;
    bool isProgramListDisabled = false;
    bool isClientAddressDisabled = false;
    bool isAddToDoButtonEnabled = false;
    bool isFileUploadButtonDisabled = false;
    // The one member that NewDefault turns on. FromJSONString("") gives true, but "{}" gives
    // false, because a missing key leaves the zero value.
    bool isEnabledPhotoButton = false;
    bool isAdvancedRegionCollapsed = false;
    bool isShowExistingOnly = false;
    bool isHideAlreadyUsedItems = false;
    bool isAddItemRecommendButtonDisabled = false;
    bool isItemInfoRecommendButtonDisabled = false;
    // Empty unless set; the three tab texts below likewise start empty.
    std::string additionalMeasureButtonText;
    bool isAddItemCountButtonBypassed = false;
    bool isProposalEditUtilitiesHidden = false;
    bool isProposalCostSavingTabHidden = false;
    bool isProposalOtherTabHidden = false;
    bool isProposalItemCostTabHidden = false;
    std::string proposalCostSavingTabText;
    std::string proposalOtherTabText;
    std::string proposalItemCostTabText;
    bool isAddDeleteProposalHeaderHidden = false;
    bool isAddItemBackButtonHidden = false;
    bool isAddItemAreaBurgerButtonHidden = false;
    bool isAddItemAreaComboDisabled = false;

    // Only "isEnabledPhotoButton" true.
    static std::unique_ptr<JSONDynamicUIConfiguration> NewDefault();
    // The empty text and "null" give NewDefault(); any other text is read as a JSON document (so
    // blanks give no configuration and a text that is not a JSON object raises EJsonDocumentError).
    static std::unique_ptr<JSONDynamicUIConfiguration> FromJSONString(std::string_view text);
    // Writes the members listed in JsonMembers as one JSON document.
    std::string ToJSONString() const;

    // The keys of the documented two-column table, left column first.
    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        // Each key equals its member name exactly, case included. A member added above without a
        // visit line here is neither written nor read.
        visit("isFileUploadButtonEnabled", &JSONDynamicUIConfiguration::isFileUploadButtonEnabled);
        visit("isNotesAndMeasuresDisabled", &JSONDynamicUIConfiguration::isNotesAndMeasuresDisabled);
        visit("isDrawingsDisabled", &JSONDynamicUIConfiguration::isDrawingsDisabled);
        visit("isBuildingInfoDisabled", &JSONDynamicUIConfiguration::isBuildingInfoDisabled);
        visit("isClientInfoDisabled", &JSONDynamicUIConfiguration::isClientInfoDisabled);
        visit("isAssessmentDateDisabled", &JSONDynamicUIConfiguration::isAssessmentDateDisabled);
        visit("isProposalsDisabled", &JSONDynamicUIConfiguration::isProposalsDisabled);
        visit("isReadNotesDisabled", &JSONDynamicUIConfiguration::isReadNotesDisabled);
        visit("isDirectionsDisabled", &JSONDynamicUIConfiguration::isDirectionsDisabled);
        visit("isAllocationListDisabled", &JSONDynamicUIConfiguration::isAllocationListDisabled);
        visit("isProgramListDisabled", &JSONDynamicUIConfiguration::isProgramListDisabled);
        visit("isClientAddressDisabled", &JSONDynamicUIConfiguration::isClientAddressDisabled);
        visit("isAddToDoButtonEnabled", &JSONDynamicUIConfiguration::isAddToDoButtonEnabled);
        visit("isFileUploadButtonDisabled", &JSONDynamicUIConfiguration::isFileUploadButtonDisabled);
        visit("isEnabledPhotoButton", &JSONDynamicUIConfiguration::isEnabledPhotoButton);
        visit("isAdvancedRegionCollapsed", &JSONDynamicUIConfiguration::isAdvancedRegionCollapsed);
        visit("isShowExistingOnly", &JSONDynamicUIConfiguration::isShowExistingOnly);
        visit("isHideAlreadyUsedItems", &JSONDynamicUIConfiguration::isHideAlreadyUsedItems);
        visit("isAddItemRecommendButtonDisabled", &JSONDynamicUIConfiguration::isAddItemRecommendButtonDisabled);
        visit("isItemInfoRecommendButtonDisabled", &JSONDynamicUIConfiguration::isItemInfoRecommendButtonDisabled);
        // The only text members in the list are this one and the three tab texts; all the others
        // are booleans.
        visit("additionalMeasureButtonText", &JSONDynamicUIConfiguration::additionalMeasureButtonText);
        visit("isAddItemCountButtonBypassed", &JSONDynamicUIConfiguration::isAddItemCountButtonBypassed);
        visit("isProposalEditUtilitiesHidden", &JSONDynamicUIConfiguration::isProposalEditUtilitiesHidden);
        visit("isProposalCostSavingTabHidden", &JSONDynamicUIConfiguration::isProposalCostSavingTabHidden);
        visit("isProposalOtherTabHidden", &JSONDynamicUIConfiguration::isProposalOtherTabHidden);
        visit("isProposalItemCostTabHidden", &JSONDynamicUIConfiguration::isProposalItemCostTabHidden);
        visit("proposalCostSavingTabText", &JSONDynamicUIConfiguration::proposalCostSavingTabText);
        visit("proposalOtherTabText", &JSONDynamicUIConfiguration::proposalOtherTabText);
        visit("proposalItemCostTabText", &JSONDynamicUIConfiguration::proposalItemCostTabText);
        visit("isAddDeleteProposalHeaderHidden", &JSONDynamicUIConfiguration::isAddDeleteProposalHeaderHidden);
        visit("isAddItemBackButtonHidden", &JSONDynamicUIConfiguration::isAddItemBackButtonHidden);
        visit("isAddItemAreaBurgerButtonHidden", &JSONDynamicUIConfiguration::isAddItemAreaBurgerButtonHidden);
        visit("isAddItemAreaComboDisabled", &JSONDynamicUIConfiguration::isAddItemAreaComboDisabled);
    }
    // Member-level counterparts of ToJSONString and FromJSONString that work on a writer and on a
    // parsed object instead of on text.
    void WriteJSON(JsonWriter& w) const;
    void ReadJSON(const nlohmann::json& object);
};

}  // namespace dral
