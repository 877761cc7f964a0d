// Registration of the StrUtils library: its own script-visible class and the members on it.
#include "engine/libraries/string_utilities_library.h"

#include "engine/core/scripter.h"
#include "engine/libraries/string_utilities_library_routines.h"

namespace dral {

void TdiStrUtilsLibrary::DefineRtClass() { DefineLibraryRtClass<TdiStrUtilsLibrary>("TdiStrUtilsLibrary", "ap_StrUtils"); }

void TdiStrUtilsLibrary::Init() {
    DefineStrUtilsLibraryMembers(*Scripter().DefineClass(&rtClass()));
}

}  // namespace dral
