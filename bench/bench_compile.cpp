// Compiling scripts: a generated script of routines with loops, conditions and calls at 3,000 and
// 6,000 lines (the time should stay within 15 ms at 3,000 lines and grow linearly), the same
// program of 3,000 lines in Basic, and a run of statements whose names begin with a keyword.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/generated_script.h"
#include "engine/core/script_host.h"
#include "engine/languages/basic_script.h"
#include "engine/languages/pascal_script.h"
#include "platform/utf.h"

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
    for (auto _ : state) {
        unit->Compile();
        benchmark::DoNotOptimize(unit->FirstInstruction());
    }
    state.counters["lines"] = static_cast<double>(lines.Count());
    state.counters["instructions"] = static_cast<double>(unit->CodeLine() + 1);
}

void BM_CompileGeneratedScript(benchmark::State& state) {
    CompileLoop(state, GeneratedScript(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_CompileGeneratedScript)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond);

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
