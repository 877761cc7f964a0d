// Script units serving other scripts. `TdiScriptBasedLibrary` presents a unit to a scripter as a
// library: a registered class whose methods run the unit's public routines and whose properties
// read and write its public globals. A plain unit (sbNormal) is also a default instance, so its
// routines are callable with or without the unit's name; a script class (sbClass) or form
// (sbForm) registers its class only, its objects each run their own copy of the unit.
#pragma once

#include <string>
#include <vector>

#include "engine/core/scripter_library.h"

namespace dral {

class TdiClass;
class TdiMethod;
class TdiProperty;
class TdiScript;

class TdiScriptBasedLibrary : public TdiRarorezoLibrary {
    DRAL_RT_CLASS(TdiScriptBasedLibrary)
public:
    explicit TdiScriptBasedLibrary(TdiCustomScripter& scripter) : TdiRarorezoLibrary(scripter) {}

    // Registers the class and defines a method per public routine and a property per public
    // global of the unit.
    void Init() override;
    // Frees what Init defined.
    void Finalize() override;

    TdiScript* InternalScript() const { return FInternalScript; }
    const std::string& Name() const { return FName; }
    TdiClass* NewClass() const { return FNewClass; }

    // Machine callbacks: a routine of the unit that runs the call, a global read and written.
    void ExecSubRoutineProc(TdiMachineCall& AMachine);
    void GetScriptVarProc(TdiMachineCall& AMachine);
    void SetScriptVarProc(TdiMachineCall& AMachine);
    // The unit that runs a call on the machine's current object: a script object's or script
    // form's own unit, else the presented unit (a class or form member needs an object).
    TdiScript* GetRunScript(TdiMachineCall& AMachine);

    static void DefineRtClass();

private:
    friend class TdiScript;
    TdiScript* FInternalScript = nullptr;
    std::string FName;
    // Names of what Init defined (the class may go before the library).
    std::vector<std::string> FMethodList;
    std::vector<std::string> FPropList;
    const rt::ClassType* FRegClass = nullptr;
    std::string FRegClassName;
    TdiClass* FNewClass = nullptr;
};

}  // namespace dral
