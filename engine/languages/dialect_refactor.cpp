// The editor services both dialects share: hint texts, routine declarations, the uses clause and
// the form directive, written in the dialect's texts.
#include "engine/languages/dialect_refactor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/class_members.h"
#include "engine/core/script_info.h"
#include "engine/core/script_unit.h"
#include "engine/languages/syntax_parser.h"
#include "platform/ascii_case.h"
#include "platform/comma_text.h"

namespace dral {

namespace {

// Every line that is inserted ends with carriage return and line feed.
constexpr std::u16string_view kLineBreak = u"\r\n";
// Uses-clause names wrap when they would end past this column.
constexpr std::int32_t kUsesRightMargin = 60;

UString Utf16(const std::string& utf8) { return UString::FromUtf8(utf8); }

// True for empty text or text made only of characters up to and including the space.
bool IsBlank(std::u16string_view text) {
    for (char16_t c : text)
        if (c > u' ') return false;
    return true;
}

// One argument: optional by-reference word, the name, the type after its separator, " = " and
// the default.
std::u16string ArgumentPiece(const RefactorTexts& texts, bool byRef, std::u16string_view name,
                             std::u16string_view type, std::u16string_view defaultText) {
    // The by-reference word, the name, the type separator with the type, then " = " with the
    // default. An empty type or an empty default leaves its part out.
    std::u16string piece = byRef ? std::u16string(texts.HintByRef) : u"";
    piece += name;
    if (!type.empty()) piece.append(texts.HintType).append(type);
    if (!defaultText.empty()) piece.append(u" = ").append(defaultText);
    return piece;
}

// Names of comma text, empty ones left out.
std::vector<std::u16string> CommaTextNames(std::u16string_view text) {
    std::vector<std::u16string> names = SplitCommaText(text);
    std::erase_if(names, [](const std::u16string& name) { return name.empty(); });
    return names;
}

}  // namespace

// --- texts ---

UString TdiDialectRefactor::BuildMethodHint(const TdiMethod& meth) {
    // Parameters without a name get "Param" and their index, so the third unnamed one is "Param2".
    // A missing definition gives an empty type and no default.
    std::u16string hint;
    for (int i = 0; i < meth.ArgCount(); ++i) {
        const TdiDataDef* def = meth.ArgDefs().GetItem(i);
        UString name = def ? Utf16(def->Name()) : UString();
        const UString type = def ? Utf16(def->DataTypeName()) : UString();
        const UString defaultText = def ? Utf16(def->DefaultValueText()) : UString();
        if (name.IsEmpty()) name = UString::FromLatin1("Param" + std::to_string(i));
        if (i > 0) hint += FTexts.HintSeparator;
        hint += ArgumentPiece(FTexts, meth.IsByRefArg(i), name.View(), type.View(), defaultText.View());
    }
    return UString(std::u16string_view(hint));
}

// The routine's first ArgCount variables are taken as its parameters. Routine hints show no
// defaults.
UString TdiDialectRefactor::BuildRoutineHint(const TdiRoutineInfo& info) {
    std::u16string hint;
    for (std::int32_t i = 0; i < info.ArgCount(); ++i) {
        const TdiVariableInfo* variable = info.Variables().GetItem(i);
        const UString name = variable ? variable->VarName() : UString();
        const UString type = variable ? variable->TypeDecl() : UString();
        if (i > 0) hint += FTexts.HintSeparator;
        hint += ArgumentPiece(FTexts, info.IsByRefArg(i), name.View(), type.View(), {});
    }
    return UString(std::u16string_view(hint));
}

// --- source changes ---

void TdiDialectRefactor::PrepareUnit() {
    // Symbol lookups and instruction line numbers need a silent compile and expanded debug
    // information, so both are produced only when they are missing.
    TdiScript& script = *Script();
    if (!script.SilentCompiled()) script.SilentCompile();
    if (!script.ExpandedDebugInfo()) script.ExpandDebugInfo(false);
}

// Returns the line of an existing routine's declaration, or of a new skeleton, plus
// BodyLineOffset. It returns 0 without a script. A new routine is written at the main routine's
// declaration position.
std::int32_t TdiDialectRefactor::DeclareRoutine(TdiRoutineInfo& info) {
    if (!Script()) return 0;
    RefactorScope scope(*this);
    PrepareUnit();
    TdiScriptInfo& symbols = Script()->ScriptInfo();
    std::int32_t line = 0;
    if (const TdiRoutineInfo* existing = symbols.RoutineByName(info.Name())) {
        line = LineNumberFromInstruction(existing->DeclarationInstruction());
    } else {
        const TdiRoutineInfo* main = symbols.MainRoutine();
        const TSimplifiedCode* mainEntry = main ? main->DeclarationInstruction() : nullptr;
        line = AddProcedureSource(LineNumberFromInstruction(mainEntry), ColNumberFromInstruction(mainEntry), info);
    }
    return line + FTexts.BodyLineOffset;
}

std::int32_t TdiDialectRefactor::AddProcedureSource(std::int32_t line, std::int32_t col, const TdiRoutineInfo& info) {
    // RefactorScope and PrepareUnit come first in the callers, because the source is replaced at
    // the end.
    TStringList& source = *GetSource();
    // Built on a copy and written back at once: every change of the source clears the unit.
    TStringList lines;
    lines.Assign(source);
    // The line is clamped to the range 0 to Count, where Count means appending after the last
    // line.
    if (line < 0) line = 0;
    if (line > lines.Count()) line = lines.Count();
    // `col` is 0-based: the characters before it stay on their line.
    if (line < lines.Count() && col > 0) {
        const std::u16string text = lines[line];
        const std::size_t split = std::min(static_cast<std::size_t>(col), text.size());
        const std::u16string head = text.substr(0, split);
        if (!IsBlank(head)) {
            lines.Put(line, head);
            lines.Insert(line + 1, text.substr(split));
            ++line;
        }
    }
    // A blank line separates the new routine from any text above it.
    if (line > 0 && !IsBlank(lines[line - 1])) {
        lines.Insert(line, u"");
        ++line;
    }
    const std::vector<std::u16string> body = RoutineSkeleton(info);
    for (std::size_t i = 0; i < body.size(); ++i) lines.Insert(line + static_cast<std::int32_t>(i), body[i]);
    source.Assign(lines);
    // The line returned is the skeleton's first line, after any split and any blank line.
    return line;
}

void TdiDialectRefactor::UpdateFormHeader(const UString& formClass, const UString& fileName) {
    if (!Script()) return;
    RefactorScope scope(*this);
    std::u16string text = GetSource()->Text();
    std::size_t at = 0;
    // SourcePos gives a 1-based position, or 0 and below when the opener is absent.
    if (const std::int32_t found = SourcePos(FTexts.FormOpener, 1); found > 0) {
        at = static_cast<std::size_t>(found - 1);
        // Through the directive's closer; a directive without one ends with its line, so the
        // lines after it are kept.
        std::size_t end = text.find(FTexts.FormCloser, at);
        if (end != std::u16string::npos) {
            end += FTexts.FormCloser.size();
        } else {
            end = text.find_first_of(u"\r\n", at);
            if (end == std::u16string::npos) end = text.size();
        }
        text.erase(at, end - at);
    } else {
        // A new directive at the start of the text gets its own line ahead of the old first line.
        text.insert(0, kLineBreak);
    }
    text.insert(at, std::u16string(FTexts.FormOpener) + u" " + std::u16string(formClass.View()) + u", " +
                        std::u16string(fileName.View()) + std::u16string(FTexts.FormEnd));
    GetSource()->SetText(text);
}

void TdiDialectRefactor::AddUsedUnit(const UString& unitName) {
    if (!Script()) return;
    RefactorScope scope(*this);
    PrepareUnit();
    TdiScript& script = *Script();
    // Only names that are neither used already nor repeated remain. If none remain, the source is
    // left unchanged.
    const UString names = ProcessUnitList(script, unitName);
    if (names.IsEmpty()) return;
    std::u16string text = GetSource()->Text();

    // The end of the last name the uses clause has in the source; entries without a source
    // position (native libraries the code declares) are no part of it.
    std::int64_t end = 0;
    for (std::int32_t i = 0; i < script.UsedUnits().Count(); ++i) {
        const TdiUsedUnit& unit = *script.UsedUnits().GetItem(i);
        if (unit.DeclSourcePos <= 0) continue;
        // With DeclSourcePos 20 and a name of length 5, end is 25. The insertion then goes at
        // index 24, just after the name's last character.
        end = std::max<std::int64_t>(end, std::int64_t{unit.DeclSourcePos} + unit.UnitName.Length());
    }
    if (end > 0 && end - 1 <= static_cast<std::int64_t>(text.size())) {
        std::int32_t row = 0;
        std::int32_t col = 0;
        GetRowColFromStrings(*GetSource(), static_cast<std::int32_t>(end - 1), row, col);
        // The column of the insertion point starts the wrapping count for the appended names.
        const UString insert = UString(u", ") + GetUnitsInsertStr(names, col);
        text.insert(static_cast<std::size_t>(end - 1), insert.View());
    } else {
        // Without a uses clause, the block goes after the line of the later of the form directive
        // and the class opener, or at the very start. The "+ 2" steps over the carriage return and
        // line feed.
        std::int32_t at = SourcePos(FTexts.FormOpener, 1);
        if (const std::int32_t classAt = SourcePos(FTexts.ClassOpener, 1); classAt > at) at = classAt;
        std::size_t insertAt = 0;
        if (at > 0) {
            const std::size_t lineEnd = text.find(u'\r', static_cast<std::size_t>(at - 1));
            insertAt = lineEnd == std::u16string::npos || lineEnd + 2 > text.size() ? text.size() : lineEnd + 2;
        }
        std::u16string block = at > 0 ? std::u16string(kLineBreak) : std::u16string();
        block.append(u"uses").append(kLineBreak).append(u"  ");
        // The names start after the two-space indent, and wrapping counts from column 4.
        block.append(GetUnitsInsertStr(names, 4).View()).append(FTexts.UsesEnd).append(kLineBreak);
        text.insert(insertAt, block);
    }
    GetSource()->SetText(text);
}

// --- uses-clause names ---

UString ProcessUnitList(TdiScript& script, const UString& unitList) {
    // Drops names the script already uses, and names that repeat an earlier kept one under ASCII
    // case folding. Each name keeps its first spelling and its order.
    std::vector<std::u16string> kept;
    for (std::u16string& name : CommaTextNames(unitList.View())) {
        if (script.UsedUnits().FindByName(UString(std::u16string_view(name)))) continue;
        bool repeated = false;
        for (const std::u16string& earlier : kept) repeated = repeated || SameAsciiText(earlier, name);
        if (!repeated) kept.push_back(std::move(name));
    }
    return UString(std::u16string_view(JoinCommaText(kept)));
}

// Tracks the column as names are added, and moves a name to a new indented line when it would end
// past the margin. With startCol 58, "Forms" (5 characters) would reach 63, so it wraps and the
// column becomes 7.
UString GetUnitsInsertStr(const UString& units, std::int32_t startCol) {
    std::int64_t col = startCol;
    std::u16string result;
    for (const std::u16string& name : CommaTextNames(units.View())) {
        const auto length = static_cast<std::int64_t>(name.size());
        std::u16string piece;
        if (col + length > kUsesRightMargin) {
            piece = std::u16string(kLineBreak) + u"  " + name;
            col = length + 2;
        } else {
            piece = name;
            col += length;
        }
        if (!result.empty()) {
            result += u", ";
            ++col;
        }
        result += piece;
    }
    return UString(std::u16string_view(result));
}

}  // namespace dral
