// Registration of the General library: its own script-visible class and the members on it.
#include "engine/libraries/system_library.h"

#include "engine/core/scripter.h"
#include "engine/libraries/system_library_routines.h"

namespace dral {

void TdiSystemLibrary::DefineRtClass() { DefineLibraryRtClass<TdiSystemLibrary>("TdiSystemLibrary", "diSystemLibrary"); }

void TdiSystemLibrary::Init() {
    TdiClass* libraryClass = Scripter().DefineClass(&rtClass());
    DefineSystemRoutines(*libraryClass);
    DefineTObjectMembers(*Scripter().DefineClass(&rt::classOf<rt::Object>()));
}

}  // namespace dral
