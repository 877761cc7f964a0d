// Splitting catalogue lines, reading the search index and looking items up in class files.
#include "localdb/catalog_files.h"

#include <cstring>
#include <filesystem>

#include "platform/ascii_case.h"
#include "platform/bare_name.h"
#include "platform/base64.h"
#include "platform/file_contents.h"
#include "platform/log.h"
#include "serialization/data_paths.h"

namespace dral {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kSearchIndexFields = 5;

// Every ">><<" replaced by one double quote.
std::string WithQuotes(std::string text) {
    for (std::size_t at = text.find(">><<"); at != std::string::npos; at = text.find(">><<", at + 1))
        text.replace(at, 4, 1, '"');
    return text;
}

// Field 0 of a line, letters upper-cased, equals `key` (which holds no lower-case letter). Only
// ASCII letters need folding: no other character upper-cases to a hexadecimal digit, a brace or a
// dash.
bool FirstFieldMatches(std::string_view line, std::string_view key) {
    const TCsvFields first = SplitCsvLine(line, 1);
    if (first.fields.empty()) return false;
    const std::string& field = first.fields.front();
    if (field.size() != key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (AsciiUpper(field[i]) != key[i]) return false;
    return true;
}

}  // namespace

TCsvFields SplitCsvLine(std::string_view line, std::size_t maxFields) {
    TCsvFields result;
    if (line.empty() || maxFields == 0) return result;
    std::size_t at = 0;
    for (;;) {
        std::string field;
        if (at < line.size() && line[at] == '"') {
            ++at;
            for (;;) {
                const std::size_t quote = line.find('"', at);
                if (quote == std::string_view::npos) {
                    field.append(line.substr(at));
                    at = line.size();
                    break;
                }
                field.append(line.substr(at, quote - at));
                if (quote + 1 < line.size() && line[quote + 1] == '"') {
                    field += '"';
                    at = quote + 2;
                    continue;
                }
                at = quote + 1;
                break;
            }
        }
        std::size_t comma = line.find(',', at);
        if (comma == std::string_view::npos) comma = line.size();
        field.append(line.substr(at, comma - at));
        result.fields.push_back(std::move(field));
        result.end = comma;
        if (comma == line.size() || result.fields.size() == maxFields) break;
        // A comma at the very end still opens one more (empty) field.
        at = comma + 1;
    }
    return result;
}

TCsvLineReader::TCsvLineReader(std::string_view bytes) : rest_(bytes) {
    if (rest_.starts_with(kByteOrderMark)) rest_.remove_prefix(kByteOrderMark.size());
}

bool TCsvLineReader::Next(std::string_view& line) {
    if (rest_.empty()) return false;
    const void* found = std::memchr(rest_.data(), '\n', rest_.size());
    std::size_t length = rest_.size(), skip = rest_.size();
    if (found) {
        length = static_cast<std::size_t>(static_cast<const char*>(found) - rest_.data());
        skip = length + 1;
    }
    line = rest_.substr(0, length);
    // A CR LF cut short at the end of the file still ends its line.
    if (line.ends_with('\r')) line.remove_suffix(1);
    rest_.remove_prefix(skip);
    return true;
}

std::vector<TCatalogSearchEntry> ParseCatalogSearchIndex(std::string_view bytes) {
    std::vector<TCatalogSearchEntry> entries;
    TCsvLineReader lines(bytes);
    std::string_view line;
    int number = 0;
    while (lines.Next(line)) {
        ++number;
        TCsvFields split = SplitCsvLine(line, kSearchIndexFields);
        if (split.fields.size() < kSearchIndexFields) {
            Log("searchIndex.csv line %d has fewer than five fields", {FormatArg::Integer(number)});
            continue;
        }
        std::vector<std::string>& fields = split.fields;
        entries.push_back({WithQuotes(std::move(fields[0])), std::move(fields[1]), std::move(fields[2]),
                           WithQuotes(std::move(fields[4]))});
    }
    return entries;
}

std::vector<TCatalogSearchEntry> ReadCatalogSearchIndex() {
    const std::optional<std::string> bytes = ReadWholeFile(CaseHelpers::GetSearchIndexFilename());
    return bytes ? ParseCatalogSearchIndex(*bytes) : std::vector<TCatalogSearchEntry>{};
}

std::optional<std::string> FindCatalogItemText(std::string_view classFile, std::string_view key) {
    TCsvLineReader lines(classFile);
    std::string_view line;
    while (lines.Next(line)) {
        if (!FirstFieldMatches(line, key)) continue;
        // The first matching line decides, whatever it holds.
        const TCsvFields split = SplitCsvLine(line, 5);
        if (split.fields.size() < 5) return std::nullopt;
        // After field 4: a comma, the opening quote, the item text, the closing quote.
        const std::size_t start = split.end + 2;
        if (line.size() < start + 1) return std::nullopt;
        return std::string(line.substr(start, line.size() - start - 1));
    }
    return std::nullopt;
}

std::unique_ptr<TAreaItemGraph> GetAreaItemObject(const TGUID& id, std::string_view classIdentifier) {
    try {
        if (!IsBareName(classIdentifier)) return nullptr;
        const std::filesystem::path file =
            std::filesystem::path(GetCSVPath()) / (std::string(classIdentifier) + ".csv");
        const std::optional<std::string> bytes = ReadWholeFile(file.string());
        if (!bytes) return nullptr;
        const std::optional<std::string> text = FindCatalogItemText(*bytes, GUIDToString(id));
        if (!text) return nullptr;
        TDeSerializeStringToAreaItem reader;
        return reader.DeSerializeStringToAreaItem(EncodeBase64(*text));
    } catch (...) {
        // Every failure on the way means the catalogue has no such item.
        return nullptr;
    }
}

}  // namespace dral
