// Registration of the StrUtils library: its own script-visible class and the members on it.
#include "engine/libraries/string_utilities_library.h"

#include "engine/core/scripter.h"
#include "engine/libraries/string_utilities_library_routines.h"

namespace dral {

void TdiStrUtilsLibrary::DefineRtClass() {
    static const bool defined = [] {
        TdiRarorezoLibrary::DefineRtClass();
        rt::ClassBuilder<TdiStrUtilsLibrary, TdiRarorezoLibrary>("TdiStrUtilsLibrary", "ap_StrUtils");
        return true;
    }();
    (void)defined;
}

void TdiStrUtilsLibrary::Init() {
    DefineStrUtilsLibraryMembers(*Scripter().DefineClass(&rtClass()));
}

}  // namespace dral
