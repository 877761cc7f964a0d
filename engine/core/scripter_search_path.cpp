// Files along the library search path: the translation of its "$(CURDIR)" and "$(APPDIR)"
// lines, the directory walk, and the search for script and form files. On a case-sensitive file
// system a name is also found when its letter case differs from the file's.
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/scripter.h"
#include "platform/ascii_case.h"
#include "platform/case_mapping.h"

namespace dral {

namespace fs = std::filesystem;

namespace {

constexpr std::u16string_view kCurDir = u"$(CURDIR)";
constexpr std::u16string_view kAppDir = u"$(APPDIR)";

bool IsBlank(std::u16string_view text) {
    for (char16_t c : text)
        if (c > u' ') return false;
    return true;
}

// The folder of the running program, without a trailing delimiter.
std::u16string ProgramFolder() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return UString::FromUtf8(exe.parent_path().string()).ToU16String();
}

std::u16string TranslateLine(std::u16string_view line) {
    if (StartsWithAsciiText(line, kCurDir)) return u"." + std::u16string(line.substr(kCurDir.size()));
    if (StartsWithAsciiText(line, kAppDir)) return ProgramFolder() + std::u16string(line.substr(kAppDir.size()));
    return std::u16string(line);
}

bool IsFile(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);  // follows links
    return !error && fs::exists(status) && !fs::is_directory(status);
}

UString FullPath(const fs::path& path) {
    std::error_code error;
    fs::path full = fs::absolute(path, error);
    if (error) full = path;
    return UString::FromUtf8(full.lexically_normal().string());
}

// dir/name when it exists, else the one entry of dir whose name differs from `name` only in
// letter case (the first in directory order when several do). Names with a folder part are
// only taken as they are.
bool FindInFolder(const fs::path& dir, const std::string& name, fs::path& found) {
    if (name.empty()) return false;
    const fs::path exact = dir / name;
    if (IsFile(exact)) {
        found = exact;
        return true;
    }
    if (name.find('/') != std::string::npos) return false;
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (AnsiSameText(entry, name) && IsFile(it->path())) {
            found = it->path();
            return true;
        }
    }
    return false;
}

// ChangeFileExt: the extension of the last path component (from its last ".") replaced by
// `ext`, or `ext` appended when it has none.
UString ChangeFileExt(const UString& fileName, const UString& ext) {
    const std::u16string_view name = fileName.View();
    const std::size_t slash = name.find_last_of(u"/\\");
    const std::size_t dot = name.rfind(u'.');
    const bool hasExt = dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash);
    return UString(hasExt ? name.substr(0, dot) : name) + ext;
}

}  // namespace

UString TdiCustomScripter::FindFileInSearchPath(const UString& fileName, const UString& alternativeFileName) const {
    std::u16string list;
    const TStringList& lines = FLibOptions.SearchPath;
    for (int i = 0; i < lines.Count(); ++i) {
        if (IsBlank(lines[i])) continue;
        if (!list.empty()) list += u';';
        list += TranslateLine(lines[i]);
    }
    const std::string first = fileName.ToUtf8();
    const std::string second = alternativeFileName.ToUtf8();
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(u';', start);
        if (end == std::u16string::npos) end = list.size();
        const std::u16string piece = list.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        // "." is the current directory at the time of this search.
        const fs::path dir(UString(piece).ToUtf8());
        fs::path found;
        if (FindInFolder(dir, first, found) || FindInFolder(dir, second, found)) return FullPath(found);
    }
    return {};
}

UString TdiCustomScripter::FindScriptFile(const UString& fileName) const {
    return FindFileInSearchPath(ChangeFileExt(fileName, FLibOptions.CompiledFileExt),
                                ChangeFileExt(fileName, FLibOptions.SourceFileExt));
}

UString TdiCustomScripter::FindFormFile(const UString& fileName) const {
    return FindFileInSearchPath(fileName, ChangeFileExt(fileName, FLibOptions.FormFileExt));
}

}  // namespace dral
