// Registration of the Math library: its own script-visible class and the members on it.
#include "engine/libraries/math_library.h"

#include "engine/core/scripter.h"
#include "engine/libraries/math_library_routines.h"

namespace dral {

void TdiMathLibrary::DefineRtClass() { DefineLibraryRtClass<TdiMathLibrary>("TdiMathLibrary", "ap_Math"); }

void TdiMathLibrary::Init() {
    DefineMathLibraryMembers(*Scripter().DefineClass(&rtClass()));
}

}  // namespace dral
