// Compiling scripts: a generated script of routines with loops, conditions and calls at 3,000,
// 6,000 and 30,000 lines (the time per line should stay the same as it grows), the same program of
// 3,000 lines in Basic, and a run of statements whose names begin with a keyword. Counters: lines
// a second, and the peak of the bytes allocated during a compile per byte of source.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/generated_script.h"
#include "engine/core/script_host.h"
#include "engine/languages/basic_script.h"
#include "engine/languages/pascal_script.h"
#include "platform/utf.h"

// Every allocation of the process is counted by its usable size, so a compile's peak is the
// highest count above where it started.
namespace {
std::atomic<std::int64_t> gAllocated{0};
std::atomic<std::int64_t> gPeak{0};

void* CountedAllocation(std::size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    const auto now = gAllocated.fetch_add(static_cast<std::int64_t>(malloc_usable_size(block))) +
                     static_cast<std::int64_t>(malloc_usable_size(block));
    std::int64_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {}
    return block;
}

void CountedRelease(void* block) noexcept {
    if (!block) return;
    gAllocated.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)));
    std::free(block);
}
}  // namespace

void* operator new(std::size_t size) { return CountedAllocation(size); }
void* operator new[](std::size_t size) { return CountedAllocation(size); }
void operator delete(void* block) noexcept { CountedRelease(block); }
void operator delete[](void* block) noexcept { CountedRelease(block); }
void operator delete(void* block, std::size_t) noexcept { CountedRelease(block); }
void operator delete[](void* block, std::size_t) noexcept { CountedRelease(block); }

namespace dral {
namespace {

class BenchHost : public TdiScriptHost {
public:
    bool ShortBooleanEval() const override { return true; }
};

void CompileLoop(benchmark::State& state, const std::string& source, TScriptClass dialect = &TdiVariruScript::Create) {
    BenchHost host;
    TdiScripts scripts(nullptr, &host);
    scripts.SetScriptClass(dialect);
    TdiScript* unit = scripts.Add();
    TStringList lines;
    lines.SetText(Utf8ToUtf16(source));
    unit->SetSourceCode(lines);
    std::int64_t peak = 0;
    for (auto _ : state) {
        // The previous compile's code is freed by this one, so the peak is taken above the
        // bytes held before it starts.
        const std::int64_t before = gAllocated.load();
        gPeak.store(before);
        unit->Compile();
        benchmark::DoNotOptimize(unit->FirstInstruction());
        peak = std::max(peak, gPeak.load() - before);
    }
    state.counters["lines"] = static_cast<double>(lines.Count());
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(lines.Count()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_bytes_per_source_byte"] = static_cast<double>(peak) / static_cast<double>(source.size());
    state.counters["instructions"] = static_cast<double>(unit->CodeLine() + 1);
}

void BM_CompileGeneratedScript(benchmark::State& state) {
    CompileLoop(state, GeneratedScript(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_CompileGeneratedScript)->Arg(3000)->Arg(6000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_CompileGeneratedBasicScript(benchmark::State& state) {
    CompileLoop(state, GeneratedBasicScript(static_cast<int>(state.range(0))), &TdiBasicScript::Create);
}
BENCHMARK(BM_CompileGeneratedBasicScript)->Arg(3000)->Unit(benchmark::kMillisecond);

// Without a word boundary after "repeat" each of these was first read as a repeat loop over the
// rest of the text, doubling the work with every statement.
void BM_CompileKeywordPrefixedNames(benchmark::State& state) {
    std::string source = "RepeatCount := 0;\n";
    for (int i = 1; i < 100; ++i) source += "RepeatCount := RepeatCount + " + std::to_string(i) + ";\n";
    CompileLoop(state, source);
}
BENCHMARK(BM_CompileKeywordPrefixedNames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
