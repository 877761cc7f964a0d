// Script value costs: copying scalars and texts, integer arithmetic and comparison on the fast
// path, and text concatenation with and without the in-place append.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/value.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_operations.h"

namespace dral {
namespace {

void BM_CopyInteger(benchmark::State& state) {
    std::vector<ScriptValue> slots(64, IntToScriptValue(42));
    std::size_t i = 0;
    for (auto _ : state) {
        slots[(i + 1) & 63] = slots[i & 63];
        ++i;
        benchmark::DoNotOptimize(slots.data());
    }
}
BENCHMARK(BM_CopyInteger);

void BM_CopyText(benchmark::State& state) {
    std::vector<ScriptValue> slots(64, StringToScriptValue(u"some text of a script"));
    std::size_t i = 0;
    for (auto _ : state) {
        slots[(i + 1) & 63] = slots[i & 63];
        ++i;
        benchmark::DoNotOptimize(slots.data());
    }
}
BENCHMARK(BM_CopyText);

void BM_MoveText(benchmark::State& state) {
    ScriptValue a = StringToScriptValue(u"some text of a script");
    ScriptValue b;
    for (auto _ : state) {
        b = std::move(a);
        a = std::move(b);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_MoveText);

void BM_IntegerAdd(benchmark::State& state) {
    ScriptValue sum = IntToScriptValue(0);
    ScriptValue one = IntToScriptValue(1);
    for (auto _ : state) {
        sum = ScriptValueAdd(sum, one);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_IntegerAdd);

void BM_IntegerLessThan(benchmark::State& state) {
    ScriptValue a = IntToScriptValue(5);
    ScriptValue b = IntToScriptValue(7);
    for (auto _ : state) {
        bool less = ScriptValueLess(a, b);
        benchmark::DoNotOptimize(less);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_IntegerLessThan);

void BM_DoubleAdd(benchmark::State& state) {
    ScriptValue sum = DoubleToScriptValue(0);
    ScriptValue step = DoubleToScriptValue(0.5);
    for (auto _ : state) {
        sum = ScriptValueAdd(sum, step);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DoubleAdd);

// s := a + b building a new text each time (both operands shared elsewhere).
void BM_ConcatNew(benchmark::State& state) {
    ScriptValue a = StringToScriptValue(u"left part ");
    ScriptValue b = StringToScriptValue(u"right part");
    for (auto _ : state) {
        ScriptValue r = ScriptValueAdd(a, b);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ConcatNew);

// s := s + x for N rounds where only s holds its text: amortised O(1) per append.
void BM_AppendInPlace(benchmark::State& state) {
    ScriptValue x = StringToScriptValue(u"x");
    for (auto _ : state) {
        ScriptValue s = StringToScriptValue(u"");
        for (int64_t i = 0; i < state.range(0); ++i) ScriptValueAddInPlace(s, x);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendInPlace)->Arg(1000)->Arg(100000);

// The same loop through the copying operator, for comparison (quadratic).
void BM_AppendByCopy(benchmark::State& state) {
    ScriptValue x = StringToScriptValue(u"x");
    for (auto _ : state) {
        ScriptValue s = StringToScriptValue(u"");
        for (int64_t i = 0; i < state.range(0); ++i) s = ScriptValueAdd(s, x);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendByCopy)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace dral
