// One host method call from a script through the generic method procedure: a hand-built loop
// calls Measure(text) on a host object a million times and stores the number it returns. The
// empty loop of the same shape (without the call) is measured alongside for the difference.
// The same loop compiled from Pascal runs on a scripter whose class came from DefineClassByRTTI,
// with the object registered as HOST the way the workbench registers its host object.
#include <benchmark/benchmark.h>

#include "engine/core/class_registry.h"
#include "engine/core/host_binding.h"
#include "engine/core/object_handles.h"
#include "bench/list_building.h"
#include "engine/core/script_code.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/scripter_language.h"
#include "platform/exception.h"
#include "platform/rt/builder.h"
#include "platform/utf.h"

namespace dral {
namespace {

class TMeter : public rt::Object {
    DRAL_RT_CLASS(TMeter)
public:
    std::int32_t Measure(UString text) { return static_cast<std::int32_t>(text.Length()); }
};

void RegisterMeter() {
    static const bool done = [] {
        rt::ClassBuilder<TMeter>("TMeter", "UBench").method("Measure", &TMeter::Measure, {"AText"});
        return true;
    }();
    (void)done;
}

// Calls(object, n): for n times r := object.Measure('Ductless Type'); Result := r.
void BuildCallLoop(ScriptCode& code, const TMachineProc* measure) {
    BuildCountingLoop(code, "Calls", 2, 1, [] {}, [&] {
        if (!measure) return;
        Emit(code, inPushVar, -2);
        Emit(code, inPushString)->vString = U("Ductless Type");
        TSimplifiedCode* call = Emit(code, inCallProc, -1);
        call->SetProc(*measure);
        call->vByte = 1;
        call->vSmallInt = 1;
        call->vString = U("Measure");
        Emit(code, inPushOutput, 0);
        Emit(code, inStoreVar, 1);
    });
}

void RunLoop(benchmark::State& state, bool withCall) {
    RegisterMeter();
    TdiClasses classes(nullptr);
    TdiHostBinding binding(classes);
    TdiClass* meter = binding.DefineClassByRTTI(&rt::classOf<TMeter>());
    const TMachineProc measure = MachineProcOf(meter->MethodByName("Measure")->Proc());
    ScriptCode code;
    code.SetClasses(&classes);
    BuildCallLoop(code, withCall ? &measure : nullptr);
    TdiVirtualMachine machine(code);
    TMeter host;
    const std::int32_t n = static_cast<std::int32_t>(state.range(0));
    ScriptValue args[2] = {ObjectToVar(&host), ScriptValue::Integer(n)};
    for (auto _ : state) {
        ScriptValue result = machine.ExecuteSubroutine(U("Calls"), args);
        benchmark::DoNotOptimize(result);
    }
    const double calls = static_cast<double>(state.iterations()) * n;
    state.counters["ns/call"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_HostMethodCallLoop(benchmark::State& state) { RunLoop(state, true); }
BENCHMARK(BM_HostMethodCallLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_EmptyLoopOfTheSameShape(benchmark::State& state) { RunLoop(state, false); }
BENCHMARK(BM_EmptyLoopOfTheSameShape)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Calls(n) runs the loop inside the script; Call makes one call per run from the host, Same is
// the same run without the call.
constexpr const char* kPascalScript =
    "function Calls(n);\n"
    "var i, r;\n"
    "begin\n"
    "  i := 0;\n"
    "  while i < n do\n"
    "  begin\n"
    "    r := HOST.Measure('Ductless Type');\n"
    "    i := i + 1;\n"
    "  end;\n"
    "  Result := r;\n"
    "end;\n"
    "function Call(unused);\n"
    "begin\n"
    "  Result := HOST.Measure('Ductless Type');\n"
    "end;\n"
    "function Same(unused);\n"
    "begin\n"
    "  Result := 13;\n"
    "end;\n"
    "begin end.";

// A scripter with TMeter defined from its type descriptor, the object as HOST, the script
// compiled; nil (and the benchmark skipped) when it does not compile or `routine` given 10
// does not answer 13.
std::unique_ptr<TdiRarorezo> PascalHost(benchmark::State& state, TMeter& host, const char* routine) {
    RegisterMeter();
    auto scripter = TdiRarorezo::Create();
    scripter->DefineClassByRTTI(&rt::classOf<TMeter>(), "", kPublicAndPublished, false, roNone);
    scripter->InternalClass()->AddObject("HOST", &host);
    TStringList lines;
    lines.SetText(Utf8ToUtf16(kPascalScript));
    scripter->SetSourceCode(lines);
    try {
        scripter->Compile();
        const ScriptValue ten[1] = {ScriptValue::Integer(10)};
        if (VarToInteger(scripter->ExecuteSubroutine(U(routine), ten)) != 13) {
            state.SkipWithError("the routine does not compute its checksum");
            return nullptr;
        }
    } catch (const Exception& e) {
        state.SkipWithError(e.Message().ToUtf8().c_str());
        return nullptr;
    }
    return scripter;
}

void BM_HostMethodCallFromPascalLoop(benchmark::State& state) {
    TMeter host;
    auto scripter = PascalHost(state, host, "Calls");
    if (!scripter) return;
    const std::int32_t n = static_cast<std::int32_t>(state.range(0));
    const ScriptValue args[1] = {ScriptValue::Integer(n)};
    for (auto _ : state) {
        ScriptValue result = scripter->ExecuteSubroutine(U("Calls"), args);
        benchmark::DoNotOptimize(result);
    }
    const double calls = static_cast<double>(state.iterations()) * n;
    state.counters["ns/call"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HostMethodCallFromPascalLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One run of `routine` per ExecuteSubroutine: entering and leaving the routine, with or
// without the host call.
void RunPerPascalRun(benchmark::State& state, const char* routine) {
    TMeter host;
    auto scripter = PascalHost(state, host, routine);
    if (!scripter) return;
    const UString name = U(routine);
    const ScriptValue args[1] = {ScriptValue::Integer(0)};
    for (auto _ : state) {
        ScriptValue result = scripter->ExecuteSubroutine(name, args);
        benchmark::DoNotOptimize(result);
    }
    state.counters["ns/run"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_HostMethodCallPerPascalRun(benchmark::State& state) { RunPerPascalRun(state, "Call"); }
BENCHMARK(BM_HostMethodCallPerPascalRun)->Iterations(1000000);

void BM_PascalRunWithoutTheCall(benchmark::State& state) { RunPerPascalRun(state, "Same"); }
BENCHMARK(BM_PascalRunWithoutTheCall)->Iterations(1000000);

}  // namespace
}  // namespace dral
