// The synchronisation stages that work on the data folder: the photos named by the stored audit
// files and the utilities' logos down, and the unscheduled uploads of files, photos and upload
// activities. Photo and logo names are bare file names that serve both as the file's name in its
// folder and, after "portal://", as the address at the service; a name that is not one is skipped
// with a diagnostic line. Every file is written whole (temporary file, then rename), so a cut
// download never counts as present.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "model/audit_file.h"
#include "model/building_client_info.h"
#include "model/json_document.h"
#include "model/settings.h"
#include "model/signable_documents.h"
#include "model/user_extension.h"
#include "platform/file_contents.h"
#include "platform/log.h"
#include "platform/rt/type_of.h"
#include "platform/utf.h"
#include "serialization/data_paths.h"
#include "sync/area_item_note_helper.h"
#include "sync/files_client.h"
#include "sync/logo_helper.h"
#include "sync/photos_client.h"
#include "sync/qde_sync_thread.h"

namespace dral {
namespace {

namespace fs = std::filesystem;

// Photos and logos hold the auditor's material: like the database, readable by their owner only.
constexpr unsigned kOwnerOnly = 0600;

TLocalDatabase& Store() {
    if (!objectStore) throw Exception("The local database is not open");
    return *objectStore;
}

std::string PositionText(int position, int count) {
    return "(" + std::to_string(position) + " of " + std::to_string(count) + ")";
}

bool IsUsableName(const std::string& name, std::string_view what) {
    try {
        CheckBareName(name);
        return true;
    } catch (const EDataPathError& error) {
        Log(std::string(what) + " skipped: " + error.what());
        return false;
    }
}

// The names of the regular files directly in `folder`; a folder that cannot be listed counts as
// empty.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

// Adds the photo names of `file` to `names` (each once): the photo notes of its three notes
// texts, then the pages of its signable documents stored as photos or PDF. A text that cannot be
// read is skipped with a diagnostic line, so one damaged file does not end every later run.
void AddPhotoNames(TIBF_File& file, std::vector<std::string>& names, std::unordered_set<std::string>& seen) {
    const auto add = [&](const std::string& uri) {
        std::string name = TPhotosEncodeDecode::PhotoFileName(uri);
        if (seen.insert(name).second) names.push_back(std::move(name));
    };
    const std::string fileId = GUIDToString(file.GetID());
    for (const NullableString* text : {&file.GetAreaItemNotes(), &file.GetFileNotes(), &file.GetAreaNotes()}) {
        TAreaItemNoteHelper helper;
        try {
            helper.FromJson(text->valueOr(""));
        } catch (const EJsonDocumentError& error) {
            Log("Notes of file " + fileId + " skipped: " + error.what());
            continue;
        }
        for (const TAreaItemPhotoNote* note : helper.GetPhotoNotes()) add(note->photoPath);
    }
    const std::string signable = file.GetSignableDocuments().valueOr("");
    if (signable.empty()) return;
    std::unique_ptr<TSignableDocuments> documents;
    try {
        documents = ReadJsonDocument<TSignableDocuments>(signable);
    } catch (const EJsonDocumentError& error) {
        Log("Signable documents of file " + fileId + " skipped: " + error.what());
        return;
    }
    if (!documents) return;
    for (const TSignableDocument& document : documents->documents)
        if (document.isStoredAsPhotos || document.isPDF)
            for (const std::string& page : document.pages) add(page);
}

std::vector<std::string> PhotoNamesOf(const std::vector<TIBF_File*>& files, bool skipDone) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (TIBF_File* file : files) {
        if (file == nullptr || (skipDone && file->GetFileState() == TEnumFileState::Done)) continue;
        AddPhotoNames(*file, names, seen);
    }
    return names;
}

std::string FileTypeName(TEnumFileType type) {
    const auto& enumType = static_cast<const rt::EnumType&>(rt::typeOf<TEnumFileType>());
    return std::string(enumType.valueName(static_cast<int64_t>(type)));
}

std::string CompanyOf(TIBF_File& file) {
    TIBF_ClientInfo* client = file.GetClientInfo();
    return client ? client->GetCompany() : std::string();
}

}  // namespace

// --- photos and logos down --------------------------------------------------------------------

std::vector<std::string> TQDESyncThread::GetFilesPhotoList() {
    return PhotoNamesOf(Store().ObjectManager().FindAll<TIBF_File>(), true);
}

void TQDESyncThread::DoGetPhotos() {
    isSuccess = true;
    std::vector<std::string> names = GetFilesPhotoList();
    const std::string folder = CaseHelpers::GetPhotoPath();
    for (const std::string& present : FolderEntries(folder)) {
        const auto found = std::find(names.begin(), names.end(), present);
        if (found != names.end()) names.erase(found);
    }
    std::erase_if(names, [](const std::string& name) { return !IsUsableName(name, "Photo name \"" + name + "\""); });
    TQDEPhotos photos(*tokenObj);
    // A photo is written and synced while the next one downloads; the writer's Finish syncs the
    // folder too, before the flag below is stored. A photo whose name the folder cannot take is
    // skipped, as it would be in every later run; a failure of the disk ends the stage.
    TWholeFileWriter writer;
    writer.SetFailureHandler({[](void*, const std::string& path, const EInOutError& error) {
                                  if (!IsFileNameFailure(error)) return false;
                                  Log("Photo " + fs::path(path).filename().string() + " not written: " + error.what());
                                  return true;
                              },
                              nullptr});
    const int count = static_cast<int>(names.size());
    for (int k = 0; k < count; ++k) {
        StageProgress(currentStage, PositionText(k + 1, count), true);
        errorString.clear();
        std::string data;
        int code = 0;
        // A photo that cannot be fetched now is fetched by a later run.
        if (!photos.GetPhoto("portal://" + names[k], data, code, errorString)) continue;
        writer.Write((fs::path(folder) / names[k]).string(), std::move(data), kOwnerOnly);
    }
    writer.Finish();
    SettingsRefresh([](TQOSyncState& state, bool) { state.SetIsPhotosDownloaded(true); }, true);
}

void TQDESyncThread::DoGetMissingLogos() {
    isSuccess = true;
    TLogoHelper helper;
    helper.Initialize();
    const std::vector<std::string> missing = helper.IntegrateProgramAndFileLogos();
    if (!missing.empty()) {
        TQDEPhotos photos(*tokenObj);
        const std::string folder = CaseHelpers::GetLogoPath();
        for (const std::string& name : missing) {
            try {
                if (!IsUsableName(name, "Logo name \"" + name + "\"")) continue;
                errorString.clear();
                std::string data;
                int code = 0;
                if (photos.GetPhoto("portal://" + name, data, code, errorString))
                    ReplaceFileContents((fs::path(folder) / name).string(), data, kOwnerOnly);
            } catch (const std::exception& error) {
                Log("Logo " + name + " not fetched: " + error.what());
            }
        }
        helper.Initialize();
    }
    SettingsRefresh([](TQOSyncState& state, bool) { state.SetIsLogosDownloaded(NullableBoolean(true)); }, true);
}

// --- uploads ----------------------------------------------------------------------------------

bool TQDESyncThread::UploadFile(TIBF_File& file, int position, int count, bool& taken) {
    TQDEFiles files(*tokenObj);
    taken = false;
    StageProgress(currentStage, PositionText(position, count), true);
    errorString.clear();
    std::string fileID;
    int code = 0;
    bool sent = files.PostOrPutFile(file, fileID, code, errorString);
    if (!sent) {
        Report();
        StageProgress(currentStage, "Retrying to send file", true);
        DoConnect();
        StageProgress(currentStage, PositionText(position, count), true);
        errorString.clear();
        code = 0;
        sent = files.PostOrPutFile(file, fileID, code, errorString);
    }
    if (!sent) {
        StageProgress(currentStage,
                      "Retry failed for fileID: " + fileID + ". Posting to FailedFile controller. Error was: " +
                          errorString,
                      false);
        errorString.clear();
        if (!files.PutFailedFile(file, fileID, code, errorString)) {
            StageProgress(currentStage, "Posting to FailedFile controller failed with message: " + errorString, false);
            return false;
        }
        StageProgress(currentStage, "Posting to FailedFile controller was successful", true);
        return true;
    }
    if (!errorString.empty()) {
        // Sent, but the service keeps the file locked: the user is told which client it was.
        // Reported like an error; the stage still succeeds.
        const std::string text = CompanyOf(file) + ": " + errorString;
        StageProgress(currentStage, text, false);
        notificationMessages->Add(Utf8ToUtf16(text));
    } else {
        taken = code == 200;
    }
    if (code == 200 || code == 409) {
        fileIDs->Add(Utf8ToUtf16(fileID));
        fileTypes->Add(Utf8ToUtf16(FileTypeName(file.GetFileType())));
    }
    return true;
}

void TQDESyncThread::RemoveTransferFiles(const std::vector<TIBF_File*>& taken) {
    TLocalDatabase& database = Store();
    TStrelbyObjectManager& manager = database.ObjectManager();
    SqliteConnection& connection = manager.connection();
    // Refused inside a transaction: switched before the scope opens, and on again whatever
    // happens.
    connection.SetForeignKeys(false);
    try {
        TLocalDatabase::TWriteScope scope(database);
        for (TQOFileState* state : manager.FindAll<TQOFileState>()) manager.Remove(*state);
        auto* anchor = dynamic_cast<TIBF_UserExtension*>(GApplication->StartupObject().AnchorObject());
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
    GApplication->SaveAnchor();
}

void TQDESyncThread::DoPostFiles() {
    isSuccess = true;
    TStartupObject& startup = GApplication->StartupObject();
    startup.ReloadSettings();
    startup.CheckAnchorObject();
    auto* anchor = dynamic_cast<TIBF_UserExtension*>(startup.AnchorObject());
    const std::vector<TIBF_File*> files = anchor ? anchor->GetTransferFiles() : std::vector<TIBF_File*>{};
    std::vector<TIBF_File*> taken;
    const int count = static_cast<int>(files.size());
    for (int k = 0; k < count; ++k) {
        bool accepted = false;
        if (!UploadFile(*files[k], k + 1, count, accepted)) {
            isSuccess = false;
            return;
        }
        if (accepted) taken.push_back(files[k]);
    }
    CaseHelpers::ClearFileStateList();
    RemoveTransferFiles(taken);
    // A locked file's report cleared the flag; the service had every file.
    isSuccess = true;
}

void TQDESyncThread::DoPostCurrentFile() {
    isSuccess = true;
    TIBF_File* file = GApplication ? GApplication->CurrentFile() : nullptr;
    if (file == nullptr) return;
    bool accepted = false;
    if (!UploadFile(*file, 1, 1, accepted)) {
        isSuccess = false;
        return;
    }
    CaseHelpers::RemoveFileStateObjectForFile(*file);
    GApplication->SetCurrentFile(nullptr);
    RemoveTransferFiles(accepted ? std::vector<TIBF_File*>{file} : std::vector<TIBF_File*>{});
    isSuccess = true;
}

void TQDESyncThread::PostPhotos(const std::vector<TIBF_File*>& files) {
    isSuccess = true;
    std::vector<std::string> names = PhotoNamesOf(files, false);
    const std::string folder = CaseHelpers::GetPhotoPath();
    std::erase_if(names, [&](const std::string& name) {
        std::error_code error;
        return !IsUsableName(name, "Photo name \"" + name + "\"") ||
               !fs::is_regular_file(fs::path(folder) / name, error);
    });
    TQDEPhotos photos(*tokenObj);
    const int count = static_cast<int>(names.size());
    for (int k = 0; k < count; ++k) {
        StageProgress(currentStage, PositionText(k + 1, count), true);
        const std::optional<std::string> bytes = ReadWholeFile((fs::path(folder) / names[k]).string());
        if (!bytes) continue;
        errorString.clear();
        int code = 0;
        if (!photos.PutPhoto(names[k], *bytes, code, errorString)) {
            isSuccess = false;
            Report();
            return;
        }
    }
}

void TQDESyncThread::DoPostPhotos() { PostPhotos(Store().ObjectManager().FindAll<TIBF_File>()); }

void TQDESyncThread::DoPostCurrentFilePhotos() {
    TIBF_File* file = GApplication ? GApplication->CurrentFile() : nullptr;
    if (file == nullptr) {
        isSuccess = true;
        return;
    }
    PostPhotos({file});
}

void TQDESyncThread::DoPostUploadActivities() { PostActivities(1); }

}  // namespace dral
