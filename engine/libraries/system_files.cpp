// The system library's text-file routines over TFileClass objects. AssignFile makes the object
// and hands it to the running unit, which owns it from then on.
#include <algorithm>
#include <memory>
#include <string_view>

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/machine_call.h"
#include "engine/core/object_handles.h"
#include "engine/core/script_code.h"
#include "engine/core/value_conversions.h"
#include "engine/libraries/system_procs.h"
#include "engine/libraries/text_file_class.h"
#include "platform/rt/builder.h"

namespace dral {

void RegisterFileClass() {
    static const bool registered = [] {
        rt::ClassBuilder<TFileClass>("TFileClass", "diSystemLibrary");
        return true;
    }();
    (void)registered;
}

namespace system_library {

namespace {

// The file object of argument 0. A value that names no file object (nil, a stale handle,
// another object) has no open file: the input-output error "File not open".
TTextFile& FileArg(TdiMachineCall& m) {
    auto* file = dynamic_cast<TFileClass*>(static_cast<rt::Object*>(m.GetInputArgAsObject(0)));
    if (!file) RaiseInOutError(103);
    return file->TextFile();
}

}  // namespace

void AssignFileProc(TdiMachineCall& m) {
    RegisterFileClass();
    const UString name = m.GetInputArgAsString(1);
    // A failed assignment raises from the constructor, so no half-made object remains.
    auto file = std::make_unique<TFileClass>(name);
    rt::Object* adopted = m.Script().AdoptObject(std::move(file));
    try {
        m.SetInputArg(0, ObjectToVar(adopted));
    } catch (...) {
        // Argument 0 is no variable: nothing refers to the object, so it goes at once.
        m.Script().ReleaseObject(adopted);
        throw;
    }
}

void ResetProc(TdiMachineCall& m) { FileArg(m).Reset(); }
void RewriteProc(TdiMachineCall& m) { FileArg(m).Rewrite(); }
void AppendProc(TdiMachineCall& m) { FileArg(m).Append(); }
void CloseFileProc(TdiMachineCall& m) { FileArg(m).Close(); }

void WriteProc(TdiMachineCall& m) {
    TTextFile& file = FileArg(m);
    file.Write(VarToStr(m.GetInputArg(1)).View());
}

void WriteLnProc(TdiMachineCall& m) {
    TTextFile& file = FileArg(m);
    file.WriteLn(VarToStr(m.GetInputArg(1)).View());
}

void ReadLnProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Text(FileArg(m).ReadLn())); }
void EOFProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Boolean(FileArg(m).Eof())); }

// Positions and sizes are in bytes; a file beyond 2 GiB reports the largest 32-bit value.
void FilePosProc(TdiMachineCall& m) {
    const std::int64_t pos = FileArg(m).FilePos();
    m.ReturnOutputArg(ScriptValue::Integer(static_cast<std::int32_t>(std::min<std::int64_t>(pos, 2147483647))));
}

void FileSizeProc(TdiMachineCall& m) {
    const std::int64_t size = FileArg(m).FileSize();
    m.ReturnOutputArg(ScriptValue::Integer(static_cast<std::int32_t>(std::min<std::int64_t>(size, 2147483647))));
}

}  // namespace system_library
}  // namespace dral
