// The upload stages (no stage list of the program schedules them): the anchor's audit files or
// the current file up with a retry and the failed-file policy, the photos of the stored files or
// of the current file, the upload activities, and the e-mail. An upload removes locally only the
// files the service took with 200.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "model/audit_file.h"
#include "model/building_client_info.h"
#include "model/settings.h"
#include "model/user_extension.h"
#include "platform/file_contents.h"
#include "platform/rt/type_of.h"
#include "platform/utf.h"
#include "serialization/data_paths.h"
#include "sync/emails_client.h"
#include "sync/exchange_models.h"
#include "sync/file_photo_names.h"
#include "sync/files_client.h"
#include "sync/photos_client.h"
#include "sync/stage_support.h"
#include "sync/sync_run.h"
#include "sync/sync_stages.h"

namespace dral {
namespace {

namespace fs = std::filesystem;

std::string FileTypeName(TEnumFileType type) {
    const auto& enumType = static_cast<const rt::EnumType&>(rt::typeOf<TEnumFileType>());
    return std::string(enumType.valueName(static_cast<int64_t>(type)));
}

std::string CompanyOf(TIBF_File& file) {
    TIBF_ClientInfo* client = file.GetClientInfo();
    return client ? client->GetCompany() : std::string();
}

// How an upload went: the service answered the file (taken, or kept locked), the file went to
// the failed-file controller, or that failed too.
enum class TUploadOutcome { Sent, HandedOver, Failed };

// Sends `file`; after a failure signs in again and sends it once more; when that fails too, hands
// it to the failed-file controller.
TUploadOutcome SendWithRetry(TSyncRun& run, TQDEFiles& files, TIBF_File& file, int position, int count,
                             std::string& fileID) {
    run.Progress(PositionText(position, count), true);
    if (run.Call(files, &TQDEFiles::PostOrPutFile, file, fileID)) return TUploadOutcome::Sent;
    run.Progress("Retrying to send file", true);
    DoConnect(run);
    run.Progress(PositionText(position, count), true);
    if (run.CallQuietly(files, &TQDEFiles::PostOrPutFile, file, fileID)) return TUploadOutcome::Sent;
    run.Progress("Retry failed for fileID: " + fileID + ". Posting to FailedFile controller. Error was: " +
                     run.errorString,
                 false);
    if (!run.CallQuietly(files, &TQDEFiles::PutFailedFile, file, fileID)) {
        run.Progress("Posting to FailedFile controller failed with message: " + run.errorString, false);
        return TUploadOutcome::Failed;
    }
    run.Progress("Posting to FailedFile controller was successful", true);
    return TUploadOutcome::HandedOver;
}

// Uploads one file with the retry and failed-file policy; false ends the stage. `taken` tells
// whether the service accepted the file with 200.
bool UploadFile(TSyncRun& run, TIBF_File& file, int position, int count, bool& taken) {
    TQDEFiles files(run.token);
    taken = false;
    std::string fileID;
    const TUploadOutcome outcome = SendWithRetry(run, files, file, position, count, fileID);
    if (outcome != TUploadOutcome::Sent) return outcome == TUploadOutcome::HandedOver;
    if (!run.errorString.empty()) {
        // Sent, but the service keeps the file locked: the user is told which client it was.
        // Reported like an error; the stage still succeeds.
        const std::string text = CompanyOf(file) + ": " + run.errorString;
        run.Progress(text, false);
        run.notificationMessages.Add(Utf8ToUtf16(text));
    } else {
        taken = run.responseCode == 200;
    }
    if (run.responseCode == 200 || run.responseCode == 409) {
        run.fileIDs.Add(Utf8ToUtf16(fileID));
        run.fileTypes.Add(Utf8ToUtf16(FileTypeName(file.GetFileType())));
    }
    return true;
}

// After an upload: the file-state rows deleted, the `taken` files removed from the anchor's list
// and the database (last first, foreign keys off), the anchor saved.
void RemoveTransferFiles(TSyncRun& run, const std::vector<TIBF_File*>& taken) {
    TLocalDatabase& database = run.Database();
    TStrelbyObjectManager& manager = database.ObjectManager();
    SqliteConnection& connection = manager.connection();
    // Refused inside a transaction: switched before the scope opens, and on again whatever
    // happens.
    connection.SetForeignKeys(false);
    try {
        TLocalDatabase::TWriteScope scope(database);
        for (TQOFileState* state : manager.FindAll<TQOFileState>()) manager.Remove(*state);
        auto* anchor = dynamic_cast<TIBF_UserExtension*>(run.Startup().AnchorObject());
        if (anchor != nullptr) {
            std::vector<TIBF_File*>& list = anchor->GetTransferFiles();
            for (size_t i = list.size(); i-- > 0;) {
                TIBF_File* file = list[i];
                if (std::find(taken.begin(), taken.end(), file) == taken.end()) continue;
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                manager.Remove(*file);
            }
        }
        scope.Commit();
    } catch (...) {
        connection.SetForeignKeys(true);
        throw;
    }
    connection.SetForeignKeys(true);
    run.Application().SaveAnchor();
}

// Uploads the photos of `files` that exist in the photos folder; the first failure is reported
// and ends the stage failed.
void PostPhotos(TSyncRun& run, const std::vector<TIBF_File*>& files) {
    run.isSuccess = true;
    std::vector<std::string> names = PhotoNamesOf(files, TDoneFiles::Included);
    const std::string folder = CaseHelpers::GetPhotoPath();
    std::erase_if(names, [&](const std::string& name) {
        std::error_code error;
        return !IsUsableName(name, "Photo name \"" + name + "\"") ||
               !fs::is_regular_file(fs::path(folder) / name, error);
    });
    TQDEPhotos photos(run.token);
    const int count = static_cast<int>(names.size());
    for (int k = 0; k < count; ++k) {
        run.Progress(PositionText(k + 1, count), true);
        const std::optional<std::string> bytes = ReadWholeFile((fs::path(folder) / names[k]).string());
        if (!bytes) continue;
        if (!run.Call(photos, &TQDEPhotos::PutPhoto, names[k], *bytes)) {
            run.isSuccess = false;
            return;
        }
    }
}

}  // namespace

void DoPostFiles(TSyncRun& run) {
    run.isSuccess = true;
    TStartupObject& startup = run.Startup();
    startup.ReloadSettings();
    startup.CheckAnchorObject();
    auto* anchor = dynamic_cast<TIBF_UserExtension*>(startup.AnchorObject());
    const std::vector<TIBF_File*> files = anchor ? anchor->GetTransferFiles() : std::vector<TIBF_File*>{};
    std::vector<TIBF_File*> taken;
    const int count = static_cast<int>(files.size());
    for (int k = 0; k < count; ++k) {
        bool accepted = false;
        if (!UploadFile(run, *files[k], k + 1, count, accepted)) {
            run.isSuccess = false;
            return;
        }
        if (accepted) taken.push_back(files[k]);
    }
    CaseHelpers::ClearFileStateList();
    RemoveTransferFiles(run, taken);
    // A locked file's report cleared the flag; the service had every file.
    run.isSuccess = true;
}

void DoPostCurrentFile(TSyncRun& run) {
    run.isSuccess = true;
    TQOApplication* application = run.ApplicationOrNil();
    TIBF_File* file = application ? application->CurrentFile() : nullptr;
    if (file == nullptr) return;
    bool accepted = false;
    if (!UploadFile(run, *file, 1, 1, accepted)) {
        run.isSuccess = false;
        return;
    }
    CaseHelpers::RemoveFileStateObjectForFile(*file);
    application->SetCurrentFile(nullptr);
    RemoveTransferFiles(run, accepted ? std::vector<TIBF_File*>{file} : std::vector<TIBF_File*>{});
    run.isSuccess = true;
}

void DoPostPhotos(TSyncRun& run) { PostPhotos(run, run.Manager().FindAll<TIBF_File>()); }

void DoPostCurrentFilePhotos(TSyncRun& run) {
    TQOApplication* application = run.ApplicationOrNil();
    TIBF_File* file = application ? application->CurrentFile() : nullptr;
    if (file == nullptr) {
        run.isSuccess = true;
        return;
    }
    PostPhotos(run, {file});
}

void DoPostUploadActivities(TSyncRun& run) { PostActivities(run, 1); }

void DoSendEmail(TSyncRun& run) {
    const TQDEModel_Email& email = run.emailData;
    TQDEEmails emails(run.token);
    run.isSuccess = run.Call(emails, &TQDEEmails::PutEmail, email.sendTo, email.subject, email.body, email.attachment,
                             email.attachmentType, email.attachmentFilename);
}

}  // namespace dral
