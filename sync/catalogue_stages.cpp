// The catalogue stages: the area-item catalogue downloaded into the CSV folder (the archive is
// installed whole by the client, catalog_archive.h). A failure reports nothing and leaves the flag.
#include "model/settings.h"
#include "sync/area_items_client.h"
#include "sync/stage_support.h"
#include "sync/sync_run.h"
#include "sync/sync_stages.h"

namespace dral {

void DoGetAreaItems(TSyncRun& run) {
    TQDEAreaItems areaItems(run.token);
    if (!run.CallQuietly(areaItems, &TQDEAreaItems::AreaItemsForUserAsZIP)) {
        run.isSuccess = false;
        return;
    }
    run.isSuccess = true;
    SettingsRefresh(run, [](TQOSyncState& state, bool) { state.SetIsAreaItemsDownloaded(true); }, true);
}

void DoUpdateAreaItems(TSyncRun& run) { DoGetAreaItems(run); }

}  // namespace dral
