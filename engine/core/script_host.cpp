// The answers a unit gets from a scripter that does not override them: a plain machine and the
// engine's own compile and runtime error texts.
#include "engine/core/script_host.h"

#include "engine/core/script_unit.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/virtual_machine.h"

namespace dral {

std::unique_ptr<TdiVirtualMachine> TdiScriptHost::CreateMachine(TdiScript& script) {
    return std::make_unique<TdiVirtualMachine>(script);
}

void TdiScriptHost::InternalCompileError(const UString& message, std::int32_t row, std::int32_t col,
                                         TdiScript& script) {
    RaiseUnitCompileError(script.UnitName(), message, row, col);
}

void TdiScriptHost::InternalRuntimeError(const UString& message, TdiScript& script) {
    std::int32_t row = 0;
    std::int32_t col = 0;
    TdiVirtualMachine* machine = script.VirtualMachine();
    if (machine && machine->CurrentInstruction()) {
        script.GetRowColFromInst(machine->CurrentInstruction(), row, col);
    }
    // A unit without a name of its own still names its library after the name its source
    // declares.
    const UString& libraryName =
        script.UnitName().IsEmpty() ? script.ScriptInfo().UnitName() : script.UnitName();
    RaiseUnitRuntimeError(libraryName, message, row, col);
}

}  // namespace dral
