// One call of an external native routine from a Pascal loop: add(i, 1) of the test library
// (DRAL_NATIVE_TEST_LIBRARY, built with the tests) a million times, each call converting two
// integer arguments and its result through the routine's kept call interface. Compare with
// BM_HostMethodCallFromPascalLoop of bench_host_call, the same loop around a host method.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/value_conversions.h"
#include "engine/languages/native_library_calls.h"
#include "engine/languages/scripter_language.h"
#include "platform/exception.h"
#include "platform/string_list.h"
#include "platform/utf.h"

namespace dral {
namespace {

#ifdef DRAL_NATIVE_TEST_LIBRARY
constexpr const char* kLibrary = DRAL_NATIVE_TEST_LIBRARY;
#else
constexpr const char* kLibrary = nullptr;
#endif

void BM_NativeCallFromPascalLoop(benchmark::State& state) {
    if (!kLibrary) {
        state.SkipWithError("the native test library is built with the tests (DRAL_TESTS)");
        return;
    }
    StartNativeLibraryCalls();
    auto scripter = TdiRarorezo::Create();
    scripter->SetAllowDLLCalls(true);
    const std::string script = std::string("function add(a, b: Integer): Integer; cdecl; external '") + kLibrary +
                               "';\n"
                               "function Calls(n);\n"
                               "var i;\n"
                               "begin\n"
                               "  i := 0;\n"
                               "  while i < n do i := add(i, 1);\n"
                               "  Result := i;\n"
                               "end;\n"
                               "begin end.";
    TStringList lines;
    lines.SetText(Utf8ToUtf16(script));
    scripter->SetSourceCode(lines);
    const std::int32_t n = static_cast<std::int32_t>(state.range(0));
    const ScriptValue args[1] = {ScriptValue::Integer(n)};
    try {
        scripter->Compile();
        const ScriptValue ten[1] = {ScriptValue::Integer(10)};
        if (VarToInteger(scripter->ExecuteSubroutine(u"Calls", ten)) != 10) {
            state.SkipWithError("the loop does not count");
            return;
        }
    } catch (const Exception& e) {
        state.SkipWithError(e.Message().ToUtf8().c_str());
        return;
    }
    for (auto _ : state) {
        ScriptValue result = scripter->ExecuteSubroutine(u"Calls", args);
        benchmark::DoNotOptimize(result);
    }
    const double calls = static_cast<double>(state.iterations()) * n;
    state.counters["ns/call"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NativeCallFromPascalLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
