// System library routines called from compiled code: a hand-built loop calls IntToStr(i) through
// its registered handler a million times; a second loop has the shape of the string benchmark
// script (s := s + IntToStr(i mod 10)). The loop without the call is measured alongside.
#include <benchmark/benchmark.h>

#include "engine/core/class_registry.h"
#include "bench/list_building.h"
#include "engine/core/script_code.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/libraries/system_library_routines.h"

namespace dral {
namespace {

enum class Body { None, IntToStr, Concat };

// Loop(n): for i := 0 to n - 1 do r := IntToStr(i) (or s := s + IntToStr(i mod 10)); Result := r.
void BuildLoop(ScriptCode& code, Body body, const TMachineProc& intToStr) {
    const auto emptyText = [&] {
        Emit(code, inPushString)->vString = UString();
        Emit(code, inStoreVar, 1);
    };
    BuildCountingLoop(code, "Loop", 2, 1, emptyText, [&] {
        if (body == Body::None) return;
        if (body == Body::Concat) Emit(code, inPushVar, 1);
        Emit(code, inPushConst)->vByte = kConstNull;  // no object
        Emit(code, inPushVar, 0);
        if (body == Body::Concat) {
            Emit(code, inPushInteger)->SetInt64(10);
            Emit(code, inOperMod);
        }
        TSimplifiedCode* call = Emit(code, inCallProc, -1);
        call->SetProc(intToStr);
        call->vByte = 1;
        call->vSmallInt = 1;
        call->vString = U("IntToStr");
        Emit(code, inPushOutput, 0);
        if (body == Body::Concat) Emit(code, inOperAdd);
        Emit(code, inStoreVar, 1);
    });
}

void RunLoop(benchmark::State& state, Body body) {
    TdiClasses classes(nullptr);
    TdiClass* library = classes.Add();
    library->SetName("TdiSystemLibrary");
    DefineSystemRoutines(*library);
    const TMachineProc intToStr = MachineProcOf(library->MethodByName("IntToStr")->Proc());
    ScriptCode code;
    code.SetClasses(&classes);
    BuildLoop(code, body, intToStr);
    TdiVirtualMachine machine(code);
    const std::int32_t n = static_cast<std::int32_t>(state.range(0));
    ScriptValue args[1] = {ScriptValue::Integer(n)};
    for (auto _ : state) {
        ScriptValue result = machine.ExecuteSubroutine(U("Loop"), args);
        benchmark::DoNotOptimize(result);
    }
    const double calls = static_cast<double>(state.iterations()) * n;
    state.counters["ns/iteration"] =
        benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_IntToStrCallLoop(benchmark::State& state) { RunLoop(state, Body::IntToStr); }
BENCHMARK(BM_IntToStrCallLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ConcatIntToStrLoop(benchmark::State& state) { RunLoop(state, Body::Concat); }
BENCHMARK(BM_ConcatIntToStrLoop)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_EmptyLoopOfTheSameShape(benchmark::State& state) { RunLoop(state, Body::None); }
BENCHMARK(BM_EmptyLoopOfTheSameShape)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
