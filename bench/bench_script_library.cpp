// A call into a script-based library next to a plain call of a routine of the same unit: a
// Pascal loop calls Twice(i) 10,000 times, once with Twice declared in the calling unit and once
// with Twice in a second unit named in the uses clause.
#include <benchmark/benchmark.h>

#include "engine/languages/scripter_language.h"
#include "engine/libraries/library_startup.h"
#include "platform/string_list.h"
#include "platform/utf.h"

namespace dral {
namespace {

constexpr const char* kTwice = "function Twice(v); begin result := v * 2; end;\n";
constexpr const char* kLoop =
    "function Run; var i, s; begin s := 0; for i := 1 to 10000 do s := s + Twice(i); result := s; end;\n"
    "begin end.\n";

void SetText(TdiScript& unit, const std::string& text) {
    TStringList lines;
    lines.SetText(Utf8ToUtf16(text));
    unit.SetSourceCode(lines);
}

void RunLoop(benchmark::State& state, bool throughLibrary) {
    StartEngineLibraries();
    auto scripter = TdiRarorezo::Create();
    if (throughLibrary) {
        TdiScript& lib = *scripter->Scripts().Add();
        lib.SetUnitName(UString(u"Lib"));
        SetText(lib, std::string(kTwice) + "begin end.\n");
        SetText(*scripter->CurrentScript(), std::string("uses Lib;\n") + kLoop);
    } else {
        SetText(*scripter->CurrentScript(), std::string(kTwice) + kLoop);
    }
    scripter->Compile();
    for (auto _ : state) benchmark::DoNotOptimize(scripter->ExecuteSubroutine(UString(u"Run")));
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_PlainCall(benchmark::State& state) { RunLoop(state, false); }
void BM_LibraryCall(benchmark::State& state) { RunLoop(state, true); }
BENCHMARK(BM_PlainCall);
BENCHMARK(BM_LibraryCall);

}  // namespace
}  // namespace dral
