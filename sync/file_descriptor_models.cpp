// The file information's own reading rule.
#include "sync/file_descriptor_models.h"

#include "model/json_document.h"
#include "platform/ascii_case.h"

namespace dral {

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
