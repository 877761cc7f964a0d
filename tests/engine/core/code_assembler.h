// Test helper: builds instruction lists by hand through the code-building operations, one call
// per instruction, with labels by name, so a test's list reads like its listing.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/machine_proc.h"
#include "engine/core/script_code.h"
#include "engine/core/value.h"
#include "platform/ustring.h"
#include "tests/fixtures/engine_support.h"

namespace dral::testing {

inline UString U(std::string_view text) { return UString::FromUtf8(text); }

class CodeAssembler {
public:
    explicit CodeAssembler(ScriptCode& code) : code_(code) {}

    TSimplifiedCode& Op(TInstruction op, std::int32_t operand = 0) {
        TSimplifiedCode* code = code_.AppendInstruction(op);
        code->vInteger = operand;
        return *code;
    }
    TSimplifiedCode& Int(std::int64_t value) {
        TSimplifiedCode& code = Op(inPushInteger);
        code.SetInt64(value);
        return code;
    }
    TSimplifiedCode& Dbl(double value) {
        TSimplifiedCode& code = Op(inPushDouble);
        code.SetDouble(value);
        return code;
    }
    TSimplifiedCode& Str(std::string_view text) {
        TSimplifiedCode& code = Op(inPushString);
        code.vString = U(text);
        return code;
    }
    TSimplifiedCode& Const(std::uint8_t index) {
        TSimplifiedCode& code = Op(inPushConst);
        code.vByte = index;
        return code;
    }
    // An instruction whose vInteger refers to a label.
    TSimplifiedCode& To(TInstruction op, std::string_view label) {
        TSimplifiedCode& code = Op(op);
        code.vInteger = code_.RegisterReference(U(label));
        return code;
    }
    void Label(std::string_view name) { code_.DefineReferenceAddress(U(name)); }
    // Routine prologue: the routine's label and its inPrepare.
    TSimplifiedCode& Prepare(std::string_view name, std::int32_t locals) {
        Label(name);
        TSimplifiedCode& code = Op(inPrepare, locals);
        code.vString = U(name);
        return code;
    }
    TSimplifiedCode& Call(std::string_view name, std::uint8_t argCount) {
        TSimplifiedCode& code = To(inCall, name);
        code.vByte = argCount;
        code.vString = U(name);
        return code;
    }
    // A host call bound to `proc`; the object is taken from the stack (vInteger -1: no fixed
    // object). argCount 255 makes it a property write.
    TSimplifiedCode& Host(TMachineProc proc, std::uint8_t argCount, std::int32_t indexes = 0,
                          std::string_view name = "Member") {
        TSimplifiedCode& code = Op(inCallProc, -1);
        code.SetProc(proc);
        code.vByte = argCount;
        code.vInteger1 = indexes;
        code.vSmallInt = argCount == 255 ? 0 : 1;
        code.vString = U(name);
        return code;
    }
    // Try statement: vInteger -> handler label, vInteger2 -> end label (filled by Finish).
    TSimplifiedCode& Try(TInstruction op, std::string_view handler, std::string_view end) {
        TSimplifiedCode& code = To(op, handler);
        seconds_.push_back({&code, U(end)});
        return code;
    }
    // Resolves second targets and marks the code compiled.
    void Finish() {
        for (auto& [code, label] : seconds_) {
            pLabelSpec spec = code_.FindLabelSpec(label);
            code->SetInteger2(spec ? spec->Address + 1 : -1);
        }
        seconds_.clear();
        code_.SetCompiled(true);
    }

private:
    ScriptCode& code_;
    std::vector<std::pair<TSimplifiedCode*, UString>> seconds_;
};

// A class-member call without class, arguments or indexes: pops nothing, runs `callback`.
inline TSimplifiedCode& Probe(CodeAssembler& a, Callback& callback) {
    TSimplifiedCode& code = a.Op(inCallClassProc, -1);
    code.SetProc(callback.Proc());
    return code;
}

// Function Add(x, y): Result := x + y.
inline void AssembleAdd(CodeAssembler& a) {
    a.Prepare("Add", 1);
    a.Op(inPushVar, -2);
    a.Op(inPushVar, -1);
    a.Op(inOperAdd);
    a.Op(inStoreVar, 0);
    a.Op(inPushVar, 0);
    a.Op(inRet);
}

}  // namespace dral::testing
