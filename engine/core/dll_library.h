// The library "_DLL_" (`TdiDLL`) that turns the external native routines scripts declare into
// methods of its class, and the step that prepares them again for code read back from a stream.
// The declaration side (TdiRoutineInfo::PrepareExternalClass), the call (DispatchDllCall, in
// external_call.cpp) and the unit's release (TdiScript::DisposeDLL) are members of those classes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/class_link.h"
#include "engine/core/scripter_library.h"
#include "platform/ustring.h"

namespace dral {

class TdiRoutineInfo;
class TdiScript;
class TdiScriptInfo;
class TdiMachineCall;

// One per scripter, loaded explicitly by the first external declaration. Every method it defines
// stands for the routine that declared it, so it records which unit defined which method: a unit
// that is cleared takes exactly its own methods away, whatever library files or other units
// declared routines since. A method's callback names its routine by the handle of a slot the
// library owns, not by address: code of another unit linked to it while it existed then finds
// nothing ("Method '%s' was not defined") instead of a freed routine.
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
    // A live object, so that callbacks can name it by handle.
    class TRoutineSlot : public rt::Object {
    public:
        explicit TRoutineSlot(TdiRoutineInfo& routine) : Routine(&routine) {}
        TdiRoutineInfo* Routine;
    };
    struct TDefinedMethod {
        const TdiScript* Unit;
        std::string Name;
        std::unique_ptr<TRoutineSlot> Slot;
    };
    static void CallRoutine(void* slotHandle, TdiMachineCall& call);
    static void* SlotTarget(const TRoutineSlot& slot);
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
