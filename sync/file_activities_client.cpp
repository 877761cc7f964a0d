// The file-activity resource.
#include "sync/file_activities_client.h"

#include <cmath>

#include "model/json_document.h"
#include "platform/clock.h"
#include "sync/exchange_models.h"
#include "sync/resource_call.h"

namespace dral {
namespace {

constexpr char kFileNotOnCoreText[] = "File not on core!";
constexpr double kMillisecondsPerDay = 86400000.0;

// The clock's local time less the zone's offset at that moment, in whole milliseconds.
JsonDateTime UtcNow() {
    const TDateTime local = Now();
    const double milliseconds = std::round(local * kMillisecondsPerDay) - LocalUtcOffsetSeconds(local) * 1000.0;
    JsonDateTime parts;
    TryJsonDateTimeFromDateTime(milliseconds / kMillisecondsPerDay, parts);
    return parts;
}

}  // namespace

bool TQDEFileActivities::PutActivity(std::string_view fileID, std::string_view fileType, std::int32_t activity,
                                     int& responseCode, std::string& errorString) {
    TQDEModel_ActivityDto record;
    record.userID = fSession.UserOID();
    record.fileID = fileID;
    record.fileType = fileType;
    record.activity = activity;
    record.ActivityDateTime = UtcNow();
    // A lost activity record does not fail the stage: the text tells, the result stays true.
    if (!SendJsonBody(fSession, RestMethod::Put, fSession.AccessResource("FileActivities/Activity?accessToken=%s"),
                      WriteJsonDocument(record), TransportErrorText::MessageAndContent, responseCode, errorString))
        return true;
    if (responseCode == 200) return true;
    errorString = responseCode == 404 ? kFileNotOnCoreText : CommonStatusText(responseCode);
    return false;
}

}  // namespace dral
