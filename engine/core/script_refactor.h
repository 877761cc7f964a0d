// `TdiScriptRefactor`: the dialect-neutral base of the editor services that read and change a
// unit's source: hint texts of members and routines, the character classes code insight scans
// with, and the source changes (routine declarations, the uses clause, the form directive), which
// dialects implement. Each unit owns one, made by the dialect's refactor class; one made without a
// unit still builds hints and headers from the member it is given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ustring.h"

namespace dral {

class TdiMethod;
class TdiProperty;
class TdiRoutineInfo;
class TdiScript;
class TdiVariableInfo;
class TStringList;

class TdiScriptRefactor {
public:
    explicit TdiScriptRefactor(TdiScript* script) : FScript(script) {}
    virtual ~TdiScriptRefactor() = default;
    TdiScriptRefactor(const TdiScriptRefactor&) = delete;
    TdiScriptRefactor& operator=(const TdiScriptRefactor&) = delete;

    TdiScript* Script() const { return FScript; }
    bool DirtySource() const { return FDirtySource; }
    // The unit sets it whenever its source text changes.
    void SetDirtySource(bool value) { FDirtySource = value; }

    // The unit's source lines; nil without a unit.
    TStringList* GetSource() const;
    // The source text (each line ended by CR LF) in upper case, of the same length, so positions
    // in it are positions in the source; recomputed after a change.
    const std::u16string& GetUpcaseSource();
    // 1-based position of `s` (compared as given: callers pass upper case) in the upper-case
    // source at or after `startPos`; 0 when there is none, when `startPos` <= 0 or when no match
    // can start there. A null character in the source ends the search.
    std::int32_t SourcePos(std::u16string_view s, std::int32_t startPos);

    // --- texts (the base: empty hints, property hints by index count) ---
    virtual UString BuildMethodHint(const TdiMethod& meth);
    virtual UString BuildRoutineHint(const TdiRoutineInfo& info);
    // "Index" for one index, "Index0;Index1;..." for more, empty for none.
    virtual UString BuildPropertyHint(const TdiProperty& prop);
    virtual UString BuildVariableHint(const TdiVariableInfo& info);
    // Abstract here: every dialect says which character ends a statement.
    virtual bool IsStatementEndChar(char16_t c);
    // ASCII letters and digits, "." and "_".
    virtual bool IsQualifiedIdentifierChar(char16_t c);
    virtual UString BuildMethodHeader(const TdiMethod& meth);
    virtual UString BuildPropertyDeclaration(const TdiProperty& prop);

    // --- source changes (the base changes nothing) ---
    virtual void UpdateFormHeader(const UString& formClass, const UString& fileName);
    // Makes sure the routine is declared in the source; the line index for the caret.
    virtual std::int32_t DeclareRoutine(TdiRoutineInfo& info);
    // One or more unit names, as comma text, into the uses clause.
    virtual void AddUsedUnit(const UString& unitName);

    // DeclareRoutine for a routine known only by name.
    std::int32_t DeclareRoutine(const UString& procName);
    UString BuildMethodArgs(const TdiMethod& meth) { return BuildMethodHint(meth); }
    UString BuildPropertyArgs(const TdiProperty& prop) { return BuildPropertyHint(prop); }

protected:
    // Raise and lower the unit's refactoring counter (nothing without a unit); every changing
    // operation of a dialect runs inside a RefactorScope.
    void BeginRefactor();
    void EndRefactor();
    class RefactorScope {
    public:
        explicit RefactorScope(TdiScriptRefactor& owner) : owner_(owner) { owner_.BeginRefactor(); }
        ~RefactorScope() { owner_.EndRefactor(); }
        RefactorScope(const RefactorScope&) = delete;
        RefactorScope& operator=(const RefactorScope&) = delete;

    private:
        TdiScriptRefactor& owner_;
    };

private:
    TdiScript* FScript;
    bool FDirtySource = true;
    std::u16string FUpcaseSource;
};

// Makes a unit's refactor object (a dialect's refactor class).
using TRefactorClass = std::unique_ptr<TdiScriptRefactor> (*)(TdiScript* script);

}  // namespace dral
