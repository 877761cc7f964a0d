// The options dialog's run without its window; see options_sync.h.
#include "sync/options_sync.h"

#include <array>
#include <cstdio>

#include "localdb/application.h"
#include "localdb/class_mapping_rebuild.h"
#include "localdb/local_database.h"
#include "model/settings.h"
#include "platform/exception.h"

namespace dral {
namespace {

// One row per stage, from the stage list.
constexpr std::array<TSyncStageTexts, kSyncStageCount> kStageTexts = {{
#define DRAL_SYNC_STAGE_TEXTS(name, function, start, progress, end, failure) {start, progress, end},
    DRAL_SYNC_STAGES(DRAL_SYNC_STAGE_TEXTS)
#undef DRAL_SYNC_STAGE_TEXTS
}};

// Shared by stage failures and the first-sync summary, so both start with the same words.
constexpr char kFailedPrefix[] = "Failed: ";

// An absent flag counts as false.
bool IsTrue(const NullableBoolean& flag) { return flag.valueOr(false); }

}  // namespace

std::vector<std::string_view> MissingLoginEntries(std::string_view user, std::string_view password,
                                                  std::string_view url) {
    std::vector<std::string_view> messages;
    // Both messages can come back, the login one first; an empty list lets the run start.
    if (password.empty() || user.empty()) messages.emplace_back(kLoginMissingText);
    if (url.empty()) messages.emplace_back(kServiceURLMissingText);
    return messages;
}

std::vector<TQDESyncStage> ChooseSyncStages(const TQOSyncState* state) {
    // Once logos have been downloaded, the list is fixed at nine stages whatever the other flags
    // say: it updates area items instead of fetching them and has no post-download stage.
    if (state && IsTrue(state->GetIsLogosDownloaded())) {
        return {qdessConnect, qdessGetUser,  qdessGetDefinitions,  qdessGetPrograms, qdessGetFiles,
                qdessGetPhotos, qdessUpdateAreaItems, qdessGetLogos, qdessDisConnect};
    }
    // With no state, every stage is added: connect, user, definitions, programs, area items,
    // files, post-download activities, photos, logos and disconnect, ten in all.
    std::vector<TQDESyncStage> stages;
    const auto AddStage = [&stages](TQDESyncStage stage) { stages.push_back(stage); };
    AddStage(qdessConnect);
    if (!(state && IsTrue(state->GetIsUserLoaded()))) AddStage(qdessGetUser);
    if (!(state && state->GetIsClassMappingsLoaded())) AddStage(qdessGetDefinitions);
    if (!(state && state->GetIsProgramsDownloaded())) AddStage(qdessGetPrograms);
    if (!(state && state->GetIsAreaItemsDownloaded())) AddStage(qdessGetAreaItems);
    // Post-download activities only follow a files download and never run on their own.
    if (!(state && state->GetIsFilesDownloaded())) {
        AddStage(qdessGetFiles);
        AddStage(qdessPostDownloadActivities);
    }
    if (!(state && state->GetIsPhotosDownloaded())) AddStage(qdessGetPhotos);
    // Logos, connect and disconnect are in every list.
    AddStage(qdessGetLogos);
    AddStage(qdessDisConnect);
    return stages;
}

const TSyncStageTexts& SyncStageTexts(TQDESyncStage stage) {
    static constexpr TSyncStageTexts kNone{};
    // A stage value past the table gives empty texts, so that stage shows no start or end line.
    return stage < kStageTexts.size() ? kStageTexts[stage] : kNone;
}

// CRs and LFs are dropped, not replaced: "a\r\nb" becomes "ab".
std::string RemoveLineBreaks(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text)
        if (c != '\r' && c != '\n') line.push_back(c);
    return line;
}

// Both entries are stripped so that a line break in them cannot start a new log line.
std::vector<std::string> SyncHeaderLines(std::string_view username, std::string_view url, TDateTime now) {
    return {"User: " + RemoveLineBreaks(username), "URL: " + RemoveLineBreaks(url),
            "Date: " + DateTimeToStr(now).ToUtf8()};
}

std::vector<std::string> StageStartLines(int32_t index, int32_t count, TQDESyncStage stage) {
    char step[64];
    // Index 3 of count 10 gives "Processing step 3 of 10"; 64 bytes hold any two ints.
    std::snprintf(step, sizeof step, "Processing step %d of %d", static_cast<int>(index), static_cast<int>(count));
    std::vector<std::string> lines{step};
    if (!SyncStageTexts(stage).start.empty()) lines.push_back(RemoveLineBreaks(SyncStageTexts(stage).start));
    return lines;
}

std::string StageProgressLine(TQDESyncStage stage, std::string_view message) {
    // The prefix's own trailing CR LF is removed together with any line breaks in the message.
    std::string line(SyncStageTexts(stage).progressPrefix);
    line += message;
    return RemoveLineBreaks(line);
}

std::optional<std::string> StageEndLine(TQDESyncStage stage, bool success, std::string_view errorString) {
    // Failure wins over the end text: an errorString of "timeout\r\n" gives "Failed: timeout".
    if (!success) return RemoveLineBreaks(std::string(kFailedPrefix) + std::string(errorString));
    if (SyncStageTexts(stage).end.empty()) return std::nullopt;
    return RemoveLineBreaks(SyncStageTexts(stage).end);
}

std::string GetFirstFailureText(bool isConnected, std::string_view errorString, const TQOSyncState& state) {
    std::string text = kFailedPrefix;
    // No connection outranks every flag; after it, the checks run through definitions, catalogue,
    // programs, files and photos, and only the first missing one is named.
    if (!isConnected) {
        text += "No Connection ";
        text += errorString;
    } else if (!state.GetIsClassMappingsLoaded()) {
        text += "Class Mappings not loaded";
    } else if (!state.GetIsAreaItemsDownloaded()) {
        text += "Catalogs not loaded";
    } else if (!state.GetIsProgramsDownloaded()) {
        text += "Programs not loaded";
    } else if (!state.GetIsFilesDownloaded()) {
        text += "Files not loaded";
    } else if (!state.GetIsPhotosDownloaded()) {
        text += "Photos not loaded";
    }
    return RemoveLineBreaks(text);
}

std::vector<std::string> FinishSyncRun(const TQDESyncThread& engine, const std::string& logText, TDateTime now) {
    if (!GApplication) throw Exception("The application object is gone");
    if (!objectStore) throw Exception("The local database is not open");
    // The worker's objects are not this thread's: the manager starts afresh from the file.
    objectStore->ClearObjectManager();
    TStartupObject& startup = GApplication->StartupObject();
    // The settings and anchor are read again into the emptied manager before the row is used.
    startup.ReloadSettings();
    startup.CheckAnchorObject();
    TQOSettings* settings = startup.Settings();
    if (!settings) throw Exception("There is no settings row to record the synchronisation in");
    // A row stored without its sync state gets an empty one: nothing counts as downloaded.
    if (!settings->GetSyncState()) startup.CheckSettings();
    TStrelbyObjectManager& manager = objectStore->ObjectManager();
    settings->SetLastSync(rt::DateTime{now});
    manager.SaveOrUpdate(*settings);
    settings->SetLastSyncLog(NullableString(logText));
    manager.Flush();

    TQOSyncState* state = settings->GetSyncState();
    // The logos flag plays no part here; only these five downloads decide.
    if (state->GetIsClassMappingsLoaded() && state->GetIsAreaItemsDownloaded() && state->GetIsProgramsDownloaded() &&
        state->GetIsFilesDownloaded() && state->GetIsPhotosDownloaded()) {
        state->SetIsFirstSyncDone(true);
        manager.SaveOrUpdate(*settings);
        manager.Flush();
        // Rebuilt only after the done flag has been flushed.
        RebuildClassMappingRegistries(manager);
    }
    // Whether the first synchronisation was done now or on an earlier run, there are no summary
    // lines.
    if (state->GetIsFirstSyncDone()) return {};
    // Otherwise there are two lines: the failure reason and the try-again advice.
    return {GetFirstFailureText(engine.isConnected, engine.errorString, *state), kTryAgainText};
}

}  // namespace dral
