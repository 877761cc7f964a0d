// Element access and text appends in the dispatch loop, on hand-built lists: a loop writing and
// reading one array element per step, and a loop appending one character to a text per step
// (s := s + 'x', which should cost the same per step however long s has grown).
#include <benchmark/benchmark.h>

#include "bench/list_building.h"
#include "engine/core/script_code.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"

namespace dral {
namespace {

void RunLoop(benchmark::State& state, ScriptCode& code, const char* perStep) {
    TdiVirtualMachine machine(code);
    const std::int32_t n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        ScriptValue result = machine.ExecuteSubroutine(U("Run"), ScriptValue::Integer(n));
        benchmark::DoNotOptimize(result);
    }
    state.counters[perStep] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Local 1 := array[n]; each step a[i] := i, then reads a[i].
void BM_ArrayElementWriteAndRead(benchmark::State& state) {
    ScriptCode code;
    BuildCountingLoop(
        code, "Run", 2, 1,
        [&] {
            Emit(code, inPushVar, -1);
            Emit(code, inInitArray);
            Emit(code, inStoreVar, 1);
            Emit(code, inDrop, 1);
        },
        [&] {
            Emit(code, inPushVar, 0);
            Emit(code, inPushVar, 0);
            Emit(code, inStoreIdxVar, 1)->vByte = 1;
            Emit(code, inPushVar, 0);
            Emit(code, inPushIdxVar, 1)->vByte = 1;
            Emit(code, inDrop, 1);
        });
    RunLoop(state, code, "ns/step");
}
BENCHMARK(BM_ArrayElementWriteAndRead)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Local 1 := ''; each step s := s + 'x'.
void BM_TextAppend(benchmark::State& state) {
    ScriptCode code;
    BuildCountingLoop(
        code, "Run", 2, 1,
        [&] {
            Emit(code, inPushString)->vString = UString();
            Emit(code, inStoreVar, 1);
        },
        [&] {
            Emit(code, inPushVar, 1);
            Emit(code, inPushString)->vString = U("x");
            Emit(code, inOperAdd);
            Emit(code, inStoreVar, 1);
        });
    RunLoop(state, code, "ns/append");
}
BENCHMARK(BM_TextAppend)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
