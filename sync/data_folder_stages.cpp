// The synchronisation stages that fill the data folder: the photos named by the stored audit
// files and the utilities' logos. Photo and logo names are bare file names that serve both as the
// file's name in its folder and, after "portal://", as the address at the service; a name that
// is not one is skipped with a diagnostic line. Every file is written whole (temporary file, then
// rename), so a cut download never counts as present.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "localdb/local_database.h"
#include "model/audit_file.h"
#include "model/settings.h"
#include "platform/file_contents.h"
#include "platform/log.h"
#include "serialization/data_paths.h"
#include "sync/file_photo_names.h"
#include "sync/logo_helper.h"
#include "sync/photos_client.h"
#include "sync/stage_support.h"
#include "sync/sync_run.h"
#include "sync/sync_stages.h"

namespace dral {
namespace {

namespace fs = std::filesystem;

// Photos and logos hold the auditor's material: like the database, readable by their owner only.
constexpr unsigned kOwnerOnly = 0600;

// The names of the entries directly in `folder`; a folder that cannot be listed counts as empty.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

// The photo names of the stored audit files not marked done, in stored order, each once.
std::vector<std::string> GetFilesPhotoList(TSyncRun& run) {
    return PhotoNamesOf(run.Manager().FindAll<TIBF_File>(), TDoneFiles::Skipped);
}

// A photo whose name the folder cannot take is skipped, as it would be in every later run; a
// failure of the disk ends the stage.
bool SkipUnwritablePhoto(void*, const std::string& path, const EInOutError& error) {
    if (!IsFileNameFailure(error)) return false;
    Log("Photo " + fs::path(path).filename().string() + " not written: " + error.what());
    return true;
}

}  // namespace

void DoGetPhotos(TSyncRun& run) {
    run.isSuccess = true;
    std::vector<std::string> names = GetFilesPhotoList(run);
    const std::string folder = CaseHelpers::GetPhotoPath();
    for (const std::string& present : FolderEntries(folder)) {
        const auto found = std::find(names.begin(), names.end(), present);
        if (found != names.end()) names.erase(found);
    }
    std::erase_if(names, [](const std::string& name) { return !IsUsableName(name, "Photo name \"" + name + "\""); });
    TQDEPhotos photos(run.token);
    // A photo is written and synced while the next one downloads; the writer's Finish syncs the
    // folder too, before the flag below is stored.
    TWholeFileWriter writer;
    writer.SetFailureHandler({&SkipUnwritablePhoto, nullptr});
    const int count = static_cast<int>(names.size());
    for (int k = 0; k < count; ++k) {
        run.Progress(PositionText(k + 1, count), true);
        std::string data;
        // A photo that cannot be fetched now is fetched by a later run.
        if (!run.CallQuietly(photos, &TQDEPhotos::GetPhoto, "portal://" + names[k], data)) continue;
        writer.Write((fs::path(folder) / names[k]).string(), std::move(data), kOwnerOnly);
    }
    writer.Finish();
    SettingsRefresh(run, [](TQOSyncState& state, bool) { state.SetIsPhotosDownloaded(true); }, true);
}

void DoGetMissingLogos(TSyncRun& run) {
    run.isSuccess = true;
    TLogoHelper helper;
    helper.Initialize();
    const std::vector<std::string> missing = helper.IntegrateProgramAndFileLogos(run.Manager());
    if (!missing.empty()) {
        TQDEPhotos photos(run.token);
        const std::string folder = CaseHelpers::GetLogoPath();
        for (const std::string& name : missing) {
            try {
                if (!IsUsableName(name, "Logo name \"" + name + "\"")) continue;
                std::string data;
                if (run.CallQuietly(photos, &TQDEPhotos::GetPhoto, "portal://" + name, data))
                    ReplaceFileContents((fs::path(folder) / name).string(), data, kOwnerOnly);
            } catch (const std::exception& error) {
                Log("Logo " + name + " not fetched: " + error.what());
            }
        }
        helper.Initialize();
    }
    SettingsRefresh(run, [](TQOSyncState& state, bool) { state.SetIsLogosDownloaded(NullableBoolean(true)); }, true);
}

}  // namespace dral
