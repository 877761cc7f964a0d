// DRAL.GetProperty on a project of 500 properties with every line going to a discarding log
// handler: called from a script (a loop inside the script when loops compile, else one routine
// call per lookup) and called directly, so the share of the script engine shows.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/languages/scripter_language.h"
#include "platform/exception.h"
#include "platform/string_list.h"
#include "platform/utf.h"
#include "project/data_accessor.h"
#include "project/project.h"

namespace dral {
namespace {

class NoMessages : public IMessageDialog {
public:
    void ShowMessage(std::string_view) override {}
};

constexpr int kCallsPerScriptRun = 1000000;

// 250 properties of the current item and 250 of the default file data; the lookup finds the
// last default one, so it passes the item dictionary first.
class HostObjectBench {
public:
    HostObjectBench() {
        for (int i = 0; i < 500; ++i) {
            auto value = std::make_shared<TResult>();
            value->valueDouble = i + 0.5;
            PropertyDictionary& dictionary = i < 250 ? project.areaItemData : project.defaultFileData;
            project.AddKeyValue(dictionary, "P" + std::to_string(i), value, TResultDatatype::rdtDouble);
        }
        project.SetAccessorOwner(accessor);
        project.SetOnLog({[](void*, void*, std::string_view line) { benchmark::DoNotOptimize(line.data()); }, nullptr});
    }

    // A scripter with DRAL registered; nullptr when `source` does not compile.
    std::unique_ptr<TdiRarorezo> Scripter(const char* source) {
        auto scripter = TdiRarorezo::Create();
        scripter->DefineClassByRTTI(&rt::classOf<TDataAccessor>());
        scripter->InternalClass()->AddObject("DRAL", &accessor);
        TStringList lines;
        lines.SetText(Utf8ToUtf16(source));
        scripter->SetSourceCode(lines);
        try {
            scripter->Compile();
        } catch (const Exception& e) {
            error = e.Message().ToUtf8();
            return nullptr;
        }
        return scripter;
    }

    NoMessages messages;
    TProject project{messages};
    TDataAccessor accessor;
    std::string error;
};

const char* const kLoopScript =
    "function Loop: Variant;\n"
    "var i: Integer;\n"
    "begin\n"
    "  for i := 1 to 1000000 do\n"
    "    Result := DRAL.GetProperty('P499');\n"
    "end;\n";

const char* const kCallScript =
    "function Get: Variant;\n"
    "begin\n"
    "  Result := DRAL.GetProperty('P499');\n"
    "end;\n";

// 1,000,000 calls inside one script run; the figure is per call.
void BM_GetPropertyScriptLoop(benchmark::State& state) {
    HostObjectBench bench;
    auto scripter = bench.Scripter(kLoopScript);
    if (!scripter) {
        state.SkipWithError(("the loop does not compile yet: " + bench.error).c_str());
        return;
    }
    const UString routine = UString::FromLatin1("Loop");
    for (auto _ : state) benchmark::DoNotOptimize(scripter->ExecuteSubroutine(routine));
    state.SetItemsProcessed(state.iterations() * kCallsPerScriptRun);
    state.counters["ns_per_call"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kCallsPerScriptRun,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetPropertyScriptLoop)->Unit(benchmark::kMillisecond);

// One script routine run per call.
void BM_GetPropertyScriptRoutine(benchmark::State& state) {
    HostObjectBench bench;
    auto scripter = bench.Scripter(kCallScript);
    if (!scripter) {
        state.SkipWithError(("the call does not compile yet: " + bench.error).c_str());
        return;
    }
    const UString routine = UString::FromLatin1("Get");
    for (auto _ : state) benchmark::DoNotOptimize(scripter->ExecuteSubroutine(routine));
}
BENCHMARK(BM_GetPropertyScriptRoutine);

// The operation alone, log line included.
void BM_GetPropertyDirect(benchmark::State& state) {
    HostObjectBench bench;
    const std::string name = "P499";
    for (auto _ : state) benchmark::DoNotOptimize(bench.accessor.GetProperty(name));
}
BENCHMARK(BM_GetPropertyDirect);

}  // namespace
}  // namespace dral
