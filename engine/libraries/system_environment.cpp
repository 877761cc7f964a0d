// The system library's dialogs, Raise, automation objects, the engine's own objects, Interpret,
// Chdir and the getters of the last exception's properties.
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/core/engine_errors.h"
#include "engine/core/object_handles.h"
#include "engine/core/virtual_machine.h"
#include "engine/libraries/automation_classes.h"
#include "engine/libraries/system_procs.h"
#include "platform/text_file.h"

namespace dral::system_library {

// The terminal bell, when standard error is a terminal; there is nothing else to sound.
void BeepProc(TdiMachineCall& m) {
    if (isatty(STDERR_FILENO)) {
        const ssize_t written = write(STDERR_FILENO, "\a", 1);
        (void)written;
    }
}

void ShowMessageProc(TdiMachineCall& m) { m.Machine().PerformShowMessage(m.GetInputArgAsString(0)); }

void InputQueryProc(TdiMachineCall& m) {
    const UString caption = m.GetInputArgAsString(0);
    const UString prompt = m.GetInputArgAsString(1);
    UString value = m.GetInputArgAsString(2);
    const bool accepted = m.Machine().PerformInputQuery(caption, prompt, value);
    m.ReturnOutputArg(ScriptValue::Boolean(accepted));
    // Written back whether or not the user accepted.
    m.SetInputArg(2, ScriptValue::Text(value));
}

void RaiseProc(TdiMachineCall& m) { RaiseRuntimeError(m.GetInputArgAsString(0)); }

void CreateOleObjectProc(TdiMachineCall& m) { m.ReturnOutputArg(CreateAutomationObject(m.GetInputArgAsString(0))); }
void GetActiveOleObjectProc(TdiMachineCall& m) { m.ReturnOutputArg(ActiveAutomationObject(m.GetInputArgAsString(0))); }

// Neither the machine nor the scripter is a live object with a handle, so scripts receive nil.
void MachineProc(TdiMachineCall& m) { m.ReturnOutputArg(ObjectToVar(nullptr)); }
void ScripterProc(TdiMachineCall& m) { m.ReturnOutputArg(ObjectToVar(nullptr)); }

// Compiles the text as a temporary unit in the frame of the calling routine and runs it there, so the
// text reads and changes that routine's locals.
void InterpretProc(TdiMachineCall& m) { m.Machine().InProcessExecute(m.GetInputArgAsString(0)); }

void ChdirProc(TdiMachineCall& m) {
    const std::string path = m.GetInputArgAsString(0).ToUtf8();
    if (::chdir(path.c_str()) != 0) RaiseInOutErrorFromErrno(errno);
}

void LastExceptionMessageProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Text(m.Machine().LastExceptionMessage())); }
void LastExceptionHelpContextProc(TdiMachineCall& m) {
    m.ReturnOutputArg(ScriptValue::Integer(m.Machine().LastExceptionHelpContext()));
}
void LastExceptionClassNameProc(TdiMachineCall& m) {
    m.ReturnOutputArg(ScriptValue::Text(m.Machine().LastExceptionClassName()));
}
void LastExceptionLineProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Integer(m.Machine().LastExceptionLine())); }
void LastExceptionColProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Integer(m.Machine().LastExceptionCol())); }

}  // namespace dral::system_library
