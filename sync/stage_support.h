// What the synchronisation stages of several groups share: the settings refresh that ends most
// stages, the activity records of the files fetched or uploaded, the position text of a step,
// and the check of the file names that come from the service.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dral {

class TQOSyncState;
class TSyncRun;

// ReloadSettings and CheckAnchorObject of the start-up object, then `apply` on the settings row's
// sync state with `success`, then save-or-update of the row and flush.
void SettingsRefresh(TSyncRun& run, void (*apply)(TQOSyncState& state, bool success), bool success);

// `PutActivity` with `activity` for each file of the run's `fileIDs` (with its type from
// `fileTypes`); the first failure is reported and ends the stage failed.
void PostActivities(TSyncRun& run, int32_t activity);

// "(<position> of <count>)".
std::string PositionText(int position, int count);

// Whether a photo or logo name from the service is a bare file name; one that is not is skipped
// with the diagnostic line "<what> skipped: <reason>".
bool IsUsableName(const std::string& name, std::string_view what);

}  // namespace dral
