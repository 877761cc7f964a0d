// The debug-property panel without its window: the rows of its three grids built from the
// project, the twenty debug options, writing an edited value back into the project, and the
// texts its commands put into the editor. The widgets (ui/form_main_debug_properties.cpp) fill
// themselves from these functions.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/expression_documents.h"
#include "project/project.h"

namespace dral {

// One grid row: a key and the text of its value.
struct DebugPropertyRow {
    std::string key;
    std::string value;

    bool operator==(const DebugPropertyRow&) const = default;
};

// What the panel's three grids show.
struct DebugPropertyRows {
    // Blocks in order, each sorted by key: the current item (without its stored expressions),
    // the existing item (showExistingItem), the default file data, the basic file data
    // (importBasicFileData or importCompleteFileData), the complete file data
    // (importCompleteFileData). A key in two blocks is listed twice.
    std::vector<DebugPropertyRow> properties;
    // The current item's stored expression sets, sorted by key.
    std::vector<DebugPropertyRow> expressions;
    // The global script properties in stored order.
    std::vector<DebugPropertyRow> globals;
};

DebugPropertyRows BuildDebugPropertyRows(const TProject& project);
std::vector<DebugPropertyRow> GlobalPropertyRows(const TProject& project);

// Whether a current-item key goes to the expressions grid: it starts with "Internal.Sexpressions",
// compared with regard to case.
bool IsExpressionsGridKey(std::string_view key);
// Whether "Use as Get" and "Use as Set" treat the key as an expression set: it starts with
// "Internal.SExpressions", compared without regard to case.
bool IsExpressionsKey(std::string_view key);

// The twenty debug options in the order of the option list.
std::array<bool, 20> DebugOptionChecks(const TProject& project);
void SetDebugOptions(TProject& project, const std::array<bool, 20>& checks);

// Writes `text` into the value of `key`, found in this order: the current item, the existing
// item (whether shown or not), the default file data, the basic file data (importBasicFileData
// or importCompleteFileData) and the complete file data (importCompleteFileData). The text is
// converted by the value's type under the current format settings: a number by StrToFloat, a
// Boolean as TryStrToBool reads it. Answers false when no dictionary holds the key; raises
// EConvertError ("'1.5' is not a valid floating point value", "'x' is not a valid boolean value")
// when the text does not convert, and the value is then unchanged. The value is shared by the
// project's dictionaries, so the next script run sees it.
[[nodiscard]] bool WriteBackProperty(TProject& project, std::string_view key, std::u16string_view text);

// "DRAL.GetProperty('<key>')" and "DRAL.SetProperty('<key>', newValue)", the key written as a
// string literal that compiles whatever it holds.
std::string GetPropertyCallText(std::string_view key);
std::string SetPropertyCallText(std::string_view key);

// An expression set's stored text: nothing for an empty text, blanks or "null"; raises
// EJsonDocumentError for a text that is not a JSON object.
std::unique_ptr<Expressions> ReadExpressionsText(std::string_view text);

}  // namespace dral
