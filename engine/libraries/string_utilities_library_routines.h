// The StrUtils library's script-visible members: its routines with their handlers over the cores
// of string_utilities.h and soundex.h, the read-only WordDelimiters property and the search
// options.
#pragma once

namespace dral {

class TdiClass;

// Defines on `cls` the library's routines in registration order, then WordDelimiters, then the
// constants soDown, soMatchCase and soWholeWord.
void DefineStrUtilsLibraryMembers(TdiClass& cls);

}  // namespace dral
