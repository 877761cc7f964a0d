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
void BeepProc(TdiVirtualMachine& m) {
    if (isatty(STDERR_FILENO)) {
        const ssize_t written = write(STDERR_FILENO, "\a", 1);
        (void)written;
    }
}

void ShowMessageProc(TdiVirtualMachine& m) { m.PerformShowMessage(m.GetInputArgAsString(0)); }

void InputQueryProc(TdiVirtualMachine& m) {
    const UString caption = m.GetInputArgAsString(0);
    const UString prompt = m.GetInputArgAsString(1);
    UString value = m.GetInputArgAsString(2);
    const bool accepted = m.PerformInputQuery(caption, prompt, value);
    m.ReturnOutputArg(ScriptValue::Boolean(accepted));
    // Written back whether or not the user accepted.
    m.SetInputArg(2, ScriptValue::Text(value));
}

void RaiseProc(TdiVirtualMachine& m) { RaiseRuntimeError(m.GetInputArgAsString(0)); }

void CreateOleObjectProc(TdiVirtualMachine& m) { m.ReturnOutputArg(CreateAutomationObject(m.GetInputArgAsString(0))); }
void GetActiveOleObjectProc(TdiVirtualMachine& m) { m.ReturnOutputArg(ActiveAutomationObject(m.GetInputArgAsString(0))); }

// Neither the machine nor the scripter is a live object with a handle, so scripts receive nil.
void MachineProc(TdiVirtualMachine& m) { m.ReturnOutputArg(ObjectToVar(nullptr)); }
void ScripterProc(TdiVirtualMachine& m) { m.ReturnOutputArg(ObjectToVar(nullptr)); }

// Compiles the text as a temporary unit in the frame of the calling routine and runs it there, so the
// text reads and changes that routine's locals.
void InterpretProc(TdiVirtualMachine& m) { m.InProcessExecute(m.GetInputArgAsString(0)); }

void ChdirProc(TdiVirtualMachine& m) {
    const std::string path = m.GetInputArgAsString(0).ToUtf8();
    if (::chdir(path.c_str()) != 0) RaiseInOutErrorFromErrno(errno);
}

void LastExceptionMessageProc(TdiVirtualMachine& m) { m.ReturnOutputArg(ScriptValue::Text(m.LastExceptionMessage())); }
void LastExceptionHelpContextProc(TdiVirtualMachine& m) {
    m.ReturnOutputArg(ScriptValue::Integer(m.LastExceptionHelpContext()));
}
void LastExceptionClassNameProc(TdiVirtualMachine& m) {
    m.ReturnOutputArg(ScriptValue::Text(m.LastExceptionClassName()));
}
void LastExceptionLineProc(TdiVirtualMachine& m) { m.ReturnOutputArg(ScriptValue::Integer(m.LastExceptionLine())); }
void LastExceptionColProc(TdiVirtualMachine& m) { m.ReturnOutputArg(ScriptValue::Integer(m.LastExceptionCol())); }

}  // namespace dral::system_library
