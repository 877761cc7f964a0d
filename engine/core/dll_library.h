// The library "_DLL_" (`TdiDLL`) that turns the external native routines scripts declare into
// methods of its class, and the step that prepares them again for code read back from a stream.
// The declaration side (TdiRoutineInfo::PrepareExternalClass), the call (DispatchDllCall, in
// external_call.cpp) and the unit's release (TdiScript::DisposeDLL) are members of those classes.
#pragma once

#include <string>
#include <vector>

#include "engine/core/class_link.h"
#include "engine/core/scripter_library.h"
#include "platform/ustring.h"

namespace dral {

class TdiRoutineInfo;
class TdiScript;
class TdiScriptInfo;

// One per scripter, loaded explicitly by the first external declaration. Every method it defines
// is bound to the routine that declared it, so it records which unit defined which method: a unit
// that is cleared takes exactly its own methods away, whatever library files or other units
// declared routines since.
class TdiDLL : public TdiRarorezoLibrary {
    DRAL_RT_CLASS(TdiDLL)
public:
    using TdiRarorezoLibrary::TdiRarorezoLibrary;
    static std::string ClassLibraryName() { return "_DLL_"; }
    static void DefineRtClass();

    // Registers the library's class, which receives the routines.
    void Init() override;
    // Frees every method it still holds.
    void Finalize() override;

    // The unit that declared a routine last, and that routine's library file.
    TdiScript* Script() const { return FScript; }
    const UString& FileName() const { return FFileName; }
    TdiClass* diClass() const { return FdiClass.get(); }

    // Defines (or replaces) the method of an external routine of `unit`.
    void DefineRoutine(TdiScript& unit, TdiRoutineInfo& routine);
    // Frees the methods the routines of `unit` defined and still own; true when none is left.
    bool ForgetUnit(const TdiScript& unit);

private:
    struct TDefinedMethod {
        const TdiScript* Unit;
        const TdiRoutineInfo* Routine;
        std::string Name;
    };
    void FreeMethod(const TDefinedMethod& defined);

    TdiScript* FScript = nullptr;
    UString FFileName;
    TdiClassLink FdiClass;
    std::vector<TDefinedMethod> FDefined;
};

// Prepares the external class of every routine of the unit that names a library file: the step
// that makes external routines of code read back from a stream callable again.
void PrepareExternalRoutines(TdiScriptInfo& info);

}  // namespace dral
