// The catalogue files of the CSV folder: the comma-separated lines they are written in, the
// search index the item picker lists, and the lookup that makes one area item from its line in
// the file of its class.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/guid.h"
#include "serialization/catalog_item.h"

namespace dral {

// One catalogue line split into fields. Only commas separate (blanks belong to their field). A
// field that starts with a double quote is quoted: it loses its quotes, a doubled quote inside
// stands for one, text between the closing quote and the next comma joins the field as it is,
// and without a closing quote the field takes the rest of the line. A quote inside an unquoted
// field is an ordinary character. An empty line gives no field; "a,,b," gives a, "", b, "".
// (The string list's comma text follows other rules: there blanks separate too.)
struct TCsvFields {
    std::vector<std::string> fields;
    // The offset just after the last field read: the comma that follows it, or the line's end.
    std::size_t end = 0;
};
// Reads at most `maxFields` fields, so the rest of a line can be taken as it stands.
TCsvFields SplitCsvLine(std::string_view line, std::size_t maxFields = std::numeric_limits<std::size_t>::max());

// The lines of a catalogue file's bytes: a UTF-8 byte-order mark at the start is skipped, a line
// ends at LF and a CR before the LF (or at the very end) is not part of it; a last line without
// LF counts, nothing after the last LF does.
class TCsvLineReader {
public:
    explicit TCsvLineReader(std::string_view bytes);
    // The next line; false after the last one.
    [[nodiscard]] bool Next(std::string_view& line);

private:
    std::string_view rest_;
};

// --- search index --------------------------------------------------------------------------

// One line of searchIndex.csv; in the search text and the caption ">><<" stands for a double
// quote. The item identifier is the GUID text as written (not checked here).
struct TCatalogSearchEntry {
    std::string searchText;       // field 0
    std::string classIdentifier;  // field 1
    std::string itemIdentifier;   // field 2
    std::string caption;          // field 4
};

// The entries of a search index's bytes in file order. A line with fewer than five fields is
// skipped and logged ("searchIndex.csv line %d has fewer than five fields").
std::vector<TCatalogSearchEntry> ParseCatalogSearchIndex(std::string_view bytes);
// The entries of CaseHelpers::GetSearchIndexFilename(); none when the file does not exist.
// Raises EInOutError when it exists but cannot be read.
std::vector<TCatalogSearchEntry> ReadCatalogSearchIndex();

// --- item lookup ---------------------------------------------------------------------------

// The item text on the first line of a class file whose field 0, letters upper-cased, equals
// `key`: everything after field 4, the comma and the opening quote that follow it, without the
// line's last character (the closing quote). Cutting at field 4's own end keeps the JSON's
// undoubled quotes out of the splitter. Nothing when no line matches, or when the first matching
// line has fewer than five fields or no room for an item text.
std::optional<std::string> FindCatalogItemText(std::string_view classFile, std::string_view key);

// A new area item (with every object made with it) from the line of `id` in the catalogue file
// of `classIdentifier` in the CSV folder (GetCSVPath, which makes nothing). Nothing when the
// class identifier is not a bare name, the file is missing or unreadable, the item is not in it,
// or its text does not read as an area item; nothing is raised and nothing logged.
std::unique_ptr<TAreaItemGraph> GetAreaItemObject(const TGUID& id, std::string_view classIdentifier);

}  // namespace dral
