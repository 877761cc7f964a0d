// `TObject.Create` and `TObject.Free` as the system library defines them for every registered
// class: Create builds the class through its registered factory and hands the object to the
// running unit; Free frees only objects that scripts made.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/host_binding.h"
#include "engine/core/object_handles.h"
#include "engine/core/script_unit.h"
#include "engine/core/scripter.h"
#include "engine/core/value_construction.h"
#include "engine/core/virtual_machine.h"
#include "engine/libraries/system_procs.h"
#include "engine/libraries/text_file_class.h"
#include "platform/rt/structured_type.h"

namespace dral::system_library {

namespace {

// Takes a script-made object away from the unit that owns it: the running unit first, then the
// scripter's other units (an object may travel between units through the host).
std::unique_ptr<rt::Object> TakeScriptObject(TdiMachineCall& m, rt::Object* object) {
    if (std::unique_ptr<rt::Object> owned = m.Script().ReleaseObject(object)) return owned;
    if (auto* scripter = dynamic_cast<TdiCustomScripter*>(m.Machine().Host())) {
        TdiScripts& units = scripter->Scripts();
        for (std::int32_t i = 0; i < units.Count(); ++i)
            if (std::unique_ptr<rt::Object> owned = units.GetItem(i)->ReleaseObject(object)) return owned;
    }
    return nullptr;
}

}  // namespace

void TObjectCreateProc(TdiMachineCall& m) {
    TdiClass* cls = m.CurrentClass();
    const rt::ClassType* type = cls ? cls->ClassRef() : nullptr;
    // Only a class with a registered factory is built: anything else would skip the class's
    // own construction.
    if (!type || !type->canCreate()) {
        const std::string name = cls ? cls->Name() : std::string("TObject");
        RaiseRuntimeError(FillPlaceholders(error_text::CannotCreateClass, {name}));
    }
    rt::Object* object = m.Script().AdoptObject(type->create());
    m.ReturnOutputArg(ObjectToVar(object));
}

void TObjectFreeProc(TdiMachineCall& m) {
    auto* object = static_cast<rt::Object*>(m.CurrentObject());
    if (!object) {
        // Nil frees nothing; a handle that names no live object any more is a fault.
        const ScriptValue raw = Deref(m.CurrentOleObject());
        if (raw.Kind() == varInt64 && raw.Int64Payload() != 0)
            RaiseRuntimeError(std::string_view(error_text::InvalidObjectHandle));
        return;
    }
    std::unique_ptr<rt::Object> owned = TakeScriptObject(m, object);
    if (!owned) {
        // Objects scripts made through a host class's constructor belong to the host binding.
        auto* scripter = dynamic_cast<TdiCustomScripter*>(m.Machine().Host());
        if (scripter && scripter->HostBinding().FreeScriptObject(object)) return;
        RaiseRuntimeError(FillPlaceholders(error_text::CannotFreeHostObject, {object->rtClass().name()}));
    }
    // A file is closed with its error reported; the object goes either way.
    if (auto* file = dynamic_cast<TFileClass*>(owned.get())) file->CloseIfOpen();
}

}  // namespace dral::system_library
