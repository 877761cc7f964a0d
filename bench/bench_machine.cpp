// The dispatch loop on hand-built lists: a counting loop (instructions per second and time per
// loop step) and a loop of script-to-script calls (time per call).
#include <benchmark/benchmark.h>

#include "bench/list_building.h"
#include "engine/core/script_code.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"

namespace dral {
namespace {

// Count(n): i := 0; while i < n do i := i + 1; Result := i. Nine instructions per step.
void BM_CountingLoop(benchmark::State& state) {
    ScriptCode code;
    BuildCountingLoop(code, "Count", 1, 0, [] {}, [] {});
    TdiVirtualMachine machine(code);
    const std::int32_t n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        ScriptValue result = machine.ExecuteSubroutine(U("Count"), ScriptValue::Integer(n));
        benchmark::DoNotOptimize(result);
    }
    const double steps = static_cast<double>(state.iterations()) * n;
    state.counters["instructions/s"] = benchmark::Counter(steps * 9, benchmark::Counter::kIsRate);
    state.counters["ns/step"] =
        benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CountingLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Calls(n): for n times call Empty(i); each call pushes an argument, calls, reads the result.
void BuildCallLoop(ScriptCode& code) {
    code.DefineReferenceAddress(U("Empty"));
    Emit(code, inPrepare, 1)->vString = U("Empty");
    Emit(code, inPushVar, -1);
    Emit(code, inRet);
    code.DefineReferenceAddress(U("Calls"));
    Emit(code, inPrepare, 1)->vString = U("Calls");
    Emit(code, inStoreVarInteger, 0)->SetInt64(0);
    code.DefineReferenceAddress(U("loop"));
    Emit(code, inPushVar, 0);
    Emit(code, inPushVar, -1);
    Emit(code, inOperLess);
    EmitTo(code, inJumpIfFalse, "done");
    Emit(code, inPushVar, 0);
    EmitTo(code, inCall, "Empty")->vByte = 1;
    Emit(code, inPushOutput, 0);
    Emit(code, inPushInteger)->SetInt64(1);
    Emit(code, inOperAdd);
    Emit(code, inStoreVar, 0);
    EmitTo(code, inJump, "loop");
    code.DefineReferenceAddress(U("done"));
    Emit(code, inRet);
    code.SetCompiled(true);
}

void BM_ScriptCalls(benchmark::State& state) {
    ScriptCode code;
    BuildCallLoop(code);
    TdiVirtualMachine machine(code);
    const std::int32_t n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        ScriptValue result = machine.ExecuteSubroutine(U("Calls"), ScriptValue::Integer(n));
        benchmark::DoNotOptimize(result);
    }
    state.counters["ns/call"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                   benchmark::Counter::kIsRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScriptCalls)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A host run of a trivial routine: the cost of ExecuteSubroutine itself.
void BM_HostRun(benchmark::State& state) {
    ScriptCode code;
    BuildCallLoop(code);
    TdiVirtualMachine machine(code);
    for (auto _ : state) {
        ScriptValue result = machine.ExecuteSubroutine(U("Empty"), ScriptValue::Integer(1));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_HostRun);

}  // namespace
}  // namespace dral
