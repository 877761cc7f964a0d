// The script-level test host: scripter set-up and the run helpers.
#include "dral_test_host.h"

#include "engine/core/class_registry.h"
#include "engine/core/value_conversions.h"
#include "platform/exception.h"
#include "tests/fixtures/engine_support.h"

namespace dral::testing {

// As the main window does it: each class from its description with the public and published
// members, no renaming, no redefinition (the bulk result and utilities classes recursively, so
// their rows' classes come too); then the instances under their script names.
DralTestHost::DralTestHost() : scripter(TdiRarorezo::Create()) {
    scripter->DefineClassByRTTI(&rt::classOf<TDataAccessor>(), "", kPublicAndPublished, false, roNone);
    scripter->InternalClass()->AddObject("DRAL", &accessor);
    scripter->DefineClassByRTTI(&rt::classOf<TJSONPDFAnnotation>(), "", kPublicAndPublished, false, roNone);
    scripter->DefineClassByRTTI(&rt::classOf<TDataAccessorBulkResult>(), "", kPublicAndPublished, true, roNone);
    scripter->DefineRecordByRTTI(static_cast<const rt::RecordType*>(&rt::typeOf<TRegEx>()));
    scripter->DefineClassByRTTI(&rt::classOf<TDataAccessorUtilities>(), "", kPublicAndPublished, true, roNone);
    AppendSampleUtilities(utilities);
    scripter->InternalClass()->AddObject("Utilities", &utilities);
}

DralTestHost::~DralTestHost() = default;

void DralTestHost::Compile(std::string_view source) {
    SetSourceText(*scripter, source);
    scripter->Compile();
}

ScriptValue DralTestHost::Call(std::string_view routine) {
    return scripter->ExecuteSubroutine(UString::FromUtf8(routine));
}

std::string DralTestHost::RunScript(std::string_view source, std::string_view routine) {
    try {
        Compile(source);
        return VarToStr(Call(routine)).ToUtf8();
    } catch (const Exception& e) {
        return "error: " + e.Message().ToUtf8();
    }
}

}  // namespace dral::testing
