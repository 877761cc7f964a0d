// The search index's entries, a class's entries and the chosen dictionaries.
#include "ui/select_item_model.h"

#include <unordered_map>

#include "localdb/catalog_files.h"
#include "platform/case_mapping.h"
#include "project/project.h"

namespace dral {

// Moves each index entry's fields into an item in the constructor's order: search text, caption,
// class identifier, then item identifier, so the entries can be discarded afterwards.
std::vector<TBOSearchItem> ReadSearchItems() {
    std::vector<TCatalogSearchEntry> entries = ReadCatalogSearchIndex();
    std::vector<TBOSearchItem> items;
    items.reserve(entries.size());
    for (TCatalogSearchEntry& entry : entries)
        items.emplace_back(std::move(entry.searchText), std::move(entry.caption), std::move(entry.classIdentifier),
                           std::move(entry.itemIdentifier));
    return items;
}

std::vector<std::size_t> SearchItemsOfClass(const std::vector<TBOSearchItem>& items, std::string_view classIdentifier) {
    std::vector<std::size_t> positions;
    // No class means every entry: three items give the positions {0, 1, 2}.
    if (classIdentifier.empty()) {
        positions.resize(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) positions[i] = i;
        return positions;
    }
    const std::string wanted = AnsiLowerCase(classIdentifier);
    // An index holds many entries of few classes: each class text is lower-cased once.
    std::unordered_map<std::string_view, bool> matches;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string_view itemClass = items[i].classIdentifier;
        auto found = matches.find(itemClass);
        if (found == matches.end()) found = matches.emplace(itemClass, AnsiLowerCase(itemClass) == wanted).first;
        // Positions come out ascending, in the items' order; with classes "Tax", "TAX" and "Fee"
        // and "tax" wanted, positions 0 and 1 are kept.
        if (found->second) positions.push_back(i);
    }
    return positions;
}

TChosenDictionary TChosenDictionary::Record(PropertyDictionaryPtr record) {
    TChosenDictionary chosen;
    chosen.record_ = std::move(record);
    return chosen;
}

TChosenDictionary TChosenDictionary::Scratch(PropertyDictionary TProject::*member) {
    TChosenDictionary chosen;
    chosen.scratch_ = member;
    return chosen;
}

const PropertyDictionary* TChosenDictionary::In(const TProject& project) const {
    // A record wins; each factory sets only one of the two fields, and a default-made choice has
    // neither, so it answers nullptr.
    if (record_) return record_.get();
    // The member pointer is applied to whichever project is passed in, so the answer follows that
    // project rather than any earlier one.
    if (scratch_) return &(project.*scratch_);
    return nullptr;
}

// Compares pointers, not contents, in the map's iteration order, and answers the first key whose
// dictionary is this exact object.
const TGUID* RecordKey(const RecordDictionaries& records, const PropertyDictionary* record) {
    for (const auto& [key, dictionary] : records)
        if (dictionary.get() == record) return &key;
    return nullptr;
}

}  // namespace dral
