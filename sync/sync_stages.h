// The synchronisation stages: one function each, declared here from the stage list and defined in
// the file of its group. Each takes the run (sync_run.h), does its work on the session, the local
// database and the data folder the run hands it, and leaves its outcome in `run.isSuccess`; the
// engine decides about retries. Groups:
//   session_stages.cpp      None, Connect, DisConnect, GetUser, UpdateUser, Register
//   definition_stages.cpp   GetDefinitions
//   program_stages.cpp      GetPrograms
//   catalogue_stages.cpp    GetAreaItems, UpdateAreaItems
//   file_stages.cpp         GetFiles, GetSpecificFile, PostDownloadActivities, RehashFiles
//   value_list_stages.cpp   GetValueListItems, UpdateValueLists
//   data_folder_stages.cpp  GetPhotos, GetLogos
//   upload_stages.cpp       PostFiles, PostCurrentFile, PostPhotos, PostCurrentFilePhotos,
//                           PostUploadActivities, SendEmail
// What several groups share is in stage_support.h.
#pragma once

#include "sync/sync_stage_list.h"

namespace dral {

class TSyncRun;

#define DRAL_SYNC_STAGE_FUNCTION(name, function, start, progress, end, failure) void function(TSyncRun& run);
DRAL_SYNC_STAGES(DRAL_SYNC_STAGE_FUNCTION)
#undef DRAL_SYNC_STAGE_FUNCTION

}  // namespace dral
