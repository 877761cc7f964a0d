// What the library classes share: the registration record of one routine, the loop that defines
// a table of them on a class, and the argument readers and result writers their handlers use.
// Handlers read arguments with the call's GetInputArgAs* accessors (machine_call.h); the readers
// here are the ones the call has no accessor for (the platform's float and Boolean conversions,
// the direct string cast, left-out arguments).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/machine_proc.h"
#include "engine/core/type_kind.h"
#include "engine/core/value.h"

namespace dral {

class TdiClass;
class TdiMachineCall;

namespace rt {
class ClassType;
}

// The 0-based positions of the arguments that must be variables and receive values.
class ByRefArgs {
public:
    ByRefArgs() = default;
    ByRefArgs(std::initializer_list<std::uint8_t> positions) {
        for (std::uint8_t position : positions) positions_.at(count_++) = position;
    }
    std::span<const std::uint8_t> Positions() const { return {positions_.data(), count_}; }

private:
    std::array<std::uint8_t, 4> positions_{};
    std::uint8_t count_ = 0;
};

// One routine as a library registers it: argument count, how many trailing arguments may be
// left out, result kind, handler, the argument text code insight shows, the by-reference
// arguments and the class of an object result.
struct LibraryRoutine {
    const char* name;
    std::int32_t argCount;
    std::int32_t defaultArgCount;
    TdiTypeKind resultKind;
    TMachineProc proc;
    const char* hints;
    ByRefArgs byRef{};
    const rt::ClassType* resultClass = nullptr;
};

// Defines every routine on `cls` in table order (a name defined again replaces the earlier one)
// and marks its by-reference positions.
void DefineLibraryRoutines(TdiClass& cls, std::span<const LibraryRoutine> routines);

namespace library {

// Argument `i` of the running call, a reference followed, read with the platform's conversions:
// numbers as they are and text parsed (Null and unreadable text raise). GetInputArgAsFloat is
// the engine's host-argument conversion instead.
double FloatArg(const TdiMachineCall& m, std::int32_t i);
// GetInputArgAsInteger, or `fallback` when the call left the argument out.
std::int32_t IntegerArgOr(const TdiMachineCall& m, std::int32_t i, std::int32_t fallback);
// The platform's condition test (any number but 0 is True; Null raises).
bool BooleanArg(const TdiMachineCall& m, std::int32_t i);
// The direct cast to a UTF-16 string, which refuses Null.
UString StringCastArg(const TdiMachineCall& m, std::int32_t i);
// Whether the call passed argument `i`; a left-out trailing argument is not on the stack.
bool HasArg(const TdiMachineCall& m, std::int32_t i);

void ReturnFloat(TdiMachineCall& m, double value);
void ReturnInteger(TdiMachineCall& m, std::int32_t value);
void ReturnBoolean(TdiMachineCall& m, bool value);
void ReturnText(TdiMachineCall& m, UString value);

// Argument `i` read by the C++ type of a routine's parameter: double with FloatArg, the integer
// types with GetInputArgAsInteger, UString with GetInputArgAsString, ScriptValue as it is.
template <class T>
T ReadArg(const TdiMachineCall& m, std::int32_t i);
template <>
inline double ReadArg<double>(const TdiMachineCall& m, std::int32_t i) { return FloatArg(m, i); }
template <>
std::int32_t ReadArg<std::int32_t>(const TdiMachineCall& m, std::int32_t i);
template <>
std::uint32_t ReadArg<std::uint32_t>(const TdiMachineCall& m, std::int32_t i);
template <>
ScriptValue ReadArg<ScriptValue>(const TdiMachineCall& m, std::int32_t i);
template <>
UString ReadArg<UString>(const TdiMachineCall& m, std::int32_t i);

inline void ReturnValue(TdiMachineCall& m, double v) { ReturnFloat(m, v); }
inline void ReturnValue(TdiMachineCall& m, std::int32_t v) { ReturnInteger(m, v); }
inline void ReturnValue(TdiMachineCall& m, bool v) { ReturnBoolean(m, v); }
inline void ReturnValue(TdiMachineCall& m, UString v) { ReturnText(m, std::move(v)); }

template <class R, class... A, std::size_t... I>
void CallWithArgs(R (*f)(A...), TdiMachineCall& m, std::index_sequence<I...>) {
    // A braced list reads the arguments left to right, so a conversion error names the first
    // argument that fails.
    std::tuple<std::remove_cvref_t<A>...> args{ReadArg<std::remove_cvref_t<A>>(m, static_cast<std::int32_t>(I))...};
    ReturnValue(m, std::apply(f, std::move(args)));
}

template <class R, class... A>
void CallWithArgs(R (*f)(A...), TdiMachineCall& m) {
    CallWithArgs(f, m, std::index_sequence_for<A...>{});
}

// The handler of a routine that reads every argument by its C++ type and returns the result:
// `Routine<&math::Hypot>`. Routines with optional arguments or special readings have handlers
// of their own.
template <auto F>
void Routine(TdiMachineCall& m) {
    CallWithArgs(F, m);
}

template <auto F>
TMachineProc RoutineProc() {
    return MakeMachineProc<&Routine<F>>();
}

}  // namespace library
}  // namespace dral
