// Registration of the standard libraries with the process-wide library list.
#include "engine/libraries/library_startup.h"

#include "engine/core/scripter_library.h"
#include "engine/libraries/math_library.h"
#include "engine/libraries/string_utilities_library.h"
#include "engine/libraries/system_library.h"

namespace dral {

void StartEngineLibraries() {
    // The lambda initializes a function-local static, so the three registrations run exactly once
    // and concurrent first callers wait until they finish.
    static const bool started = [] {
        RegisterScripterLibrary(LibraryClassOf<TdiSystemLibrary>(), false);
        RegisterScripterLibrary(LibraryClassOf<TdiMathLibrary>(), false);
        RegisterScripterLibrary(LibraryClassOf<TdiStrUtilsLibrary>(), false);
        return true;
    }();
    (void)started;
}

}  // namespace dral
