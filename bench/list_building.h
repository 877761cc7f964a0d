// Instruction lists built by hand for the dispatch-loop benchmarks: one instruction with its
// integer operand, a jump or call to a label resolved when the list is finished, and a routine
// counting through a loop.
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

// name(n): `setup` emits what comes before the loop, which counts local 0 from 0 to n - 1 with one
// step's work emitted by `body`; the routine has `locals` locals and returns local `result`.
template <class Setup, class Body>
void BuildCountingLoop(ScriptCode& code, const char* name, std::int32_t locals, std::int32_t result, Setup setup,
                       Body body) {
    code.DefineReferenceAddress(U(name));
    Emit(code, inPrepare, locals)->vString = U(name);
    setup();
    Emit(code, inStoreVarInteger, 0)->SetInt64(0);
    code.DefineReferenceAddress(U("loop"));
    Emit(code, inPushVar, 0);
    Emit(code, inPushVar, -1);
    Emit(code, inOperLess);
    EmitTo(code, inJumpIfFalse, "done");
    body();
    Emit(code, inPushVar, 0);
    Emit(code, inPushInteger)->SetInt64(1);
    Emit(code, inOperAdd);
    Emit(code, inStoreVar, 0);
    EmitTo(code, inJump, "loop");
    code.DefineReferenceAddress(U("done"));
    Emit(code, inPushVar, result);
    Emit(code, inRet);
    code.SetCompiled(true);
}

}  // namespace dral
