// The item-selection dialog without its window: the entries of the catalogue's search index, the
// entries of one class, and the dictionaries a choice names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "project/property_dictionary.h"

namespace dral {

class TProject;

// One entry of the catalogue's search index.
struct TBOSearchItem {
    TBOSearchItem(std::string searchstring, std::string objectCaption, std::string classIdentifier, std::string itemId)
        : searchstring(std::move(searchstring)),
          objectCaption(std::move(objectCaption)),
          classIdentifier(std::move(classIdentifier)),
          itemId(std::move(itemId)) {}

    std::string searchstring;
    std::string objectCaption;
    std::string classIdentifier;
    std::string itemId;  // a GUID text, as the index writes it (not checked)
};

// The entries of CaseHelpers::GetSearchIndexFilename() in file order; none when the file does not
// exist. Lines with fewer than five fields are skipped and logged by the index reader.
std::vector<TBOSearchItem> ReadSearchItems();

// The positions of the entries of `classIdentifier` (both sides lower-cased in the user's
// locale); every position for an empty class identifier.
std::vector<std::size_t> SearchItemsOfClass(const std::vector<TBOSearchItem>& items, std::string_view classIdentifier);

// A dictionary the dialog chose: an item record of the project, held by its share, or one of
// the project's two scratch dictionaries, named by member so that it is always the dictionary of
// the project it is read against and never one a load freed.
class TChosenDictionary {
public:
    TChosenDictionary() = default;
    static TChosenDictionary Record(PropertyDictionaryPtr record);
    static TChosenDictionary Scratch(PropertyDictionary TProject::*member);

    // The dictionary; nullptr for no choice.
    const PropertyDictionary* In(const TProject& project) const;
    // A record of the project's items (not a scratch dictionary).
    bool IsRecord() const { return record_ != nullptr; }
    explicit operator bool() const { return record_ != nullptr || scratch_ != nullptr; }

private:
    PropertyDictionaryPtr record_;
    PropertyDictionary TProject::*scratch_ = nullptr;
};

// The GUID an item record is stored under in the project's areaItemsData; nothing when it is not
// there.
const TGUID* RecordKey(const RecordDictionaries& records, const PropertyDictionary* record);

}  // namespace dral
