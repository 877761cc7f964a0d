// The utilities' logos: the associations file in the logos folder maps each utility name to the
// file name of its logo. The helper loads it, merges the logo lists of the stored programs into
// it, saves it, and names the logo files still missing so the logo stage can download them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dral {

class TStrelbyObjectManager;

class TLogoHelper {
public:
    // Loads the associations file (made with an empty list when missing). Items whose logo file is
    // missing are left out; a utility named twice among the rest raises EListError "Duplicates
    // not allowed". A file that cannot be read as associations is renamed to
    // "associations.json.bad" with a diagnostic line, and the helper starts empty.
    void Initialize();
    // Every program `manager` has stored, its logos in the manager's order, the later program
    // winning for a utility; then Save; then the logo file names without a file in the logos
    // folder, one entry per utility. A program whose logos text cannot be read is skipped with a
    // diagnostic line.
    std::vector<std::string> IntegrateProgramAndFileLogos(TStrelbyObjectManager& manager);
    // The same on the program's local database.
    std::vector<std::string> IntegrateProgramAndFileLogos();
    // Writes the associations, in the order their utilities were first added, as one line.
    void Save();
    // The bytes of the utility's logo file; nothing when the utility has no association or its
    // file does not exist.
    std::optional<std::string> GetLogoData(std::string_view utilityName) const;

    // The associations in enumeration order.
    const std::vector<std::pair<std::string, std::string>>& Associations() const { return associations; }

    static constexpr char kAssociationsFileName[] = "associations.json";

private:
    // Adds or replaces; `mustBeNew` raises on a key already present.
    void Put(const std::string& utilityName, const std::string& logoFilename, bool mustBeNew);

    std::vector<std::pair<std::string, std::string>> associations;
    std::unordered_map<std::string, size_t> index_;
};

// Whether `name` names an existing regular file in the logos folder; false for a name that is
// not a bare file name.
bool LogoFileExists(std::string_view name);

}  // namespace dral
