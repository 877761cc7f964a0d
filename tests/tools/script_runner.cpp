// script-runner FILE [--language pascal|basic] [--routine NAME] [--repeat N] [--dump]
// [--save-code OUT] [--load-code] [--allow-dll-calls] [--time-limit MS]: compiles FILE in the Pascal dialect (the
// Basic one for a ".bas" file or with --language basic), runs its main block (or routine NAME,
// N times) and prints what the script passes to Print(value), one line each; --dump prints the
// compiled instruction listing (with each fused operation's shape) instead of running;
// --save-code also writes the compiled-code stream to OUT before the run; --load-code takes FILE
// as such a stream and runs it without any source; --allow-dll-calls lets external routines call
// their native libraries (refused by default, as in the workbench); --time-limit halts a run that
// has gone on for MS milliseconds, as the workbench's Reset does, and then exits with status 3
// ("Halted after N ms" on standard error).
// A compile, load or runtime error goes to standard error with exit status 1. Test and benchmark
// tooling, not part of the workbench.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/core/code_dump.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/native_library_calls.h"
#include "engine/languages/scripter_language.h"
#include "engine/libraries/library_startup.h"
#include "platform/text_file.h"

namespace {

using namespace dral;

void Print(TdiMachineCall& machine) {
    // The same text the system library's VarToStr gives.
    std::string text = VarToStr(machine.GetInputArg(0)).ToUtf8();
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// The time limit: the yield hook halts every unit of the scripter once the run is past it.
TdiRarorezo* limited = nullptr;
std::chrono::steady_clock::time_point deadline;
bool halted = false;

void HaltWhenLate(TdiMachineCall&) {
    if (std::chrono::steady_clock::now() < deadline) return;
    halted = true;
    limited->Halt();
}

int Usage() {
    std::cerr << "usage: script-runner FILE [--language pascal|basic] [--routine NAME] [--repeat N] [--dump]"
                 " [--save-code OUT] [--load-code] [--allow-dll-calls] [--time-limit MS]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string file;
    std::string routine;
    long repeat = 1;
    long timeLimit = 0;
    bool dump = false;
    bool allowDllCalls = false;
    bool loadCode = false;
    std::string saveCode;
    std::string language;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--language" && i + 1 < argc) {
            language = argv[++i];
            if (language != "pascal" && language != "basic") return Usage();
        } else if (arg == "--routine" && i + 1 < argc) {
            routine = argv[++i];
        } else if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::strtol(argv[++i], nullptr, 10);
            if (repeat < 1) return Usage();
        } else if (arg == "--time-limit" && i + 1 < argc) {
            timeLimit = std::strtol(argv[++i], nullptr, 10);
            if (timeLimit < 1) return Usage();
        } else if (arg == "--dump") {
            dump = true;
        } else if (arg == "--allow-dll-calls") {
            allowDllCalls = true;
        } else if (arg == "--save-code" && i + 1 < argc) {
            saveCode = argv[++i];
        } else if (arg == "--load-code") {
            loadCode = true;
        } else if (file.empty() && !arg.starts_with("--")) {
            file = arg;
        } else {
            return Usage();
        }
    }
    if (file.empty()) return Usage();
    if (language.empty()) language = file.ends_with(".bas") ? "basic" : "pascal";

    try {
        StartEngineLibraries();
        StartNativeLibraryCalls();
        auto scripter = TdiRarorezo::Create();
        scripter->SetAllowDLLCalls(allowDllCalls);
        scripter->DefineMethod("Print", 1, tkNone, nullptr, MakeMachineProc<&Print>(), false, 0, "Value");
        if (language == "basic") scripter->SetCurrentScript(scripter->AddScript(slBasic));
        if (loadCode) {
            scripter->CurrentScript()->LoadCodeFromFile(UString::FromUtf8(file));
        } else {
            const UString source = LoadTextFile(UString::FromUtf8(file));
            TStringList lines;
            lines.SetText(source.View());
            scripter->SetSourceCode(lines);
            scripter->Compile();
        }
        if (!saveCode.empty()) scripter->CurrentScript()->SaveCodeToFile(UString::FromUtf8(saveCode));
        if (dump) {
            // Linked as a run would link it, so that the listing shows the fused operations.
            scripter->CurrentScript()->VirtualMachine()->SolveAbsoluteAddressing();
            std::cout << DumpCode(*scripter->CurrentScript(), true);
            return 0;
        }
        if (timeLimit > 0) {
            limited = scripter.get();
            deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimit);
            scripter->CurrentScript()->VirtualMachine()->SetYieldHook(MakeMachineProc<&HaltWhenLate>(), 10000,
                                                                      std::chrono::milliseconds(0));
        }
        const UString name = UString::FromUtf8(routine);
        for (long i = 0; i < repeat && !halted; ++i) scripter->ExecuteSubroutine(name);
        if (halted) {
            std::fflush(stdout);
            std::cerr << "Halted after " << timeLimit << " ms\n";
            return 3;
        }
    } catch (const Exception& e) {
        std::fflush(stdout);
        std::cerr << e.Message().ToUtf8() << "\n";
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
