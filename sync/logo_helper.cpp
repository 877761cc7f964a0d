// The associations file and the merge of the programs' logos.
#include "sync/logo_helper.h"

#include <filesystem>
#include <system_error>

#include "localdb/local_database.h"
#include "localdb/object_manager.h"
#include "model/json_document.h"
#include "model/program.h"
#include "model/program_logos.h"
#include "platform/exception.h"
#include "platform/file_contents.h"
#include "platform/log.h"
#include "serialization/class_mappings.h"
#include "serialization/data_paths.h"

namespace dral {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string AssociationsPath() {
    return (fs::path(CaseHelpers::GetLogoPath()) / TLogoHelper::kAssociationsFileName).string();
}

// The file is written as UTF-8 without a mark; a mark another writer put there is dropped.
std::string_view WithoutMark(std::string_view text) {
    if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) text.remove_prefix(kUtf8Mark.size());
    return text;
}

// A name that CheckBareName rejects yields no path rather than an exception, so callers treat it
// as a logo that does not exist.
std::optional<fs::path> LogoFile(std::string_view name) {
    try {
        CheckBareName(name);
    } catch (const EDataPathError&) {
        return std::nullopt;
    }
    return fs::path(CaseHelpers::GetLogoPath()) / std::string(name);
}

}  // namespace

bool LogoFileExists(std::string_view name) {
    const std::optional<fs::path> path = LogoFile(name);
    // The error_code overload makes a failing check answer false instead of throwing.
    std::error_code error;
    return path && fs::is_regular_file(*path, error);
}

// The new key's index is the slot it is about to take: from empty, Put("a","x") maps a to 0, and
// Put("a","y",false) then rewrites associations[0] in place.
void TLogoHelper::Put(const std::string& utilityName, const std::string& logoFilename, bool mustBeNew) {
    auto [at, added] = index_.try_emplace(utilityName, associations.size());
    if (added) {
        associations.emplace_back(utilityName, logoFilename);
        return;
    }
    if (mustBeNew) throw EListError(kDuplicatesNotAllowed);
    associations[at->second].second = logoFilename;
}

void TLogoHelper::Initialize() {
    // The vector and its index are cleared together, since each index value is a position in the
    // vector.
    associations.clear();
    index_.clear();
    const std::string path = AssociationsPath();
    std::unique_ptr<JSONProgramLogos> logos;
    // When no text could be read, the else branch writes an empty list so that the next run finds
    // a file.
    if (std::optional<std::string> text = ReadWholeFile(path)) {
        try {
            logos = ReadJsonDocument<JSONProgramLogos>(WithoutMark(*text));
        } catch (const EJsonDocumentError& error) {
            // A damaged file would end every later logo stage: put it aside and start again.
            Log("Associations file cannot be read (" + std::string(error.what()) + "); moved to " +
                kAssociationsFileName + ".bad");
            std::error_code ignored;
            fs::rename(path, path + ".bad", ignored);
            logos.reset();
        }
        if (!logos) {
            logos = std::make_unique<JSONProgramLogos>();
            // An empty list is written only when the rename actually moved the damaged file; if
            // that file is still there, it is left as it is.
            if (!fs::exists(path)) ReplaceFileContents(path, WriteJsonDocument(*logos));
        }
    } else {
        logos = std::make_unique<JSONProgramLogos>();
        ReplaceFileContents(path, WriteJsonDocument(*logos));
    }
    // mustBeNew is true here, so a utility listed twice among items with existing logo files
    // raises EListError and ends Initialize.
    for (const JSONProgramLogo& item : logos->items)
        if (LogoFileExists(item.logoFilename)) Put(item.utilityName, item.logoFilename, true);
}

std::vector<std::string> TLogoHelper::IntegrateProgramAndFileLogos() {
    if (!objectStore) throw Exception("The local database is not open");
    return IntegrateProgramAndFileLogos(objectStore->ObjectManager());
}

std::vector<std::string> TLogoHelper::IntegrateProgramAndFileLogos(TStrelbyObjectManager& manager) {
    std::vector<std::string> missing;
    for (TIBF_Program* program : manager.FindAll<TIBF_Program>()) {
        // A program with no logos text, or an empty one, adds nothing.
        const std::string text = program->GetLogos().valueOr("");
        if (text.empty()) continue;
        std::unique_ptr<JSONProgramLogos> logos;
        try {
            logos = ReadJsonDocument<JSONProgramLogos>(text);
        } catch (const EJsonDocumentError& error) {
            Log("Logos of program " + program->GetTitle() + " skipped: " + error.what());
            continue;
        }
        if (!logos || logos->items.empty()) continue;
        // mustBeNew is false, so a later program overwrites an earlier one's file for the same
        // utility without moving that utility in the order.
        for (const JSONProgramLogo& item : logos->items) Put(item.utilityName, item.logoFilename, false);
    }
    // Saved before the missing names are listed, so the merge is kept even when some logos are
    // still absent.
    Save();
    for (const auto& [utility, logo] : associations)
        if (!LogoFileExists(logo)) missing.push_back(logo);
    return missing;
}

void TLogoHelper::Save() {
    JSONProgramLogos logos;
    logos.items.reserve(associations.size());
    for (const auto& [utility, logo] : associations) logos.items.push_back({utility, logo});
    ReplaceFileContents(AssociationsPath(), WriteJsonDocument(logos));
}

std::optional<std::string> TLogoHelper::GetLogoData(std::string_view utilityName) const {
    const auto found = index_.find(std::string(utilityName));
    if (found == index_.end()) return std::nullopt;
    const std::optional<fs::path> path = LogoFile(associations[found->second].second);
    if (!path) return std::nullopt;
    std::error_code error;
    // The file is checked again at read time; an association whose file has gone answers nothing.
    if (!fs::is_regular_file(*path, error)) return std::nullopt;
    return ReadWholeFile(path->string());
}

}  // namespace dral
