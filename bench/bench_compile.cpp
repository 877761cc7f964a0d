// Compiling Pascal scripts: a generated script of routines with loops, conditions and calls at
// 3,000 and 6,000 lines (the time should stay within 15 ms at 3,000 lines and grow linearly),
// and a run of statements whose names begin with a keyword.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/script_host.h"
#include "engine/languages/pascal_script.h"
#include "platform/utf.h"

namespace dral {
namespace {

class BenchHost : public TdiScriptHost {
public:
    bool ShortBooleanEval() const override { return true; }
};

// Routines of ten lines each, every one calling the one before it; a main block at the end.
std::string GeneratedScript(int lines) {
    std::string text = "var Total, Count;\n";
    int routines = (lines - 8) / 12;
    for (int i = 0; i < routines; ++i) {
        std::string name = "Routine" + std::to_string(i);
        text += "function " + name + "(a, b; var c);\n";
        text += "var x, y, k;\n";
        text += "begin\n";
        text += "  x := a + b * 2 - (a div 3) + $FF;\n";
        text += "  y := 'Line ' + #13#10 + 'x';\n";
        text += "  for k := 1 to 10 do\n";
        text += i > 0 ? "    x := x + Routine" + std::to_string(i - 1) + "(k, b, c);\n" : "    x := x + k;\n";
        text += "  while (x > 100) and not (y = '') do x := x div 2;\n";
        text += "  if x >= b then c := x else c := b; // keep the larger\n";
        text += "  Count := Count + 1;\n";
        text += "  Result := x * 1.5;\n";
        text += "end;\n";
    }
    text += "var r;\nbegin\n  Total := 0;\n  Count := 0;\n";
    text += "  Total := Routine" + std::to_string(routines - 1) + "(1, 2, r);\n";
    text += "end.\n";
    return text;
}

void CompileLoop(benchmark::State& state, const std::string& source) {
    BenchHost host;
    TdiScripts scripts(nullptr, &host);
    scripts.SetScriptClass(&TdiVariruScript::Create);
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
