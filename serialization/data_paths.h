// The one module that names the local data folder and its parts: the user's documents folder
// (the XDG documents directory, else $HOME/Documents) joined with "ZEZAZUZ", the folders below
// it and the files in them. Tests set the data root in code instead of the documents folder.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dral {

class TIBF_File;

// A name that would leave its folder (or is no name at all), or a folder that cannot be made.
class EDataPathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user's documents folder: XDG_DOCUMENTS_DIR of ~/.config/user-dirs.dirs (or of
// $XDG_CONFIG_HOME/user-dirs.dirs), else $HOME/Documents. Asked anew on every call.
std::filesystem::path DocumentsFolder();

// Replaces the data folder (the documents folder + "ZEZAZUZ") by `root`; an empty path restores
// it. For tests.
void SetDataRootForTesting(const std::filesystem::path& root);

// --- paths only: nothing is created ----------------------------------------------------------

// The data folder.
std::string GetIDEPath();
// The data folder + "CSV".
std::string GetCSVPath();

// --- the folders and files the synchronisation and the user interface share ------------------
// Every call builds the path anew and makes sure the data folder and then the function's own
// folder exist (EDataPathError when one cannot be made). The local database's `GetCSVPath`
// above only names the folder; the one here also makes it.
namespace CaseHelpers {

std::string GetDralDataPath();
// The data folder + "PROJECTS", "CSV", "PHOTOS", "LOGOS".
std::string GetProjectPath();
std::string GetCSVPath();
std::string GetPhotoPath();
std::string GetLogoPath();
// The data folder + "configuration.json" (only the data folder is made).
std::string GetConfigurationPath();
// The CSV folder + "searchIndex.csv" (only the folders are made).
std::string GetSearchIndexFilename();
// The CSV folder + name + ".csv"; `name` must be a bare name (CheckBareName), checked before
// anything is made.
std::string GetCSVFileName(std::string_view name);

// --- file states of audit files ---------------------------------------------------------------
// Nothing records the state of an audit file here, so the list operations do nothing and both
// questions answer false; a file upload therefore sends nothing unless a test sets the marks.
void AddFileToFileStateList(const TIBF_File& file);
void ClearFileStateList();
void RemoveFileStateObjectForFile(const TIBF_File& file);
void ChangeAllItemStatesFromNewlyCreatedToActive(const TIBF_File& file);
[[nodiscard]] bool IsFileMarkedAsDone(const TIBF_File& file);
[[nodiscard]] bool IsFileMarkedAsChanged(const TIBF_File& file);

}  // namespace CaseHelpers

// What IsFileMarkedAsDone and IsFileMarkedAsChanged answer for every file. For tests; the default
// (both false) restores the normal answers.
struct TFileMarks {
    bool markedAsDone = false;
    bool markedAsChanged = false;
};
void SetFileMarksForTesting(TFileMarks marks);

// Photo addresses: "mobile://" + a path on the device, "portal://" + a file name at the service.
// The base's `data` list is never made, so its text operations do nothing.
class TEncodeDecodeBase {
public:
    void FromString(std::string_view) {}
    std::string ToString() const { return {}; }
};

class TPhotosEncodeDecode : public TEncodeDecodeBase {
public:
    // The file name of a photo address: what follows its last "/" or "\" (the whole address
    // when it has neither). The same name serves as the file's name in the photos folder and,
    // after "portal://", as the photo's address at the service. Callers check it with
    // CheckBareName: an address ending in a separator, ".." or "." gives no usable name.
    static std::string PhotoFileName(std::string_view uri);
    // Leaves the address as it is.
    static void SetToPortalURI(std::string& uri) { (void)uri; }
    // The address begins with "mobile://", letter case ignored.
    static bool IsMobile(std::string_view uri);
};

// Raises EDataPathError unless `name` can be used as one file name in a folder: not empty, no
// "/" or "\", not "." or "..", no NUL character.
void CheckBareName(std::string_view name);

}  // namespace dral
