// The test host of the host object: the workbench's script host (`TScriptHost`: a Pascal
// scripter with DRAL, State, DynamicUIConfiguration, the sample `Utilities` object, the
// annotation, bulk result and utilities classes, the TRegEx record and the constants) with its
// project under the recording fixture. Script-level tests of every host operation group run
// their scripts through it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/value.h"
#include "engine/languages/scripter_language.h"
#include "host_fixture.h"
#include "project/data_accessor_utilities.h"
#include "project/script_host.h"

namespace dral::testing {

// The script host with the dialog its project reports to: made before the fixture over them,
// gone after it.
struct ScriptHostParts {
    RecordingMessageDialog hostMessages;
    TScriptHost scriptHost{hostMessages};
};

class DralTestHost : private ScriptHostParts, public HostFixture {
public:
    // How compile and runtime errors end: raised with the engine's own message (and no log
    // line), or as the workbench reports them (a log line, OnScriptError, the silent abort).
    enum class Errors { Raised, Reported };

    explicit DralTestHost(Errors errors = Errors::Raised);
    ~DralTestHost();

    // Compiles `source` as the scripter's current script; a compile error raises.
    void Compile(std::string_view source);
    // Runs routine `routine` of the compiled script and returns its result.
    ScriptValue Call(std::string_view routine);
    // Compiles `source` and runs `routine`; a compile or runtime error is answered with its
    // message (prefixed "error: "), a result with its text.
    std::string RunScript(std::string_view source, std::string_view routine = "Main");

    TScriptHost& host;
    TDataAccessorUtilities& utilities;
    TdiRarorezo* const scripter;  // the script host's
    // With reported errors: the message of the last one.
    std::string lastError;
};

}  // namespace dral::testing
