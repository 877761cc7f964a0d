// The library "_DLL_": external routines become methods of its class when they are declared and
// leave it when the unit that declared them is cleared.
#include "engine/core/dll_library.h"

#include <algorithm>

#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/scripter.h"
#include "engine/core/virtual_machine.h"
#include "platform/placeholders.h"

namespace dral {

namespace {

constexpr char16_t kLibraryName[] = u"_DLL_";
// The longest method name taken from a routine's name.
constexpr std::size_t kMaxMethodName = 999;

std::string MethodNameOf(const TdiRoutineInfo& routine) {
    std::u16string_view name = routine.Name().View();
    if (!name.empty() && name.front() == u'@') name.remove_prefix(1);
    return UString(name.substr(0, kMaxMethodName)).ToUtf8();
}

}  // namespace

void TdiDLL::DefineRtClass() { DefineLibraryRtClass<TdiDLL>("TdiDLL", "diLibraries"); }

void TdiDLL::Init() { FdiClass = Scripter().DefineClass(&rtClass()); }

void TdiDLL::Finalize() {
    for (auto it = FDefined.rbegin(); it != FDefined.rend(); ++it) FreeMethod(*it);
    FDefined.clear();
    FScript = nullptr;
}

void* TdiDLL::SlotTarget(const TRoutineSlot& slot) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot.handle()));
}

void TdiDLL::CallRoutine(void* slotHandle, TdiMachineCall& call) {
    auto* slot = dynamic_cast<TRoutineSlot*>(rt::ObjectTable::resolve(reinterpret_cast<std::uintptr_t>(slotHandle)));
    if (!slot)
        RaiseRuntimeError(UString(FillPlaceholders(error_text::MethodNotDefined, {call.CurrentMethodName().View()})));
    slot->Routine->DispatchDllCall(call);
}

void TdiDLL::FreeMethod(const TDefinedMethod& defined) {
    TdiClass* owner = FdiClass.get();
    if (!owner) return;
    TdiMethods& methods = owner->Methods();
    // Only while the method is still the routine's own: a later declaration of the same name
    // replaced it, and that one belongs to its own routine.
    const int index = methods.IndexOf(defined.Name);
    const TdiMethod* method = methods.GetItem(index);
    if (method && method->Proc().target == SlotTarget(*defined.Slot)) methods.Delete(index);
}

void TdiDLL::DefineRoutine(TdiScript& unit, TdiRoutineInfo& routine) {
    FScript = &unit;
    FFileName = routine.ExternalDll();
    TdiClass* owner = FdiClass.get();
    if (!owner) return;
    const std::string name = MethodNameOf(routine);
    const std::int32_t variables = routine.Variables().Count();
    auto slot = std::make_unique<TRoutineSlot>(routine);
    const TMachineProc proc{&TdiDLL::CallRoutine, SlotTarget(*slot)};
    TdiMethod* method =
        routine.IsFunction()
            ? owner->DefineMethod(name, variables - 1, routine.ResultTypeKind(), routine.ResultClassRef(), proc)
            : owner->DefineMethod(name, variables, tkNone, nullptr, proc);
    if (!method) return;
    if (routine.ByRefArgMask() > 0) {
        std::vector<std::uint8_t> byRef;
        for (std::int32_t i = 0; i < variables && i <= 255; ++i)
            if (routine.Variables().GetItem(i)->Modifier() == moVar) byRef.push_back(static_cast<std::uint8_t>(i));
        method->SetVarArgs(byRef);
    }
    FDefined.push_back({&unit, name, std::move(slot)});
}

bool TdiDLL::ForgetUnit(const TdiScript& unit) {
    for (auto it = FDefined.rbegin(); it != FDefined.rend(); ++it)
        if (it->Unit == &unit) FreeMethod(*it);
    std::erase_if(FDefined, [&](const TDefinedMethod& defined) { return defined.Unit == &unit; });
    if (FScript == &unit) FScript = nullptr;
    return FDefined.empty();
}

void TdiRoutineInfo::PrepareExternalClass() {
    TdiScriptInfo* info = ScriptInfo();
    TdiScript* unit = info ? info->Script() : nullptr;
    if (!unit) return;
    auto* library = dynamic_cast<TdiDLL*>(unit->LoadLibrary(UString(kLibraryName), true));
    if (!library) return;
    unit->SetLoadedDLL(true);
    library->DefineRoutine(*unit, *this);
    if (!unit->UsedUnits().FindByName(UString(kLibraryName))) {
        TdiUsedUnit* used = unit->UsedUnits().Add();
        used->UnitName = UString(kLibraryName);
        used->IsDefault = true;
        used->IsScript = false;
        used->DeclSourcePos = -1;
    }
}

void TdiScript::DisposeDLL() {
    if (TdiCustomScripter* scripter = Scripter()) {
        for (int i = scripter->LibInstanceCount() - 1; i >= 0; --i) {
            auto* library = dynamic_cast<TdiDLL*>(scripter->LibInstance(i));
            if (library && library->ForgetUnit(*this)) scripter->RemoveLibraryInstance(library, library->LibraryName());
        }
        // Compiled code names members by their index in the class, and the methods after the
        // removed ones moved down: units compiled but not linked yet confirm them by name.
        // (The unit's own collection: the scripter's may be going away with the scripter.)
        for (std::int32_t i = 0; i < Collection().Count(); ++i) {
            TdiScript* unit = Collection().GetItem(i);
            if (unit == this || unit->SolvedAddressing()) continue;
            for (std::int32_t m = 0; m < unit->MachineCount(); ++m) unit->Machine(m)->SetFastSolving(false);
        }
    }
    FLoadedDLL = false;
}

void PrepareExternalRoutines(TdiScriptInfo& info) {
    TdiRoutinesInfo& routines = info.Routines();
    for (std::int32_t i = 0; i < routines.Count(); ++i) {
        TdiRoutineInfo* routine = routines.GetItem(i);
        if (!routine->ExternalDll().IsEmpty()) routine->PrepareExternalClass();
    }
}

}  // namespace dral
