// Registration of the StrUtils library: its own script-visible class and the members on it.
#include "engine/libraries/string_utilities_library.h"

#include "engine/core/scripter.h"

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
    TdiClass* libraryClass = Scripter().DefineClass(&rtClass());
    (void)libraryClass;
}

}  // namespace dral
