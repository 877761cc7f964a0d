// The debug-property panel's rows, options and write-back, without a window.
#include "ui/debug_properties.h"

#include <algorithm>
#include <utility>

#include "model/json_document.h"
#include "platform/ascii_case.h"
#include "platform/case_mapping.h"
#include "platform/exception.h"
#include "platform/number_text.h"
#include "platform/ustring.h"
#include "project/result_text.h"
#include "project/script_literal.h"

namespace dral {

namespace {

// The two prefixes differ only in the case of one "e". The grid test is case-sensitive, while
// IsExpressionsKey ignores ASCII case, so "Internal.SExpressions1" is an expressions key but not a
// grid key.
constexpr std::string_view kGridExpressionsPrefix = "Internal.Sexpressions";
constexpr std::string_view kExpressionsPrefix = "Internal.SExpressions";

// Sorts `rows` by key as the workbench's string lists sort (locale order, case ignored). The
// keys are converted once, not in every comparison: a file's data has thousands of keys.
void SortByKey(std::vector<DebugPropertyRow>& rows) {
    // Each pair holds a UTF-16 key and the row's first index. The stable sort keeps equal keys in
    // their original order, and rows are then moved out by index.
    std::vector<std::pair<std::u16string, size_t>> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) keys.emplace_back(UString::FromUtf8(rows[i].key).ToU16String(), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
    std::vector<DebugPropertyRow> sorted;
    sorted.reserve(rows.size());
    for (const auto& [key, index] : keys) sorted.push_back(std::move(rows[index]));
    rows = std::move(sorted);
}

// Each dictionary becomes a block of its own, sorted by itself and appended after the rows so far,
// so blocks are never merged. A null value shows as empty text.
void AppendSortedBlock(const PropertyDictionary& dictionary, std::vector<DebugPropertyRow>& rows) {
    std::vector<DebugPropertyRow> block;
    block.reserve(dictionary.Count());
    for (const auto& [key, value] : dictionary) block.push_back({key, value ? ResultText(*value) : std::string()});
    SortByKey(block);
    rows.insert(rows.end(), std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
}

}  // namespace

bool IsExpressionsGridKey(std::string_view key) { return key.starts_with(kGridExpressionsPrefix); }

bool IsExpressionsKey(std::string_view key) {
    return key.size() >= kExpressionsPrefix.size() && SameAsciiText(key.substr(0, kExpressionsPrefix.size()), kExpressionsPrefix);
}

std::vector<DebugPropertyRow> GlobalPropertyRows(const TProject& project) {
    std::vector<DebugPropertyRow> rows;
    const GlobalProperties& globals = project.GlobalScriptProperties();
    rows.reserve(globals.items.size());
    for (const GlobalProperty& property : globals.items) rows.push_back({property.name, property.value});
    return rows;
}

DebugPropertyRows BuildDebugPropertyRows(const TProject& project) {
    DebugPropertyRows rows;
    // Area-item keys that start with the grid prefix go to expressions, and all others go to
    // properties.
    for (const auto& [key, value] : project.areaItemData) {
        DebugPropertyRow row{key, value ? ResultText(*value) : std::string()};
        (IsExpressionsGridKey(key) ? rows.expressions : rows.properties).push_back(std::move(row));
    }
    SortByKey(rows.properties);
    SortByKey(rows.expressions);
    // Block order is existing-item data when shown, then default file data, then basic data for
    // either import, then complete data only for a complete import. A key held by several
    // dictionaries appears once per block.
    if (project.showExistingItem) AppendSortedBlock(project.existingAreaItemData, rows.properties);
    AppendSortedBlock(project.defaultFileData, rows.properties);
    if (project.importBasicFileData || project.importCompleteFileData)
        AppendSortedBlock(project.basicFileData, rows.properties);
    if (project.importCompleteFileData) AppendSortedBlock(project.completeFileData, rows.properties);
    rows.globals = GlobalPropertyRows(project);
    return rows;
}

// Slots past the length of the option table stay false.
std::array<bool, 20> DebugOptionChecks(const TProject& project) {
    std::array<bool, 20> checks{};
    for (size_t i = 0; i < kProjectDebugOptions.size(); ++i) checks[i] = project.*kProjectDebugOptions[i].field;
    return checks;
}

void SetDebugOptions(TProject& project, const std::array<bool, 20>& checks) {
    for (size_t i = 0; i < kProjectDebugOptions.size(); ++i) project.*kProjectDebugOptions[i].field = checks[i];
}

// Dictionaries are searched in this order, and only the first non-null match is written. The basic
// and complete data take part only when imported, while the existing-item data is always searched.
bool WriteBackProperty(TProject& project, std::string_view key, std::u16string_view text) {
    const bool basic = project.importBasicFileData || project.importCompleteFileData;
    PropertyDictionary* const order[] = {
        &project.areaItemData,
        &project.existingAreaItemData,
        &project.defaultFileData,
        basic ? &project.basicFileData : nullptr,
        project.importCompleteFileData ? &project.completeFileData : nullptr,
    };
    TResult* value = nullptr;
    for (PropertyDictionary* dictionary : order) {
        if (!dictionary) continue;
        // A key that is present with a null value is skipped, and the search goes on.
        if (TResultPtr* found = dictionary->Find(key); found && *found) {
            value = found->get();
            break;
        }
    }
    // No dictionary holds a value for the key, so nothing changes.
    if (!value) return false;
    switch (value->dataType) {
        case TResultDatatype::rdtDouble:
            value->valueDouble = StrToFloat(text);
            break;
        case TResultDatatype::rdtBoolean: {
            bool converted = false;
            // Text that is not a boolean throws with the text quoted, and the stored value stays
            // as it was.
            if (!TryStrToBool(text, converted))
                throw EConvertError("'" + UString(text).ToUtf8() + "' is not a valid boolean value");
            value->valueBoolean = converted;
            break;
        }
        case TResultDatatype::rdtString:
            value->valueString = UString(text).ToUtf8();
            break;
        case TResultDatatype::rdtError:
            value->valueError = UString(text).ToUtf8();
            break;
    }
    return true;
}

std::string GetPropertyCallText(std::string_view key) {
    return "DRAL.GetProperty(" + ScriptStringLiteral(key) + ")";
}

std::string SetPropertyCallText(std::string_view key) {
    // The call's second argument is the bare word newValue.
    return "DRAL.SetProperty(" + ScriptStringLiteral(key) + ", newValue)";
}

std::unique_ptr<Expressions> ReadExpressionsText(std::string_view text) { return ReadJsonDocument<Expressions>(text); }

}  // namespace dral
