// Feeds arbitrary bytes to the compiled-code loader of a script unit. A load either fills the unit
// or raises the loader's internal error and leaves the unit empty; code it accepted writes a stream
// that loads again to the same bytes, and then links and runs (its main block and its first
// routines) under a step limit. The scripter has no libraries: loaded code reaches only the host
// routine Print and the built-in constants, never files or dialogs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "engine/core/engine_errors.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/scripter_language.h"
#include "platform/byte_stream.h"

namespace {

using namespace dral;

// Instructions a run may take before it is halted, counted in yield-hook calls.
constexpr std::int32_t kStepsPerYield = 1000;
constexpr int kYieldsPerRun = 50;
constexpr int kRoutinesRun = 4;

int yields = 0;

void Discard(TdiMachineCall&) {}

void CountSteps(TdiMachineCall& call) {
    if (++yields >= kYieldsPerRun) call.Machine().Halt();
}

TdiRarorezo& Scripter() {
    static std::unique_ptr<TdiRarorezo> scripter = [] {
        auto made = TdiRarorezo::Create();
        made->DefineMethod("Print", 1, tkNone, nullptr, MakeMachineProc<&Discard>(), false, 0, "Value");
        return made;
    }();
    return *scripter;
}

template <class F>
void RunLimited(TdiVirtualMachine& machine, F&& run) {
    yields = 0;
    machine.SetYieldHook(MakeMachineProc<&CountSteps>(), kStepsPerYield, std::chrono::milliseconds(0));
    try {
        run();
    } catch (const Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TdiRarorezo& scripter = Scripter();
    TdiScript& unit = *scripter.CurrentScript();
    TMemoryStream stream(std::span<const std::uint8_t>(data, size));
    try {
        unit.LoadCodeFromStream(stream);
    } catch (const EdiInternalError&) {
        if (unit.Compiled() || unit.FirstInstruction() || unit.CodeStream().Size() != 0) std::abort();
        return 0;
    }

    // What was loaded is written again; that stream loads to the same bytes.
    TMemoryStream again(unit.CodeStream().Bytes());
    unit.LoadCodeFromStream(again);
    if (unit.CodeStream().Bytes() != again.Bytes()) std::abort();

    TdiVirtualMachine& machine = *unit.VirtualMachine();
    RunLimited(machine, [&] { scripter.Execute(); });
    const TdiRoutinesInfo& routines = unit.ScriptInfo().Routines();
    for (std::int32_t i = 0; i < routines.Count() && i < kRoutinesRun; ++i) {
        const UString name = routines.GetItem(i)->Name();
        RunLimited(machine, [&] { scripter.ExecuteSubroutine(name); });
    }
    return 0;
}
