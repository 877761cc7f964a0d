// Creating (and freeing) an object of a script class whose unit has about 1,000 lines: each
// object copies the class unit's compiled code into a run unit of its own, links it and runs its
// main block once.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/generated_script.h"
#include "engine/languages/scripter_language.h"
#include "engine/libraries/library_startup.h"
#include "platform/string_list.h"
#include "platform/utf.h"

namespace dral {
namespace {

void SetText(TdiScript& unit, const std::string& text) {
    TStringList lines;
    lines.SetText(Utf8ToUtf16(text));
    unit.SetSourceCode(lines);
}

// The generated routines with a main block that only sets the globals (the generated one calls
// the whole chain of routines).
std::string ClassSource(int lines) {
    std::string text = GeneratedScript(lines);
    text.erase(text.find("var r;\nbegin"));
    return "{$CLASS TBig}\n" + text + "begin\n  Total := 0;\n  Count := 0;\nend.\n";
}

void BM_CreateScriptObject(benchmark::State& state) {
    StartEngineLibraries();
    auto scripter = TdiRarorezo::Create();
    TdiScript& big = *scripter->Scripts().Add();
    big.SetUnitName(UString(u"Big"));
    SetText(big, ClassSource(1000));
    SetText(*scripter->CurrentScript(),
            "uses Big;\nfunction Make; var o; begin o := TBig.Create; result := o.Count; o.Free; end;\nbegin end.\n");
    scripter->Compile();
    for (auto _ : state) benchmark::DoNotOptimize(scripter->ExecuteSubroutine(UString(u"Make")));
    state.counters["lines"] = static_cast<double>(big.SourceCode().Count());
    state.counters["code_bytes"] = static_cast<double>(big.CodeStream().Size());
}
BENCHMARK(BM_CreateScriptObject)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dral
