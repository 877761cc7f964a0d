// The script-level test host: the script host under the recording fixture, and the run helpers.
#include "dral_test_host.h"

#include "engine/core/value_conversions.h"
#include "platform/exception.h"
#include "tests/fixtures/engine_support.h"

namespace dral::testing {

DralTestHost::DralTestHost(Errors errors)
    : HostFixture(hostMessages, scriptHost.Project(), scriptHost.Accessor()),
      host(scriptHost),
      utilities(scriptHost.Utilities()),
      scripter(&scriptHost.Scripter()) {
    host.OnScriptError = {[](void* self, const std::string& message, int, int) {
                              static_cast<DralTestHost*>(self)->lastError = message;
                          },
                          this};
    if (errors == Errors::Raised) {
        scripter->OnCompileError = {};
        scripter->OnRuntimeError = {};
    }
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
    lastError.clear();
    try {
        Compile(source);
        return VarToStr(Call(routine)).ToUtf8();
    } catch (const Exception& e) {
        // A reported error ended the run with the silent abort; its own message says more.
        return "error: " + (lastError.empty() ? e.Message().ToUtf8() : lastError);
    }
}

}  // namespace dral::testing
