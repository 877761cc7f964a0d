// Native calls through dlopen/dlsym and libffi, with the call interface of a routine kept in its
// cache between calls.
#include "engine/languages/native_library_calls.h"

#include <dlfcn.h>
#include <ffi.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "engine/core/error_texts.h"
#include "engine/core/object_handles.h"
#include "engine/core/script_info.h"
#include "platform/exception.h"
#include "platform/placeholders.h"
#include "platform/rt/small_vector.h"

namespace dral {

namespace {

// Up to this many arguments a call allocates nothing.
constexpr std::size_t kInlineArguments = 8;

[[noreturn]] void Fail(std::string_view pattern, std::initializer_list<std::string_view> args) {
    throw Exception(UString::FromUtf8(FillPlaceholders(pattern, args)));
}

// The native type an argument of this code is passed as; nil for a code that cannot be passed.
ffi_type* ArgumentType(std::int32_t code) {
    switch (code) {
        case 0: case 100: return &ffi_type_sint32;
        case 200: case 300: return &ffi_type_uint32;
        case 400: return &ffi_type_float;
        case 1: case 502: return &ffi_type_uint8;
        case 2: case 602: return &ffi_type_sint8;
        case 9: case 709: return &ffi_type_uint16;
        case 809: return &ffi_type_sint16;
        case 3: case 912: case 1012: case 1112: return &ffi_type_double;
        case 12: case 16: case 1212: return &ffi_type_sint64;
        case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 13: case 15: case 17: return &ffi_type_pointer;
        default: return nullptr;  // 14 (interface), -1 (unknown type name) and codes without a row
    }
}

// Codes whose element holds the address of the 8 bytes passed.
bool PassesAddressedValue(std::int32_t code) {
    switch (code) {
        case 3: case 912: case 1012: case 1112: case 12: case 16: case 1212: return true;
        default: return false;
    }
}

ffi_type* ResultType(std::int32_t code) {
    switch (code) {
        case 1: case 502: return &ffi_type_uint8;
        case 2: case 602: return &ffi_type_sint8;
        case 9: case 709: return &ffi_type_uint16;
        case 809: return &ffi_type_sint16;
        case 200: case 300: return &ffi_type_uint32;
        case 400: return &ffi_type_float;
        case 3: case 912: case 1012: case 1112: return &ffi_type_double;
        case 12: case 16: case 1212: return &ffi_type_sint64;
        case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 13: case 15: case 17: return &ffi_type_pointer;
        default: return &ffi_type_sint32;
    }
}

// Room for any one native value; libffi widens small integer results to a full register.
union NativeSlot {
    ffi_arg unsignedWord;
    ffi_sarg signedWord;
    std::int32_t i32;
    std::uint32_t u32;
    std::uint8_t u8;
    std::int8_t i8;
    std::uint16_t u16;
    std::int16_t i16;
    float flt;
    double dbl;
    std::int64_t i64;
    const void* ptr;
};

NativeSlot ArgumentSlot(std::int32_t code, const TdiNativeArg& value) {
    NativeSlot slot{.i64 = 0};
    switch (code) {
        case 0: case 100: slot.i32 = value.Integer; break;
        case 200: case 300: slot.u32 = static_cast<std::uint32_t>(value.Integer); break;
        case 400: slot.flt = std::bit_cast<float>(value.Integer); break;
        case 1: slot.u8 = value.Boolean ? 1 : 0; break;
        case 502: slot.u8 = static_cast<std::uint8_t>(value.Char); break;
        case 2: case 602: slot.i8 = static_cast<std::int8_t>(value.Char); break;
        case 9: case 709: slot.u16 = static_cast<std::uint16_t>(value.WideChar); break;
        case 809: slot.i16 = static_cast<std::int16_t>(value.WideChar); break;
        case 3: case 912: case 1012: case 1112: slot.dbl = *static_cast<const double*>(value.Pointer); break;
        case 12: case 16: case 1212: slot.i64 = *static_cast<const std::int64_t*>(value.Pointer); break;
        default: slot.ptr = value.Pointer; break;
    }
    return slot;
}

UString Utf8At(const void* address) {
    return address ? UString::FromUtf8(static_cast<const char*>(address)) : UString();
}
UString Utf16At(const void* address) {
    return address ? UString(static_cast<const char16_t*>(address)) : UString();
}

ScriptValue ResultValue(std::int32_t code, const NativeSlot& slot) {
    switch (code) {
        case 1: return ScriptValue::Boolean(static_cast<std::uint8_t>(slot.unsignedWord) != 0);
        case 2: return ScriptValue::Text(UString(1, static_cast<char16_t>(static_cast<std::uint8_t>(slot.unsignedWord))));
        case 9: return ScriptValue::Text(UString(1, static_cast<char16_t>(slot.unsignedWord)));
        case 3: case 912: case 1012: return ScriptValue::Double(slot.dbl);
        case 1112: return ScriptValue::Date(slot.dbl);
        case 400: return ScriptValue::Double(slot.flt);
        case 1212: return ScriptValue::Double(static_cast<double>(slot.i64));
        case 12: return ScriptValue::CurrencyScaled(slot.i64);
        case 16: return ScriptValue::Int64(slot.i64);
        case 200: case 300: return ScriptValue::LongWord(static_cast<std::uint32_t>(slot.unsignedWord));
        case 502: return ScriptValue::Byte(static_cast<std::uint8_t>(slot.unsignedWord));
        case 602: return ScriptValue::ShortInt(static_cast<std::int8_t>(slot.signedWord));
        case 709: return ScriptValue::Word(static_cast<std::uint16_t>(slot.unsignedWord));
        case 809: return ScriptValue::Smallint(static_cast<std::int16_t>(slot.signedWord));
        // A script cannot hold an address, only the handle of a live object found at it.
        case 5: case 7: case 13: return ObjectToVar(slot.ptr);
        case 8: return ScriptValue::Int64(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(slot.ptr)));
        // A one-byte text; a routine declared to return a text (17) gives the address of one.
        case 4: case 6: case 11: case 17: return ScriptValue::Text(Utf8At(slot.ptr));
        case 10: case 15: return ScriptValue::Text(Utf16At(slot.ptr));
        default: return ScriptValue::Integer(static_cast<std::int32_t>(slot.signedWord));
    }
}

// The library already in the process, else loaded now; it stays loaded either way.
void* LibraryHandle(const UString& fileName) {
    const std::string file = fileName.ToUtf8();
    // An empty name would give the program itself, and an embedded zero another file.
    if (file.empty() || file.find('\0') != std::string::npos) return nullptr;
    if (void* loaded = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD)) return loaded;
    return ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// The prepared call of one export with one list of codes.
class CallInterface : public TNativeCallCache {
public:
    CallInterface(const UString& fileName, const UString& exportName, std::span<const std::int32_t> types,
                  std::int32_t resultType, void* function)
        : file_(fileName), export_(exportName), types_(types.begin(), types.end()), result_(resultType),
          function_(function) {}

    bool Matches(const UString& fileName, const UString& exportName, std::span<const std::int32_t> types,
                 std::int32_t resultType) const {
        return result_ == resultType && std::ranges::equal(types_, types) && file_ == fileName && export_ == exportName;
    }

    // Fails for the first code that cannot be passed, naming it.
    void Prepare() {
        argTypes_.reserve(types_.size());
        for (std::size_t i = 0; i < types_.size(); ++i) {
            ffi_type* type = ArgumentType(types_[i]);
            if (!type) Unsupported(i);
            argTypes_.push_back(type);
        }
        prepared_ = ::ffi_prep_cif(&cif_, FFI_DEFAULT_ABI, static_cast<unsigned>(argTypes_.size()), ResultType(result_),
                                   argTypes_.data()) == FFI_OK;
    }

    ScriptValue Call(std::span<const TdiNativeArg> values) {
        rt::SmallVector<NativeSlot, kInlineArguments> slots;
        rt::SmallVector<void*, kInlineArguments> addresses;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A code that reads an address cannot read it from an empty element.
            if (PassesAddressedValue(types_[i]) && !values[i].Pointer) Unsupported(i);
            slots.push_back(ArgumentSlot(types_[i], values[i]));
        }
        // Taken once the slots no longer move.
        for (NativeSlot& slot : slots) addresses.push_back(&slot);
        if (!prepared_) Fail(error_text::CannotLoadLibrary, {file_.ToUtf8()});
        NativeSlot result{.i64 = 0};
        ::ffi_call(&cif_, FFI_FN(function_), &result, addresses.data());
        return ResultValue(result_, result);
    }

private:
    [[noreturn]] void Unsupported(std::size_t i) const {
        Fail(error_text::NativeArgumentNotSupported, {std::to_string(i), TypeConst(types_[i]).ToUtf8()});
    }

    UString file_;
    UString export_;
    std::vector<std::int32_t> types_;
    std::int32_t result_;
    void* function_;
    std::vector<ffi_type*> argTypes_;
    ffi_cif cif_{};
    bool prepared_ = false;
};

}  // namespace

ScriptValue CallNativeLibraryFunction(const UString& fileName, const UString& exportName,
                                      std::span<const TdiNativeArg> values, std::span<const std::int32_t> types,
                                      std::int32_t resultType, TdiCallingConvention convention,
                                      std::unique_ptr<TNativeCallCache>* cache) {
    auto* cached = cache ? dynamic_cast<CallInterface*>(cache->get()) : nullptr;
    if (cached && values.size() == types.size() && convention != ccSafeCall &&
        cached->Matches(fileName, exportName, types, resultType))
        return cached->Call(values);

    void* library = LibraryHandle(fileName);
    if (!library) Fail(error_text::CannotLoadLibrary, {fileName.ToUtf8()});
    const std::string name = exportName.ToUtf8();
    void* function = name.find('\0') == std::string::npos ? ::dlsym(library, name.c_str()) : nullptr;
    if (!function) Fail(error_text::FunctionNotFoundInLibrary, {name, fileName.ToUtf8()});
    if (values.size() != types.size())
        Fail(error_text::NativeArgumentCountMismatch, {std::to_string(values.size()), std::to_string(types.size())});

    auto call = std::make_unique<CallInterface>(fileName, exportName, types, resultType, function);
    call->Prepare();
    // The one calling convention of the platform serves every other ordinal.
    if (convention == ccSafeCall) Fail(error_text::SafecallNotSupported, {});
    ScriptValue result = call->Call(values);
    if (cache) *cache = std::move(call);
    return result;
}

void StartNativeLibraryCalls() { CallDllFunction = &CallNativeLibraryFunction; }

}  // namespace dral
