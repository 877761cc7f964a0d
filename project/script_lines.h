// Script text the workbench writes for the author: the rows of the bulk validation and bulk
// message arrays, the two entry-point skeletons, a text's lines as a script array, and the
// expression-set and audit-script documents that carry a script through the clipboard to and from
// the mobile application's configuration. No window here; the main window's commands call these.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace dral {

class AuditScriptExpression;
class Expressions;
class TProject;

// How many compare values an opcode of the row dialogs takes.
enum class TBulkRowParameters { None, One, Two };

struct TBulkRowOperation {
    const char* name;
    TBulkRowParameters parameters;
    const char* info;  // the dialogs' description, line breaks as stored ("\r\n" and "\n\r")
};

// The opcodes of the row dialogs, in the order of their list.
extern const std::array<TBulkRowOperation, 11> kBulkRowOperations;
// The colour choices (the script's colour constants) and the visibility choices, in list order.
extern const std::array<const char*, 12> kBulkRowColors;
extern const std::array<const char*, 3> kBulkRowVisibilities;
// The note of the message dialog, one entry a line.
extern const std::array<const char*, 4> kBulkMessageNote;
// The text a compare value without a meaning takes.
inline constexpr char kBulkRowIgnore[] = "valIgnore";

// A compare value as it goes into a row: "valignore" in any case and a number in the current
// regional format (TryStrToFloat) as typed, anything else as a string literal (quotes doubled),
// so that a value with a quote in it still compiles.
std::string BulkRowValueText(std::string_view value);

// "[<property>, <opcode>, <value>, <value2>, <colorTrue>, <colorFalse>, <visibleTrue>,
// <visibleFalse>]," with the property as a literal and the compare values by BulkRowValueText.
std::string BulkValidationRow(std::string_view propertyName, std::string_view opcode, std::string_view value,
                              std::string_view value2, std::string_view colorTrue, std::string_view colorFalse,
                              std::string_view visibilityTrue, std::string_view visibilityFalse);

// "[<property>, <opcode>, <value>, <value2>, <message>, false]," with property and message as
// literals; the property is '' for "valAlways", whose row applies to no property.
std::string BulkMessageRow(std::string_view propertyName, std::string_view opcode, std::string_view value,
                           std::string_view value2, std::string_view message);

// The skeletons of an audit-step script and of an item-expression script, one entry a line.
extern const std::array<const char*, 35> kAuditScriptTemplate;
extern const std::array<const char*, 26> kExpressionScriptTemplate;

// Template lines joined with `lineBreak` (none after the last).
template <std::size_t N>
std::string JoinTemplate(const std::array<const char*, N>& lines, std::string_view lineBreak) {
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) text += lineBreak;
        text += lines[i];
    }
    return text;
}

// The lines of `text` (split at CR LF, LF or CR; a final line break adds no empty line), each with
// every ' turned into " and written as "'<line>',", between "   Arr := [" and "   ];"; the lines
// are joined with CR LF and one follows the last.
std::string StringListAsArray(std::string_view text);

// The expression set that carries `script` and the project's nineteen evaluation flags to the
// mobile application: "Evaluate" as the info button's text, and `isStoreResultInItem` following
// `importCompleteFileData`, as the application reads it.
std::string ExpressionSetClipboardText(const TProject& project, std::string_view script);

// `text` read as an expression set: nothing for a text that holds no document ("null", blanks,
// the empty text); EJsonDocumentError for anything that is not an expression set.
std::unique_ptr<Expressions> ReadExpressionSetClipboardText(std::string_view text);

// Sets the project's nineteen flags from `set`; `importCompleteFileData` is decided by
// `isStoreResultInItem`, read after it, as the copy pairs them.
void ApplyExpressionSetFlags(const Expressions& set, TProject& project);

// An audit-script document holding `script`, every other field at its default.
std::string AuditScriptClipboardText(std::string_view script);
// As ReadExpressionSetClipboardText, for an audit-script document.
std::unique_ptr<AuditScriptExpression> ReadAuditScriptClipboardText(std::string_view text);

}  // namespace dral
