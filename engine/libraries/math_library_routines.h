// The Math library's script-visible members: its routines with their handlers over the cores of
// math_routines.h and value_tests.h, and its named constants.
#pragma once

namespace dral {

class TdiClass;

// Defines on `cls` the library's routines in registration order (by-reference positions marked),
// then its constants in their order.
void DefineMathLibraryMembers(TdiClass& cls);

}  // namespace dral
