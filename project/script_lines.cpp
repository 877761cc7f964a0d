/*
 * Builds the script text the workbench inserts for the author and the JSON documents that carry a
 * script over the clipboard. Bulk rows quote property names and messages through
 * ScriptStringLiteral, pass compare values through BulkRowValueText, and append opcodes, colours
 * and visibilities bare as script identifiers. The expression-set copy and ApplyExpressionSetFlags
 * both walk the one list of paired members in VisitSharedFlags, so a pair added there travels in
 * both directions. Each side then overrides the importCompleteFileData pairing through
 * isStoreResultInItem.
 */
#include "project/script_lines.h"

#include "model/expression_documents.h"
#include "model/json_document.h"
#include "platform/ascii_case.h"
#include "platform/number_text.h"
#include "platform/utf.h"
#include "project/project.h"
#include "project/script_literal.h"

namespace dral {

// Entry order is the order of the dialog's list, so inserting an entry shifts every index after
// it. The parameters field tells how many of value and value2 mean anything for that opcode.
const std::array<TBulkRowOperation, 11> kBulkRowOperations = {{
    {"valEquals", TBulkRowParameters::One, "Operation:\r\npropertyValue == value"},
    {"valLess", TBulkRowParameters::One, "Operation:\r\npropertyValue < value"},
    {"valGreater", TBulkRowParameters::One, "Operation:\r\npropertyValue > value"},
    {"valNotEqual", TBulkRowParameters::One, "Operation:\r\npropertyValue != value"},
    {"valLessOrEqual", TBulkRowParameters::One, "Operation:\r\npropertyValue <= value"},
    {"valGreaterOrEqual", TBulkRowParameters::One, "Operation:\r\npropertyValue >= value"},
    {"valInRange", TBulkRowParameters::Two, "Operation:\r\npropertyValue in [value, value2]"},
    {"valNotInRange", TBulkRowParameters::Two, "Operation:\r\npropertyValue not in [value, value2]"},
    {"valIsNullOrEmpty", TBulkRowParameters::None,
     "Operation:\r\npropertyValue == Null or propertyValue == '\n\rTrue if the value is null or an empty string"},
    {"valIsNotNullOrEmpty", TBulkRowParameters::None,
     "Operation:\r\npropertyValue != Null or propertyValue != '\n\rTrue if the value is NOT null or NOT an empty "
     "string"},
    {"valAlways", TBulkRowParameters::None, "Operation:\r\nTrue\n\rAlways true, the true case will always be used."},
}};

// BulkValidationRow writes a colour into its row unquoted, so each entry must be an identifier the
// script knows rather than free text.
const std::array<const char*, 12> kBulkRowColors = {
    "valDefault",         "valDontChange",     "StrelbyBrandGreen", "StrelbyLightGreen",
    "StrelbyPrimaryBlue", "StrelbyLightBlue",  "StrelbyDarkGray",   "StrelbyMediumGray",
    "StrelbyLightGray",   "StrelbyVeryLightGray", "StrelbyDangerRed", "StrelbyActiveYellow",
};

// Like the colours, a visibility goes into a validation row bare, as an identifier.
const std::array<const char*, 3> kBulkRowVisibilities = {"valTrue", "valFalse", "valDontChange"};

const std::array<const char*, 4> kBulkMessageNote = {
    "Note that the logic is usually inverted validation.",
    "BulkDralMessage goes through the array until an ",
    "expression evaluates to true.",
    "In that case, the text is output and evaluation stops.",
};

// The declared size 35 must equal the number of entries. With fewer, the remaining pointers are
// null, and JoinTemplate appends each entry as a C string.
const std::array<const char*, 35> kAuditScriptTemplate = {
    "// dral interface for audit step scripts",
    "// handle audit script all state evaluations",
    "function HandleState;",
    "begin",
    "    State.isEnabled := true;",
    "    State.isCompleted := true;",
    "    State.isVisible := true;",
    "    State.isLeftButtonVisible := true;",
    "    State.isRightButtonVisible := true;",
    "    State.isinfoButtonVisible := true;",
    "    State.leftButtonText := 'left button';",
    "    State.rightButtonText := 'right button';",
    "    State.infoButtonText := 'info...';",
    "    State.leftButtonGlyph := 'C';",
    "    State.rightButtonGlyph := 'X';",
    "    State.infoButtonGlyph := 'q';",
    "end;",
    "",
    "// handle the audit step onclicked event (right button)",
    "procedure HandleClicked;",
    "begin",
    "    //DynamicUIConfiguration.isEnabledPhotoButton := true;",
    "end;",
    "",
    "// handle the audit step onclicked event (left button)",
    "procedure HandleClickedLeft;",
    "begin",
    "",
    "end;",
    "",
    "// handle the audit step onclicked event (info button)",
    "procedure HandleClickedInfo;",
    "begin",
    "    dral.OpenInfo;",
    "end;",
};

// As for the audit template, the declared size 26 must match the entry count exactly.
const std::array<const char*, 26> kExpressionScriptTemplate = {
    "// dral interface for item expression scripts",
    "// handle the main calculation function",
    "procedure Calculate(changedProperty);",
    "var",
    "    validationArray",
    "    dralMessageArray",
    "begin",
    "    // Use the context menu of the properties to create validation lines",
    "    validationArray := ",
    "    [",
    "    ];",
    "    dral.BulkValidation(validationArray);",
    "    ",
    "    ",
    "    // Use the context menu of the properties to create dral message lines",
    "    dralMessageArray := ",
    "    [",
    "    ];",
    "    dral.BulkDralMessage(dralMessageArray, 'DRAL Message');",
    "end;",
    "",
    "// handle the IsComplete funcition (if required)",
    "function IsComplete : boolean;",
    "begin",
    "    result := true;",
    "end;",
};

// The checks run in order. The ignore marker matches in any case, then any text TryStrToFloat
// accepts after conversion to UTF-16 goes in bare: "12" stays 12, "valIGNORE" stays as typed, and
// "abc" becomes 'abc'. A number written in a regional format other than the current one is quoted
// as text.
std::string BulkRowValueText(std::string_view value) {
    if (AsciiLowerCase(value) == "valignore") return std::string(value);
    // The parsed number is discarded; only whether the text parses decides the result.
    double number = 0;
    if (TryStrToFloat(Utf8ToUtf16(value), number)) return std::string(value);
    return ScriptStringLiteral(value);
}

std::string BulkValidationRow(std::string_view propertyName, std::string_view opcode, std::string_view value,
                              std::string_view value2, std::string_view colorTrue, std::string_view colorFalse,
                              std::string_view visibilityTrue, std::string_view visibilityFalse) {
    // Example: "Width", valInRange, 1, 5, valDefault, valDontChange, valTrue, valTrue gives
    // ['Width', valInRange, 1, 5, valDefault, valDontChange, valTrue, valTrue],.
    std::string row = "[";
    row += ScriptStringLiteral(propertyName);
    // Each part gets a leading ", " and the property goes first without one, so no separator
    // dangles before the closing bracket.
    for (const std::string& part : {std::string(opcode), BulkRowValueText(value), BulkRowValueText(value2),
                                    std::string(colorTrue), std::string(colorFalse), std::string(visibilityTrue),
                                    std::string(visibilityFalse)}) {
        row += ", ";
        row += part;
    }
    // Every row ends with a comma, so consecutive rows can be written one after another as
    // elements of one array literal.
    row += "],";
    return row;
}

std::string BulkMessageRow(std::string_view propertyName, std::string_view opcode, std::string_view value,
                           std::string_view value2, std::string_view message) {
    std::string row = "[";
    // For valAlways the empty view replaces the property, and ScriptStringLiteral writes that as
    // ''. For example, ("Width", "valAlways", "valIgnore", "valIgnore", "it's set") gives ['',
    // valAlways, valIgnore, valIgnore, 'it''s set', false],.
    row += ScriptStringLiteral(opcode == "valAlways" ? std::string_view() : propertyName);
    row += ", ";
    row += opcode;
    row += ", ";
    row += BulkRowValueText(value);
    row += ", ";
    row += BulkRowValueText(value2);
    row += ", ";
    row += ScriptStringLiteral(message);
    row += ", false],";
    return row;
}

std::string StringListAsArray(std::string_view text) {
    std::string result = "   Arr := [\r\n";
    // The extra quarter plus 32 leaves room for the quotes, comma and CR LF each line adds, and
    // for the header and footer.
    result.reserve(text.size() + text.size() / 4 + 32);
    std::size_t pos = 0;
    while (pos < text.size()) {
        // find_first_of stops at either CR or LF. A CR directly followed by LF is consumed as one
        // break at the end of the loop.
        const std::size_t end = text.find_first_of("\r\n", pos);
        const std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        result += '\'';
        // A single quote would end the literal, so it becomes a double quote instead of being
        // doubled as ScriptStringLiteral does: "it's" gives 'it"s',.
        for (const char c : line) result += c == '\'' ? '"' : c;
        result += "',\r\n";
        // When the text ends in a break, pos reaches the size and the loop ends without an empty
        // line. The empty text gives just the header and the footer.
        if (end == std::string_view::npos) break;
        pos = end + 1;
        // Only CR LF pairs are merged. "a\n\rb" breaks at the LF and again at the CR, giving 'a',
        // '' and 'b'.
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    result += "   ];\r\n";
    return result;
}

namespace {

// The project flags the expression set carries, under the same names on both sides.
template <class Visit>
void VisitSharedFlags(Visit&& visit) {
    // Nineteen pairs follow, the count the header gives. importCompleteFileData is among them, and
    // both callers overwrite its effect afterwards through isStoreResultInItem.
    visit(&Expressions::importBasicFileData, &TProject::importBasicFileData);
    visit(&Expressions::importCompleteFileData, &TProject::importCompleteFileData);
    visit(&Expressions::isJSONResult, &TProject::isJSONResult);
    visit(&Expressions::evaluateOnAddToArea, &TProject::evaluateOnAddToArea);
    visit(&Expressions::evaluateOnItemInfoButton, &TProject::evaluateOnItemInfoButton);
    visit(&Expressions::evaluateOnItemInfoClose, &TProject::evaluateOnItemInfoClose);
    visit(&Expressions::evaluateOnItemInfoOpen, &TProject::evaluateOnItemInfoOpen);
    visit(&Expressions::evaluateOnProposalCalculation, &TProject::evaluateOnProposalCalculation);
    visit(&Expressions::evaluateOnItemInfoPropertyChange, &TProject::evaluateOnItemInfoPropertyChange);
    visit(&Expressions::evaluateOnIsCompleteQuery, &TProject::evaluateOnIsCompleteQuery);
    visit(&Expressions::evaluateOnBeforeItemDeleting, &TProject::evaluateOnBeforeItemDeleting);
    visit(&Expressions::evaluateOnFTSiteAssessmentData, &TProject::evaluateOnFTSiteAssessmentData);
    visit(&Expressions::evaluateOnFTProposalData, &TProject::evaluateOnFTProposalData);
    visit(&Expressions::evaluateOnFTInstallationData, &TProject::evaluateOnFTInstallationData);
    visit(&Expressions::evaluateOnFTVerificationData, &TProject::evaluateOnFTVerificationData);
    visit(&Expressions::evaluateOnFTSiteAssessmentDataNoTransformations,
          &TProject::evaluateOnFTSiteAssessmentDataNoTransformations);
    visit(&Expressions::evaluateOnFTInstallationDataNoTransformations,
          &TProject::evaluateOnFTInstallationDataNoTransformations);
    visit(&Expressions::evaluateOnFTVerificationDataNoTransformations,
          &TProject::evaluateOnFTVerificationDataNoTransformations);
    visit(&Expressions::evaluateOnFTCallbackNoTransformations, &TProject::evaluateOnFTCallbackNoTransformations);
}

}  // namespace

std::string ExpressionSetClipboardText(const TProject& project, std::string_view script) {
    // The set holds exactly one script expression, the given script; every field not assigned
    // below keeps its default.
    Expressions set;
    ScriptExpression expression;
    expression.script = std::string(script);
    set._scriptExpressions.push_back(std::move(expression));
    set.evaluateOnItemInfoButtonText = "Evaluate";
    // The member pointers let one lambda read the named bool of project and write the same-named
    // bool of set.
    VisitSharedFlags([&](bool Expressions::*setFlag, bool TProject::*projectFlag) {
        set.*setFlag = project.*projectFlag;
    });
    // Runs after the visit, so both importCompleteFileData and isStoreResultInItem carry the
    // project's importCompleteFileData.
    set.isStoreResultInItem = project.importCompleteFileData;
    return WriteJsonDocument(set);
}

std::unique_ptr<Expressions> ReadExpressionSetClipboardText(std::string_view text) {
    return ReadJsonDocument<Expressions>(text);
}

void ApplyExpressionSetFlags(const Expressions& set, TProject& project) {
    VisitSharedFlags([&](bool Expressions::*setFlag, bool TProject::*projectFlag) {
        project.*projectFlag = set.*setFlag;
    });
    // Order matters: the visit has just set importCompleteFileData from the set's own flag, and
    // this line replaces it. A set with importCompleteFileData true but isStoreResultInItem false
    // therefore leaves the project's flag false.
    project.importCompleteFileData = set.isStoreResultInItem;
}

std::string AuditScriptClipboardText(std::string_view script) {
    AuditScriptExpression expression;
    expression.script = std::string(script);
    return WriteJsonDocument(expression);
}

std::unique_ptr<AuditScriptExpression> ReadAuditScriptClipboardText(std::string_view text) {
    return ReadJsonDocument<AuditScriptExpression>(text);
}

}  // namespace dral
