// What the synchronisation stages of several groups share; see stage_support.h.
#include "sync/stage_support.h"

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "model/settings.h"
#include "platform/log.h"
#include "platform/utf.h"
#include "serialization/data_paths.h"
#include "sync/file_activities_client.h"
#include "sync/sync_run.h"

namespace dral {

// Reloads the settings row first, so `apply` sets its flag on the row as just read. Without a
// settings row nothing is saved, but Flush still runs. A row without a sync state is still saved,
// only unchanged.
void SettingsRefresh(TSyncRun& run, void (*apply)(TQOSyncState& state, bool success), bool success) {
    TStartupObject& startup = run.Startup();
    startup.ReloadSettings();
    startup.CheckAnchorObject();
    TStrelbyObjectManager& manager = run.Manager();
    if (TQOSettings* settings = startup.Settings()) {
        if (TQOSyncState* state = settings->GetSyncState()) apply(*state, success);
        manager.SaveOrUpdate(*settings);
    }
    manager.Flush();
}

// Starts as success, so an empty `fileIDs` list succeeds without any service call. Call has
// already reported the failure, so the loop only records it and stops; the files after it get no
// activity.
void PostActivities(TSyncRun& run, int32_t activity) {
    run.isSuccess = true;
    TQDEFileActivities activities(run.token);
    for (int i = 0; i < run.fileIDs.Count(); ++i) {
        // The type is empty when `fileTypes` is shorter than `fileIDs`.
        const std::string type = i < run.fileTypes.Count() ? Utf16ToUtf8(run.fileTypes[i]) : std::string();
        if (!run.Call(activities, &TQDEFileActivities::PutActivity, Utf16ToUtf8(run.fileIDs[i]), type, activity)) {
            run.isSuccess = false;
            break;
        }
    }
}

// PositionText(3, 10) gives "(3 of 10)".
std::string PositionText(int position, int count) {
    return "(" + std::to_string(position) + " of " + std::to_string(count) + ")";
}

// Only EDataPathError is caught and turned into false. Anything else CheckBareName raises reaches
// the caller.
bool IsUsableName(const std::string& name, std::string_view what) {
    try {
        CheckBareName(name);
        return true;
    } catch (const EDataPathError& error) {
        Log(std::string(what) + " skipped: " + error.what());
        return false;
    }
}

}  // namespace dral
