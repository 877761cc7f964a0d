// The call of an external native routine: its arguments converted by their declared type codes
// (by-reference ones through buffers the call owns), the native call, the result, and the
// by-reference arguments written back, last first, whether the call returned or raised.
#include <bit>
#include <exception>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/object_handles.h"
#include "engine/core/script_info.h"
#include "engine/core/script_unit.h"
#include "engine/core/scripter.h"
#include "engine/core/value_conversions.h"
#include "engine/core/machine_call.h"
#include "platform/placeholders.h"
#include "platform/rt/small_vector.h"

namespace dral {

namespace {

// The pointer type code every by-reference argument travels as.
constexpr std::int32_t kPointerCode = 5;
constexpr std::int32_t kClassCode = 8;
constexpr std::size_t kInlineArguments = 8;

// What one argument owns for the length of the call: the 8-byte cell a by-value address or a
// by-reference buffer points at, the text copy it passes, and the value cell of a Variant.
struct ArgumentStore {
    union {
        std::int32_t i32;
        std::uint8_t byte;
        char16_t ch;
        float flt;
        double dbl;
        std::int64_t i64;
        const void* ptr;
    } cell{.i64 = 0};
    std::string bytes;
    std::u16string wide;
    ScriptValue value;
    // The buffer a by-reference argument passed; nil for a by-value one.
    const void* buffer = nullptr;

    const void* Bytes(const UString& text) {
        bytes = text.ToUtf8();
        return bytes.c_str();
    }
    const void* Wide(const UString& text) {
        wide.assign(text.View());
        return wide.c_str();
    }
};

std::int64_t ToCurrency(double x) { return RoundToInt64(x * 10000.0); }

TdiNativeArg ByValue(TdiMachineCall& m, std::int32_t i, std::int32_t code, ArgumentStore& store) {
    TdiNativeArg arg;
    arg.Pointer = nullptr;
    switch (code) {
        case 0: case 100: case 200: case 300: arg.Integer = m.GetInputArgAsInteger(i); break;
        case 400: arg.Integer = std::bit_cast<std::int32_t>(static_cast<float>(m.GetInputArgAsFloat(i))); break;
        case 1: arg.Boolean = m.GetInputArgAsBoolean(i); break;
        case 2: case 502: case 602: arg.Char = static_cast<char>(m.GetInputArgAsChar(i) & 0xFF); break;
        case 9: case 709: case 809: arg.WideChar = m.GetInputArgAsWideChar(i); break;
        case 3: case 912: case 1012: case 1112:
            store.cell.dbl = m.GetInputArgAsFloat(i);
            arg.Pointer = &store.cell;
            break;
        case 12:
            store.cell.i64 = ToCurrency(m.GetInputArgAsFloat(i));
            arg.Pointer = &store.cell;
            break;
        case 16:
            store.cell.i64 = m.GetInputArgAsInt64(i);
            arg.Pointer = &store.cell;
            break;
        case 1212:
            store.cell.i64 = m.GetInputArgAsInteger(i);
            arg.Pointer = &store.cell;
            break;
        case 4: case 6: case 11: arg.Pointer = store.Bytes(m.GetInputArgAsString(i)); break;
        case 10: case 15: case 17: arg.Pointer = store.Wide(m.GetInputArgAsString(i)); break;
        case 5: case 14: arg.Pointer = VarToPointer(m.GetInputArg(i)); break;
        case 7: arg.Pointer = m.GetInputArgAsObject(i); break;
        case 8: arg.Pointer = m.GetInputArgAsClass(i); break;
        case 13:
            store.value = m.GetInputArg(i);
            arg.Pointer = &store.value;
            break;
        default: break;  // an empty element, which the call refuses with the code's name
    }
    return arg;
}

// The buffer a by-reference argument passes, filled from the argument; nil for a code without one.
void* Buffer(TdiMachineCall& m, std::int32_t i, std::int32_t code, ArgumentStore& store) {
    auto& cell = store.cell;
    switch (code) {
        case 0: case 100: case 200: case 300: cell.i32 = m.GetInputArgAsInteger(i); break;
        case 1: cell.byte = m.GetInputArgAsBoolean(i) ? 1 : 0; break;
        case 2: case 502: case 602: cell.ch = m.GetInputArgAsChar(i); break;
        case 9: case 709: case 809: cell.ch = m.GetInputArgAsWideChar(i); break;
        case 3: case 912: case 1012: case 1112: cell.dbl = m.GetInputArgAsFloat(i); break;
        case 400: cell.flt = static_cast<float>(m.GetInputArgAsFloat(i)); break;
        case 12: cell.i64 = ToCurrency(m.GetInputArgAsFloat(i)); break;
        case 16: cell.i64 = m.GetInputArgAsInt64(i); break;
        case 1212: cell.i64 = m.GetInputArgAsInteger(i); break;
        case 4: case 6: case 11: cell.ptr = store.Bytes(m.GetInputArgAsString(i)); break;
        case 10: case 15: case 17: cell.ptr = store.Wide(m.GetInputArgAsString(i)); break;
        case 5: case 14: cell.ptr = VarToPointer(m.GetInputArg(i)); break;
        case 7: cell.ptr = m.GetInputArgAsObject(i); break;
        case 8: cell.ptr = m.GetInputArgAsClass(i); break;
        case 13:
            store.value = m.GetInputArg(i);
            return &store.value;
        default: return nullptr;
    }
    return &cell;
}

UString TextAt(const char* text) { return text ? UString::FromUtf8(text) : UString(); }
UString TextAt(const char16_t* text) { return text ? UString(text) : UString(); }

// A class address becomes the handle of its registry entry; any other address is nil, so no
// address a native routine hands back is ever taken for a class it is not.
ScriptValue ClassToVar(TdiScript& unit, const void* address) {
    if (TdiClasses* classes = address ? unit.Classes() : nullptr)
        for (int i = 0; i < classes->Count(); ++i)
            if (TdiClass* entry = classes->GetItem(i); static_cast<const void*>(entry->ClassRef()) == address)
                return ObjectToVar(static_cast<rt::Object*>(entry));
    return ObjectToVar(nullptr);
}

// The value the routine left in a by-reference buffer.
ScriptValue WrittenBack(TdiScript& unit, std::int32_t code, const ArgumentStore& store) {
    const auto& cell = store.cell;
    switch (code) {
        case 0: case 100: case 200: case 300: return ScriptValue::Integer(cell.i32);
        case 1: return ScriptValue::Boolean(cell.byte != 0);
        case 2: case 502: case 602: case 9: case 709: case 809: return ScriptValue::Text(UString(1, cell.ch));
        case 3: case 912: case 1012: case 1112: return ScriptValue::Double(cell.dbl);
        case 400: return ScriptValue::Double(cell.flt);
        case 12: return ScriptValue::CurrencyScaled(cell.i64);
        case 16: return ScriptValue::Int64(cell.i64);
        case 1212: return ScriptValue::Double(static_cast<double>(cell.i64));
        case 4: case 11: return ScriptValue::Text(TextAt(static_cast<const char*>(cell.ptr)));
        case 15: case 17: return ScriptValue::Text(TextAt(static_cast<const char16_t*>(cell.ptr)));
        // Only an address the live-object table knows becomes a handle; anything else is nil.
        case 7: return ObjectToVar(cell.ptr);
        case 8: return ClassToVar(unit, cell.ptr);
        case 13: return store.value;
        default: return PointerToVar(cell.ptr);  // 5, 6, 10, 14
    }
}

}  // namespace

void TdiRoutineInfo::DispatchDllCall(TdiMachineCall& call) {
    TdiScriptInfo* info = ScriptInfo();
    TdiScript* unit = info ? info->Script() : nullptr;
    TdiCustomScripter* scripter = unit ? unit->Scripter() : nullptr;
    if (!scripter || !scripter->AllowDLLCalls())
        RaiseRuntimeError(UString(FillPlaceholders(error_text::DllCallsNotAllowed, {FName.View()})));

    const std::int32_t count = FVariables.Count() - (FIsFunction ? 1 : 0);
    const TdiVariableInfo* resultVariable = FIsFunction ? FVariables.GetItem(count) : nullptr;
    const std::int32_t resultCode = resultVariable ? resultVariable->SystemType() : 0;
    const auto n = static_cast<std::size_t>(count < 0 ? 0 : count);
    // Filled to their size before any element points into the stores, which then stay put;
    // up to eight arguments nothing is allocated.
    rt::SmallVector<ArgumentStore, kInlineArguments> stores;
    rt::SmallVector<TdiNativeArg, kInlineArguments> values;
    rt::SmallVector<std::int32_t, kInlineArguments> types;
    rt::SmallVector<std::int32_t, kInlineArguments> declared;
    for (std::size_t i = 0; i < n; ++i) {
        stores.emplace_back();
        values.push_back(TdiNativeArg{.Pointer = nullptr});
        types.push_back(0);
        declared.push_back(0);
    }
    std::exception_ptr failure;
    ScriptValue result;
    try {
        for (std::size_t i = 0; i < n; ++i) {
            const TdiVariableInfo& argument = *FVariables.GetItem(static_cast<std::int32_t>(i));
            const auto index = static_cast<std::int32_t>(i);
            declared[i] = argument.SystemType();
            if (argument.Modifier() == moVar) {
                types[i] = kPointerCode;
                stores[i].buffer = values[i].Pointer = Buffer(call, index, declared[i], stores[i]);
            } else {
                types[i] = declared[i];
                values[i] = ByValue(call, index, declared[i], stores[i]);
            }
        }
        if (!CallDllFunction)
            throw Exception(UString(FillPlaceholders(error_text::CannotLoadLibrary, {FExternalDll.View()})));
        result = CallDllFunction(FExternalDll, FExternalName, values, types, resultCode, FCallingConvention,
                                 &FNativeCallCache);
    } catch (...) {
        failure = std::current_exception();
    }

    // The write-back runs also after a failure. Its own errors never replace an earlier one:
    // the first error raised wins, and every buffer is released with the stores.
    for (std::size_t k = n; k-- > 0;) {
        if (!stores[k].buffer) continue;
        try {
            call.SetInputArg(static_cast<std::int32_t>(k), WrittenBack(*unit, declared[k], stores[k]));
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
    if (!FIsFunction) return;
    if (resultCode == kClassCode) result = ClassToVar(*unit, reinterpret_cast<const void*>(VarToInt64(result)));
    call.ReturnOutputArg(result);
}

}  // namespace dral
