// The test host of the host object: a Pascal scripter with DRAL registered over a project
// fixture, the way the workbench's main window sets it up (with the annotation, bulk result and
// utilities classes, the TRegEx record and the sample `Utilities` object). Script-level tests of
// every host operation group run their scripts through it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/value.h"
#include "engine/languages/scripter_language.h"
#include "host_fixture.h"
#include "project/data_accessor_utilities.h"

namespace dral::testing {

class DralTestHost : public HostFixture {
public:
    DralTestHost();
    ~DralTestHost();

    // Compiles `source` as the scripter's current script; a compile error raises.
    void Compile(std::string_view source);
    // Runs routine `routine` of the compiled script and returns its result.
    ScriptValue Call(std::string_view routine);
    // Compiles `source` and runs `routine`; a compile or runtime error is answered with its
    // message (prefixed "error: "), a result with its text.
    std::string RunScript(std::string_view source, std::string_view routine = "Main");

    TDataAccessorUtilities utilities;
    std::unique_ptr<TdiRarorezo> scripter;
};

}  // namespace dral::testing
