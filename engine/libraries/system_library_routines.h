// The members of the system library ("General"): its 90 routines and five read-only properties
// on the library's registry class, and `Create` and `Free` on `TObject`.
#pragma once

namespace dral {

class TdiClass;

// Defines the routines in their registration order, each with its argument count, optional
// arguments, result kind, by-reference positions and parameter hints, then the properties
// LastExceptionMessage, LastExceptionHelpContext, LastExceptionClassName, LastExceptionLine and
// LastExceptionCol. Defining again replaces each member.
void DefineSystemRoutines(TdiClass& libraryClass);

// `Create` (class method, builds the class through its registered factory) and `Free` (frees
// only objects scripts made).
void DefineTObjectMembers(TdiClass& objectClass);

}  // namespace dral
