// Reading and writing of the file descriptor models.
#include "sync/file_descriptor_models.h"

#include "platform/ascii_case.h"
#include "sync/wire_model.h"

namespace dral {

DRAL_WIRE_MODEL_JSON(TQDEModel_UserAssignment)
DRAL_WIRE_MODEL_JSON(TQDEModel_FileClientInfo)
DRAL_WIRE_MODEL_JSON(TQDEModel_FileStatistics)
DRAL_WIRE_MODEL_JSON(TQDEModel_PowerDensity)
DRAL_WIRE_MODEL_JSON(TQDEModel_BuildingInfo)
DRAL_WIRE_MODEL_JSON(TQDEModel_UtilityInfo)
DRAL_WIRE_MODEL_JSON(TQDEModel_EnergyInfo)
DRAL_WIRE_MODEL_JSON(TQDEModel_FileProposals)
DRAL_WIRE_MODEL_JSON(TQDEModel_FileDocument)
DRAL_WIRE_MODEL_JSON(TQDEModel_FileDescriptor)

void TQDEModel_FileInfo::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }

void TQDEModel_FileInfo::ReadJSON(const nlohmann::json& object) {
    ReadJsonMembers(object, *this);
    // The site assessment date has no declared key, so its key is matched without regard to
    // letter case ("SiteAssessmentDate" too); the exact spelling, read above, comes first.
    static constexpr char kSiteAssessmentDate[] = "siteAssessmentDate";
    if (object.contains(kSiteAssessmentDate)) return;
    for (const auto& member : object.items()) {
        if (SameAsciiText(member.key(), kSiteAssessmentDate)) {
            ReadMember(object, member.key(), SiteAssessmentDate);
            return;
        }
    }
}

}  // namespace dral
