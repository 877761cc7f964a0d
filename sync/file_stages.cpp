// The audit-file stages: the open files assigned to the user read into the anchor's file list
// with one object-graph reader (all files in one write scope, so a failure leaves the old files
// or the new ones), the single-file variant, the download activities, and the rehash.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "localdb/application.h"
#include "localdb/entity_rows.h"
#include "localdb/local_database.h"
#include "model/audit_file.h"
#include "model/json_document.h"
#include "model/settings.h"
#include "model/user_extension.h"
#include "platform/guid.h"
#include "platform/log.h"
#include "platform/utf.h"
#include "serialization/data_paths.h"
#include "serialization/object_graph_reader.h"
#include "sync/files_client.h"
#include "sync/stage_support.h"
#include "sync/sync_run.h"
#include "sync/sync_stages.h"

namespace dral {
namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The date part of an ISO 8601 text as days since 1970-01-01 (UTC); nothing when it does not
// start with a date.
std::optional<int64_t> IsoDays(const std::string& text) {
    int year = 0, month = 0, day = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day) != 3) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok()) return std::nullopt;
    return std::chrono::sys_days(date).time_since_epoch().count();
}

// Day 1000 of the date scale (26 September 1902) as days since 1970: earlier dates mean none.
constexpr int64_t kNoDateBefore = -24569;

// Whether the look-ahead filter leaves the file out: its site assessment has no date or lies more
// than the run's days after today.
bool BeyondLookAhead(const TSyncRun& run, const TQDEModel_FileDescriptor& descriptor, int64_t today) {
    if (run.daysAfterToday <= 0) return false;
    const std::string date = descriptor.fileInfo ? descriptor.fileInfo->SiteAssessmentDate : std::string();
    const std::optional<int64_t> days = IsoDays(date);
    return !days || *days < kNoDateBefore || static_cast<double>(*days - today) > run.daysAfterToday;
}

std::string FileTypeOf(const TQDEModel_FileDescriptor& descriptor) {
    return descriptor.fileInfo ? descriptor.fileInfo->fileType : std::string();
}

// The object-graph reader's look-up: the stored entity of that class and identifier, or a new
// one stored at once under the identifier, so the local identifiers equal the service's.
void DoFindObject(void* target, TStrelbyJsonDeserializer&, const rt::ClassType& type, const std::string& id,
                  rt::Object*& entity) {
    const std::optional<TGUID> guid = StringToGUID(id);
    if (!guid) throw Exception("Object identifier is no GUID: " + id);
    TStrelbyObjectManager& manager = static_cast<TSyncRun*>(target)->Manager();
    if (rt::Object* found = manager.Find(type, *guid)) {
        Log("Object is already in DB: " + std::string(type.name()));
        entity = found;
        return;
    }
    std::unique_ptr<rt::Object> created = type.create();
    SetIdentity(*created, *guid);
    rt::Object& adopted = manager.Adopt(std::move(created));
    manager.StrelbySaveWithID(adopted);
    entity = &adopted;
}

// Reads `texts` one after the other into the anchor's list; answers the positions of the texts
// that gave no audit file (reported and skipped).
std::vector<int> ReadFiles(TSyncRun& run, TIBF_UserExtension& anchor, const std::vector<std::string>& texts,
                           TQOApplication* current) {
    TStrelbyObjectManager& manager = run.Manager();
    std::vector<int> skipped;
    TStrelbyJsonDeserializer reader;
    reader.OnFindObject = {&DoFindObject, &run};
    for (size_t i = 0; i < texts.size(); ++i) {
        const OrderedJson document = ParseObjectGraph(texts[i]);
        TIBF_File* file = nullptr;
        if (document.is_object()) file = dynamic_cast<TIBF_File*>(reader.FromJson(document));
        if (!file) {
            const int at = static_cast<int>(i);
            const std::string id = at < run.fileIDs.Count() ? Utf16ToUtf8(run.fileIDs[at]) : "";
            run.Progress("File " + id + " is no audit file; skipped", run.isSuccess);
            skipped.push_back(at);
            continue;
        }
        std::vector<TIBF_File*>& transfer = anchor.GetTransferFiles();
        if (std::find(transfer.begin(), transfer.end(), file) == transfer.end()) transfer.push_back(file);
        manager.SaveOrUpdate(*file);
        CaseHelpers::AddFileToFileStateList(*file);
        if (current) current->SetCurrentFile(file);
    }
    return skipped;
}

// The file texts read with one reader into the anchor's file list, in one write scope; with
// `current`, each file read becomes the application's current file. The texts that gave no file
// leave the run's file lists.
void StoreFiles(TSyncRun& run, const std::vector<std::string>& texts, TQOApplication* current) {
    TLocalDatabase& database = run.Database();
    TStartupObject& startup = run.Startup();
    startup.ReloadSettings();
    startup.CheckAnchorObject();
    // All files or none: a reader or database error in a later file undoes the earlier ones
    // too, and the error still ends the run.
    TLocalDatabase::TWriteScope scope(database);
    TStrelbyObjectManager& manager = database.ObjectManager();
    TIBF_UserExtension* anchor = manager.FindFirst<TIBF_UserExtension>();
    if (!anchor) anchor = dynamic_cast<TIBF_UserExtension*>(startup.AnchorObject());
    if (!anchor) throw Exception("No anchor object to take the downloaded files");
    const std::vector<int> skipped = ReadFiles(run, *anchor, texts, current);
    run.Application().SaveAnchor();
    manager.Flush();
    scope.Commit();
    for (auto it = skipped.rbegin(); it != skipped.rend(); ++it) {
        if (*it < run.fileIDs.Count()) run.fileIDs.Delete(*it);
        if (*it < run.fileTypes.Count()) run.fileTypes.Delete(*it);
    }
}

}  // namespace

void DoGetFiles(TSyncRun& run) {
    run.isSuccess = true;
    run.fileIDs.Clear();
    run.fileTypes.Clear();
    TQDEFiles files(run.token);
    if (!run.Call(files, &TQDEFiles::GetAssignedFiles, true)) {
        run.isSuccess = false;
    } else {
        const int64_t today =
            std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()).time_since_epoch().count();
        for (const TQDEModel_FileDescriptor& descriptor : files.fileDescriptors) {
            if (BeyondLookAhead(run, descriptor, today)) continue;
            if (!run.Call(files, &TQDEFiles::GetFile, descriptor.id)) {
                run.isSuccess = false;
                break;
            }
            run.fileIDs.Add(Utf8ToUtf16(descriptor.id));
            run.fileTypes.Add(Utf8ToUtf16(FileTypeOf(descriptor)));
        }
    }
    if (run.isSuccess) StoreFiles(run, files.files, nullptr);
    SettingsRefresh(run, [](TQOSyncState& state, bool success) { state.SetIsFilesDownloaded(success); },
                    run.isSuccess);
}

void DoGetSpecificFile(TSyncRun& run) {
    if (run.fileIDs.Count() != 1) {
        run.isSuccess = false;
        run.errorString = "Missing fileid during GetSpecificFile";
        run.Report();
        return;
    }
    const std::string wanted = Lower(Utf16ToUtf8(run.fileIDs[0]));
    run.isSuccess = true;
    TQDEFiles files(run.token);
    if (!run.Call(files, &TQDEFiles::GetAssignedFiles, true)) {
        run.isSuccess = false;
    } else {
        for (const TQDEModel_FileDescriptor& descriptor : files.fileDescriptors) {
            if (Lower(descriptor.id) != wanted) continue;
            if (!run.Call(files, &TQDEFiles::GetFile, descriptor.id)) {
                run.isSuccess = false;
                break;
            }
            run.fileTypes.Clear();
            run.fileTypes.Add(Utf8ToUtf16(FileTypeOf(descriptor)));
        }
    }
    if (run.isSuccess) StoreFiles(run, files.files, run.ApplicationOrNil());
    SettingsRefresh(run, [](TQOSyncState& state, bool success) { state.SetIsFilesDownloaded(success); },
                    run.isSuccess);
}

void DoPostDownloadActivities(TSyncRun& run) { PostActivities(run, 0); }

void DoRehashFiles(TSyncRun& run) {
    run.isSuccess = true;
    if (TQOApplication* application = run.ApplicationOrNil()) application->RehashFiles();
}

}  // namespace dral
