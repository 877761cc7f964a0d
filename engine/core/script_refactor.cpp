// The refactor base: the cached upper-case source, source search, the base texts and character
// classes, and the unit's refactoring counter.
#include "engine/core/script_refactor.h"

#include "engine/core/class_members.h"
#include "engine/core/script_info.h"
#include "engine/core/script_unit.h"
#include "platform/case_mapping.h"

namespace dral {

namespace {

// Being noreturn lets the abstract members below end without returning a value.
[[noreturn]] void AbstractCall() { throw EAbstractError(std::string_view("Abstract Error")); }

}  // namespace

TStringList* TdiScriptRefactor::GetSource() const { return FScript ? &FScript->SourceCode() : nullptr; }

// The text is rebuilt only while the dirty flag is set; the flag starts true, so the first call
// always builds it.
const std::u16string& TdiScriptRefactor::GetUpcaseSource() {
    if (FDirtySource) {
        const TStringList* source = GetSource();
        // Upper-casing keeps each position, so a match found here is a position in the real
        // source. Without a unit the text is empty.
        FUpcaseSource = source ? UpperCaseKeepingLength(source->Text()) : std::u16string();
        FDirtySource = false;
    }
    return FUpcaseSource;
}

std::int32_t TdiScriptRefactor::SourcePos(std::u16string_view s, std::int32_t startPos) {
    const std::u16string& text = GetUpcaseSource();
    const auto length = static_cast<std::int64_t>(text.size());
    // The bound is signed 64-bit, so a pattern longer than the text gives a negative limit instead
    // of wrapping. With a 10-unit text and a 3-unit pattern, start positions 1 to 8 are searched
    // and 9 returns 0.
    if (startPos <= 0 || startPos > length - static_cast<std::int64_t>(s.size()) + 1) return 0;
    // The search stops at a null character, as a search in a null-terminated text does.
    const std::u16string_view searched = std::u16string_view(text).substr(0, text.find(u'\0'));
    // The 1-based start becomes a 0-based offset, and a hit is turned back into a 1-based
    // position.
    const std::size_t found = searched.find(s, static_cast<std::size_t>(startPos - 1));
    return found == std::u16string_view::npos ? 0 : static_cast<std::int32_t>(found + 1);
}

UString TdiScriptRefactor::BuildMethodHint(const TdiMethod&) { return UString(); }
UString TdiScriptRefactor::BuildRoutineHint(const TdiRoutineInfo&) { return UString(); }
UString TdiScriptRefactor::BuildVariableHint(const TdiVariableInfo&) { return UString(); }

UString TdiScriptRefactor::BuildPropertyHint(const TdiProperty& prop) {
    const int count = prop.IndexCount();
    // One index gives "Index" alone; three give "Index0;Index1;Index2"; zero skips the loop and
    // gives an empty text.
    if (count == 1) return UString::FromLatin1("Index");
    std::string hint;
    for (int i = 0; i < count; ++i) {
        if (i > 0) hint += ';';
        hint += "Index" + std::to_string(i);
    }
    return UString::FromLatin1(hint);
}

bool TdiScriptRefactor::IsStatementEndChar(char16_t) { AbstractCall(); }

bool TdiScriptRefactor::IsQualifiedIdentifierChar(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'_';
}

UString TdiScriptRefactor::BuildMethodHeader(const TdiMethod&) { AbstractCall(); }
UString TdiScriptRefactor::BuildPropertyDeclaration(const TdiProperty&) { AbstractCall(); }

void TdiScriptRefactor::UpdateFormHeader(const UString&, const UString&) {}
std::int32_t TdiScriptRefactor::DeclareRoutine(TdiRoutineInfo&) { return 0; }
void TdiScriptRefactor::AddUsedUnit(const UString&) {}

std::int32_t TdiScriptRefactor::DeclareRoutine(const UString& procName) {
    // A temporary routine with no owner and only its name set goes to the virtual overload, so a
    // dialect's override does the declaring.
    TdiRoutineInfo routine(nullptr);
    routine.SetName(procName);
    return DeclareRoutine(routine);
}

void TdiScriptRefactor::BeginRefactor() {
    // Each +1 here is matched by the -1 in EndRefactor through RefactorScope, so the counter is
    // back to its value once the scope ends.
    if (FScript) FScript->ChangeRefactoring(1);
}

void TdiScriptRefactor::EndRefactor() {
    if (FScript) FScript->ChangeRefactoring(-1);
}

}  // namespace dral
