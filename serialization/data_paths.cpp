// The data folder and its parts; see data_paths.h.
#include "serialization/data_paths.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>

#include "platform/ascii_case.h"
#include "platform/bare_name.h"

namespace dral {
namespace {

namespace fs = std::filesystem;

// The data-folder override that tests set: an empty root means the documents folder + "ZEZAZUZ"
// applies, and the mutex guards every read and write of it.
struct DataRoot {
    std::mutex mutex;
    fs::path root;
};

// A function-local static, so it is built on first use whichever thread asks first.
DataRoot& Root() {
    static DataRoot root;
    return root;
}

// Set by tests only; read by the worker thread of a synchronisation.
std::atomic<bool> markedAsDone{false};
std::atomic<bool> markedAsChanged{false};

// An unset variable and an empty one both give the empty text.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file: `XDG_DOCUMENTS_DIR="$HOME/Docs"`,
// where "$HOME" is the only variable the format allows. Empty when absent.
std::string XdgDocumentsEntry(const fs::path& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    // Only the first line whose text after leading blanks starts with the key counts; for example,
    // `  XDG_DOCUMENTS_DIR="$HOME/Docs"` with home "/home/u" gives "/home/u/Docs".
    while (std::getline(in, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        // Trailing CR, spaces and tabs go first, so that the closing quote is the last character
        // when the quote test runs.
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // The substr(5) drops exactly the five characters of "$HOME".
        if (value.starts_with("$HOME")) value = home + value.substr(5);
        // A relative entry is ignored, as the format asks.
        return value.starts_with('/') ? value : std::string();
    }
    // No key line, or an unreadable file, gives the empty text, and DocumentsFolder then falls
    // back to $HOME/Documents.
    return {};
}

// The lock is held only while the override is read; the documents folder is worked out outside it.
fs::path DataFolder() {
    {
        DataRoot& root = Root();
        std::lock_guard lock(root.mutex);
        if (!root.root.empty()) return root.root;
    }
    return DocumentsFolder() / "ZEZAZUZ";
}

// Makes `folder` (and its parents) when missing.
const fs::path& Ensured(const fs::path& folder) {
    // The error_code overload reports a failure instead of throwing filesystem_error, and the
    // is_directory test also rejects a path that exists but is not a folder.
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder))
        throw EDataPathError("Cannot create the folder " + folder.string() +
                             (error ? ": " + error.message() : std::string()));
    return folder;
}

}  // namespace

fs::path DocumentsFolder() {
    const std::string home = Environment("HOME");
    const std::string configHome = Environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, and $HOME/.config is used instead.
    const fs::path config = configHome.starts_with('/') ? fs::path(configHome) : fs::path(home) / ".config";
    const std::string entry = XdgDocumentsEntry(config / "user-dirs.dirs", home);
    return entry.empty() ? fs::path(home) / "Documents" : fs::path(entry);
}

void SetDataRootForTesting(const fs::path& root) {
    DataRoot& data = Root();
    std::lock_guard lock(data.mutex);
    data.root = root;
}

std::string GetIDEPath() { return DataFolder().string(); }
std::string GetCSVPath() { return (DataFolder() / "CSV").string(); }

void CheckBareName(std::string_view name) {
    if (!IsBareName(name)) {
        std::string shown;
        // A NUL is shown as "\0", so that it stays visible in the message.
        for (char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        throw EDataPathError("\"" + shown + "\" is not a plain file name");
    }
}

std::string TPhotosEncodeDecode::PhotoFileName(std::string_view uri) {
    // Both separators count: "a/b\c.jpg" gives "c.jpg", and "dir/" gives the empty text.
    const size_t separator = uri.find_last_of("/\\");
    return std::string(separator == std::string_view::npos ? uri : uri.substr(separator + 1));
}

bool TPhotosEncodeDecode::IsMobile(std::string_view uri) {
    constexpr std::string_view prefix = "mobile://";
    return uri.size() >= prefix.size() && SameAsciiText(uri.substr(0, prefix.size()), prefix);
}

namespace CaseHelpers {

std::string GetDralDataPath() { return Ensured(DataFolder()).string(); }

std::string GetProjectPath() { return Ensured(Ensured(DataFolder()) / "PROJECTS").string(); }
std::string GetCSVPath() { return Ensured(Ensured(DataFolder()) / "CSV").string(); }
std::string GetPhotoPath() { return Ensured(Ensured(DataFolder()) / "PHOTOS").string(); }
std::string GetLogoPath() { return Ensured(Ensured(DataFolder()) / "LOGOS").string(); }

std::string GetConfigurationPath() { return (Ensured(DataFolder()) / "configuration.json").string(); }
// Inside CaseHelpers the unqualified GetCSVPath resolves to CaseHelpers::GetCSVPath, so the CSV
// folder is made.
std::string GetSearchIndexFilename() { return (fs::path(GetCSVPath()) / "searchIndex.csv").string(); }

std::string GetCSVFileName(std::string_view name) {
    CheckBareName(name);
    // For example, "report" gives <data folder>/CSV/report.csv.
    return (fs::path(GetCSVPath()) / (std::string(name) + ".csv")).string();
}

void AddFileToFileStateList(const TIBF_File&) {}
void ClearFileStateList() {}
void RemoveFileStateObjectForFile(const TIBF_File&) {}
void ChangeAllItemStatesFromNewlyCreatedToActive(const TIBF_File&) {}
bool IsFileMarkedAsDone(const TIBF_File&) { return markedAsDone.load(); }
bool IsFileMarkedAsChanged(const TIBF_File&) { return markedAsChanged.load(); }

}  // namespace CaseHelpers

// The two marks are stored one after the other, so a reader between the stores may see one new and
// one old mark.
void SetFileMarksForTesting(TFileMarks marks) {
    markedAsDone.store(marks.markedAsDone);
    markedAsChanged.store(marks.markedAsChanged);
}

}  // namespace dral
