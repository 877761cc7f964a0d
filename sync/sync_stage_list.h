// The synchronisation stages, declared once: each line names a stage, the function that does its
// work, the texts the options dialog's log shows for it and whether its final failure lets the
// run go on. The stage enumeration, the engine's handler table, the stage functions'
// declarations, the log texts and the ignorable rule all expand DRAL_SYNC_STAGES, so a stage is
// one line here and one function in the file of its group (sync_stages.h).
#pragma once

#include <cstdint>

namespace dral {

// What the final failure of a stage does to the run: ends it, or lets the next stage run.
enum class TSyncStageFailure : uint8_t { Fatal, Ignorable };

// X(name, function, start text, progress prefix, end text, failure): the stage qdess<name>, in
// ordinal order; its function; its start text, the prefix of its progress lines and its end
// text on success, each ending in CR LF ("" for none); Fatal or Ignorable. "value" in the start
// text of GetValueListItems is in lower case, and the logo prefix has no blank before its line
// end: the log has always read so. None has no work: it never succeeds.
#define DRAL_SYNC_STAGES(X)                                                                                     \
    X(None, DoNone, "", "", "", Fatal)                                                                          \
    X(Connect, DoConnect, "Connecting to server...\r\n", "Stage connect: \r\n", "Connected to server\r\n",      \
      Fatal)                                                                                                    \
    X(GetUser, DoGetUser, "Getting User Data...\r\n", "", "Getting User Data finished\r\n", Fatal)              \
    X(Register, DoRegister, "Registering Device...\r\n", "", "Registering Device finished\r\n", Ignorable)      \
    X(GetDefinitions, DoGetDefinitions, "Getting Definitions...\r\n", "", "Getting Definitions finished\r\n",   \
      Fatal)                                                                                                    \
    X(GetValueListItems, DoGetValueListItems, "Getting value List Items...\r\n", "Getting Value List Items: \r\n", \
      "Getting Value List Items finished\r\n", Fatal)                                                           \
    X(GetAreaItems, DoGetAreaItems, "Getting Catalog Items...\r\n", "Getting Catalog Items: \r\n",              \
      "Getting Catalog Items finished\r\n", Fatal)                                                              \
    X(GetPrograms, DoGetPrograms, "Getting Programs...\r\n", "Getting Programs: \r\n",                          \
      "Getting Programs finished\r\n", Fatal)                                                                   \
    X(GetFiles, DoGetFiles, "Getting Files...\r\n", "Getting Files: \r\n", "Getting Files finished\r\n", Fatal) \
    X(GetSpecificFile, DoGetSpecificFile, "", "", "", Fatal)                                                    \
    X(GetPhotos, DoGetPhotos, "Getting Photos...\r\n", "Getting Photos: \r\n", "Updating Photos finished\r\n",  \
      Fatal)                                                                                                    \
    X(UpdateAreaItems, DoUpdateAreaItems, "Updating Catalog Items...\r\n", "Updating Catalog Items: \r\n",      \
      "Updating Catalog Items finished\r\n", Fatal)                                                             \
    X(UpdateValueLists, DoUpdateValueLists, "Updating Value Lists...\r\n", "Updating Value Lists: \r\n",        \
      "Updating Value Lists finished\r\n", Fatal)                                                               \
    X(PostFiles, DoPostFiles, "Uploading Files...\r\n", "Uploading Files: \r\n", "Uploading Files finished\r\n", \
      Fatal)                                                                                                    \
    X(PostCurrentFile, DoPostCurrentFile, "", "", "", Fatal)                                                    \
    X(PostPhotos, DoPostPhotos, "Uploading Photos...\r\n", "Uploading Photos: \r\n",                            \
      "Uploading Photos finished\r\n", Fatal)                                                                   \
    X(PostCurrentFilePhotos, DoPostCurrentFilePhotos, "", "", "", Fatal)                                        \
    X(RehashFiles, DoRehashFiles, "", "", "", Fatal)                                                            \
    X(DisConnect, DoDisConnect, "Disconnecting from server...\r\n", "Stage disconnect: \r\n",                   \
      "Disconnected from server\r\n", Ignorable)                                                                \
    X(PostDownloadActivities, DoPostDownloadActivities, "Posting Download Activities...\r\n",                   \
      "Posting Download Activity: \r\n", "Posting Download Activities finished\r\n", Ignorable)                 \
    X(PostUploadActivities, DoPostUploadActivities, "Posting Upload Activities...\r\n",                         \
      "Posting Upload Activity: \r\n", "Posting Upload Activities finished\r\n", Ignorable)                     \
    X(GetLogos, DoGetMissingLogos, "Getting Logos...\r\n", "Getting Logos:\r\n", "Getting Logos finished\r\n",  \
      Fatal)                                                                                                    \
    X(UpdateUser, DoUpdateUser, "", "", "", Fatal)                                                              \
    X(SendEmail, DoSendEmail, "", "", "", Fatal)

}  // namespace dral
