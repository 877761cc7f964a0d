// A readable listing of an instruction list: one line per instruction with its index, operation
// name and the operands that operation uses. Golden tests of the compilers compare these
// listings, and a trace of the machine prints single lines of it.
#pragma once

#include <string>

#include "engine/core/script_code.h"
#include "engine/core/simplified_code.h"

namespace dral {

// One instruction without index or line break, e.g. "inPushInteger 5" or "inJump ->7". A set
// position shows as "@row:col" once expanded, else as "@<character position>".
std::string DumpInstruction(const TSimplifiedCode& code, bool expandedPositions = true);
// Every instruction of the unit, "NNNN " + DumpInstruction + "\n" each; with `quickShapes`, an
// instruction that starts a fused operation of linked code ends in " quick:" and its shape's name
// (quick_shapes.h).
std::string DumpCode(const ScriptCode& script, bool quickShapes = false);

}  // namespace dral
