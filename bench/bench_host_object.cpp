// DRAL.GetProperty on a project of 500 properties with every line going to a discarding log
// handler, in the workbench's script host: called from a script (a loop inside the script when loops compile, else one routine
// call per lookup) and called directly, so the share of the script engine shows.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/languages/scripter_language.h"
#include "platform/exception.h"
#include "project/data_accessor.h"
#include "project/project.h"
#include "project/script_host.h"

namespace dral {
namespace {

class NoMessages : public IMessageDialog {
public:
    void ShowMessage(std::string_view) override {}
};

constexpr int kCallsPerScriptRun = 1000000;

// The workbench's script host over a project of 250 properties of the current item and 250 of
// the default file data; the lookup finds the last default one, so it passes the item
// dictionary first.
class HostObjectBench {
public:
    HostObjectBench() {
        TProject& project = host.Project();
        for (int i = 0; i < 500; ++i) {
            auto value = std::make_shared<TResult>();
            value->valueDouble = i + 0.5;
            PropertyDictionary& dictionary = i < 250 ? project.areaItemData : project.defaultFileData;
            project.AddKeyValue(dictionary, "P" + std::to_string(i), value, TResultDatatype::rdtDouble);
        }
        project.SetOnLog({[](void*, void*, std::string_view line) { benchmark::DoNotOptimize(line.data()); }, nullptr});
        host.OnScriptError = {[](void* self, const std::string& message, int, int) {
                                  static_cast<HostObjectBench*>(self)->error = message;
                              },
                              this};
    }

    // The host's scripter with `source` compiled; nullptr when it does not compile.
    TdiRarorezo* Scripter(const char* source) {
        try {
            host.Compile(UString::FromUtf8(source), {});
        } catch (const Exception& e) {
            // A compile error is reported before the silent abort.
            if (error.empty()) error = e.Message().ToUtf8();
            return nullptr;
        }
        return &host.Scripter();
    }

    NoMessages messages;
    TScriptHost host{messages};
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
    for (auto _ : state) benchmark::DoNotOptimize(bench.host.Accessor().GetProperty(name));
}
BENCHMARK(BM_GetPropertyDirect);

}  // namespace
}  // namespace dral
