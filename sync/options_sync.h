// The options dialog's synchronisation run without its window: the checks of the login entries,
// the stages a run needs (chosen from the download flags of the settings row), the log lines the
// engine's stage events make, and the end of a run (its time and log stored in the settings row,
// the first synchronisation marked done once every download succeeded, and otherwise the summary
// of what is still missing). The dialog in ui/ shows the lines; everything here runs headless.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"
#include "sync/qde_sync_thread.h"

namespace dral {

class TQOSyncState;

// The messages of a Connect with missing entries, in the order shown; none: the run may start.
inline constexpr char kLoginMissingText[] = "Password or Username is missing!";
inline constexpr char kServiceURLMissingText[] = "Service URL is missing! Contact support!";
std::vector<std::string_view> MissingLoginEntries(std::string_view user, std::string_view password,
                                                  std::string_view url);

// The stages of a run. A later run (logos downloaded once) takes the fixed list; otherwise the
// list leaves out the downloads whose flags are True. Absent flags (and no sync state) count as
// False.
std::vector<TQDESyncStage> ChooseSyncStages(const TQOSyncState* state);

// The texts the log shows for a stage, as written, each ending in CR LF; an empty text means the
// stage has none.
struct TSyncStageTexts {
    std::string_view start;
    std::string_view progressPrefix;
    std::string_view end;
};
const TSyncStageTexts& SyncStageTexts(TQDESyncStage stage);

// `text` as one line: every CR LF removed, and so the lone CRs and LFs a message may carry.
std::string RemoveLineBreaks(std::string_view text);

// The three lines a run starts with. The password is never part of the log.
std::vector<std::string> SyncHeaderLines(std::string_view username, std::string_view url, TDateTime now);
// A stage's start: "Processing step <index> of <count>", then its start text (when it has one).
std::vector<std::string> StageStartLines(int32_t index, int32_t count, TQDESyncStage stage);
// A progress message after the stage's prefix (the message alone for a stage without one).
std::string StageProgressLine(TQDESyncStage stage, std::string_view message);
// A stage's end: its end text, or "Failed: " and the error; nothing for a stage without end
// text that succeeded.
std::optional<std::string> StageEndLine(TQDESyncStage stage, bool success, std::string_view errorString);

// "Failed: " and why the first synchronisation is not done: no connection (with the error), or
// the first download whose flag is False; only "Failed: " when none is.
std::string GetFirstFailureText(bool isConnected, std::string_view errorString, const TQOSyncState& state);
inline constexpr char kTryAgainText[] = "Try again or contact support.";

// The end of `engine`'s run, on the main thread after its worker ended: the object manager is
// reset and the settings row and anchor read again; the row's `LastSync` becomes `now` and its
// `LastSyncLog` `logText`; when the definitions, catalogue, programs, files and photos are all
// downloaded, the first synchronisation is marked done and the class-mapping registries are
// rebuilt. Answers the summary lines the log gets afterwards (not stored): none once the first
// synchronisation is done. Raises when there is no application object, database or settings
// row, and what the database and the registries' rebuild raise.
std::vector<std::string> FinishSyncRun(const TQDESyncThread& engine, const std::string& logText, TDateTime now);

}  // namespace dral
