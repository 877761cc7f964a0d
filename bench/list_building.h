// Instruction lists built by hand for the dispatch-loop benchmarks: one instruction with its
// integer operand, and a jump or call to a label resolved when the list is finished.
#pragma once

#include <cstdint>

#include "engine/core/script_code.h"

namespace dral {

inline UString U(const char* text) { return UString::FromLatin1(text); }

inline TSimplifiedCode* Emit(ScriptCode& code, TInstruction op, std::int32_t operand = 0) {
    TSimplifiedCode* c = code.AppendInstruction(op);
    c->vInteger = operand;
    return c;
}

inline TSimplifiedCode* EmitTo(ScriptCode& code, TInstruction op, const char* label) {
    TSimplifiedCode* c = Emit(code, op);
    c->vInteger = code.RegisterReference(U(label));
    return c;
}

}  // namespace dral
