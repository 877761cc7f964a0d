// Test helper: calls one routine of a library class the way compiled code calls a host routine
// (arguments on the machine's stack, the routine's handler through inCallProc), so handlers read
// their arguments and write results and by-reference variables through a real machine.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "tests/engine/core/code_assembler.h"

namespace dral::testing {

class LibraryCallTest : public ::testing::Test {
protected:
    TdiClasses classes{nullptr};
    TdiClass& cls = *classes.Add();

    // Calls routine `name` with `args`; an argument that is a reference (Ref) is passed as a
    // variable, so the routine can write to the cell it names. Returns the routine's result.
    ScriptValue Call(std::string_view name, std::vector<ScriptValue> args) {
        TdiMethod* method = cls.MethodByName(name);
        if (!method) {
            ADD_FAILURE() << "no routine " << name;
            return ScriptValue();
        }
        ScriptCode code;
        CodeAssembler a{code};
        const auto n = static_cast<std::int32_t>(args.size());
        a.Prepare("Call", 0);
        // The call's object (none) goes below its arguments; the arguments of the run sit just
        // below the routine's frame.
        a.Const(kConstNull);
        for (std::int32_t i = 0; i < n; ++i) a.Op(args[i].IsReference() ? inPushVarByRef : inPushVar, i - n);
        a.Host(MachineProcOf(method->Proc()), static_cast<std::uint8_t>(n), 0, name);
        a.Op(inPushOutput, 0);
        a.Op(inRet);
        a.Finish();
        TdiVirtualMachine machine{code};
        return machine.ExecuteSubroutine(U("Call"), std::span<ScriptValue>(args));
    }

    // The message of the error the call raises; empty when it raises none.
    std::string ErrorOf(std::string_view name, std::vector<ScriptValue> args) {
        try {
            Call(name, std::move(args));
        } catch (const Exception& e) {
            return e.Message().ToUtf8();
        }
        return {};
    }

    // Reads a constant or a property without arguments through its getter.
    ScriptValue Read(std::string_view name) {
        TdiProperty* property = cls.PropertyByName(name);
        if (!property) {
            ADD_FAILURE() << "no property " << name;
            return ScriptValue();
        }
        ScriptCode code;
        CodeAssembler a{code};
        a.Prepare("Read", 0);
        a.Const(kConstNull);
        a.Host(MachineProcOf(property->Getter()), 0, 0, name);
        a.Op(inPushOutput, 0);
        a.Op(inRet);
        a.Finish();
        TdiVirtualMachine machine{code};
        return machine.ExecuteSubroutine(U("Read"));
    }
};

inline ScriptValue Ref(ScriptValue& cell) { return CreateReferenceValue(&cell); }
inline ScriptValue D(double x) { return ScriptValue::Double(x); }
inline ScriptValue I(std::int32_t x) { return ScriptValue::Integer(x); }
inline ScriptValue S(std::string_view text) { return ScriptValue::Text(UString::FromUtf8(text)); }
inline ScriptValue B(bool b) { return ScriptValue::Boolean(b); }

inline std::uint64_t Bits(const ScriptValue& v) { return std::bit_cast<std::uint64_t>(v.DoublePayload()); }
inline std::string Text(const ScriptValue& v) { return VarToStr(v).ToUtf8(); }

// Whether `error` is the runtime error the machine makes of an error raised as `message`.
inline bool RaisedWith(std::string_view error, std::string_view message) {
    constexpr std::string_view kHeader = "RUNTIME ERROR\r\n";
    return error.starts_with(kHeader) && error.substr(kHeader.size()).starts_with(message);
}

// The same kind and the same payload (doubles bit for bit), with a readable failure.
inline ::testing::AssertionResult Identical(const ScriptValue& actual, const ScriptValue& expected) {
    bool same = actual.Kind() == expected.Kind();
    if (same) {
        switch (expected.Kind()) {
            case varDouble:
            case varDate: same = Bits(actual) == Bits(expected); break;
            case varOleStr:
            case varString:
            case varUString: same = actual.TextView() == expected.TextView(); break;
            case varEmpty:
            case varNull: break;
            default: same = VarToInt64(actual) == VarToInt64(expected); break;
        }
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << VarContent(actual).ToUtf8() << ", want "
                                         << VarContent(expected).ToUtf8();
}

}  // namespace dral::testing
