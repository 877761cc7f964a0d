// Code insight and the compiled-code stream on a generated 3,000-line Pascal script: a completion
// request after "Dral." in the main block (each request compiles the editor text silently up to
// the caret; it should take at most 20 ms), and saving the unit's code to a stream and loading it
// into a fresh unit.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/generated_script.h"
#include "engine/core/class_registry.h"
#include "engine/core/code_insight.h"
#include "engine/languages/scripter_language.h"
#include "platform/byte_stream.h"
#include "platform/rt/builder.h"
#include "platform/utf.h"

namespace dral {
namespace {

// The class has no members of its own; its script methods and property are defined in Fixture.
class TBenchHost : public rt::Object {
    DRAL_RT_CLASS(TBenchHost)
};

void Nothing(TdiMachineCall&) {}

struct Fixture {
    Fixture() {
        // The static initializer registers the rt class once per process, even though each
        // benchmark builds its own Fixture.
        static const bool registered = [] {
            rt::ClassBuilder<TBenchHost>("TBenchHost", "UBenchCodeInsight");
            return true;
        }();
        (void)registered;
        TdiClass& cls = *scripter->Classes()->AddClassByRTTI(&rt::classOf<TBenchHost>(), "TBenchHost");
        // Defines 40 methods, Method0 to Method39, each taking one string argument and bound to
        // the no-op Nothing. These fill the completion list.
        for (int i = 0; i < 40; ++i) {
            cls.DefineMethod("Method" + std::to_string(i), 1, tkVariant, nullptr, MakeMachineProc<&Nothing>(), false,
                             0, "Value: string");
        }
        cls.DefineProp("Items", tkInteger, MakeMachineProc<&Nothing>(), {}, nullptr, false, 1);
        // Registering the host as "Dral" is what lets "Dral." in the editor text resolve to
        // TBenchHost.
        scripter->InternalClass()->AddObject("Dral", &host);
        TStringList lines;
        lines.SetText(Utf8ToUtf16(GeneratedScript(3000, "")));
        scripter->SetSourceCode(lines);
    }

    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
    TBenchHost host;
};

void BM_CompletionAfterDral(benchmark::State& state) {
    Fixture fixture;
    const UString editor = UString(std::u16string_view(Utf8ToUtf16(GeneratedScript(3000, "  Dral.\n"))));
    std::u16string crlf;
    {
        TStringList lines;
        lines.SetText(editor.View());
        // The caret is measured in the text the string list gives back, so its line ends match the
        // text that the insight receives.
        crlf = lines.Text();
    }
    // Adds the 5 characters of "Dral." plus 1. If the last "Dral." starts at offset 1000, the
    // caret is 1006.
    const auto caret = static_cast<std::int32_t>(crlf.rfind(u"Dral.") + 5 + 1);
    TCodeInsightContext context;
    std::size_t entries = 0;
    for (auto _ : state) {
        // A new insight object is built on every request, so each iteration pays for its own
        // compile up to the caret.
        TScripterCodeInsight insight(*fixture.scripter->CurrentScript(), UString(std::u16string_view(crlf)));
        insight.SetContext(&context);
        std::int32_t defaultIndex = -1;
        entries = insight.CreateCodeCompletionList(caret, defaultIndex).size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_CompletionAfterDral)->Unit(benchmark::kMillisecond);

void BM_SaveAndLoadCode(benchmark::State& state) {
    Fixture fixture;
    // Compiled once before the loop so that the source unit has code to save.
    fixture.scripter->Compile();
    TdiScript& source = *fixture.scripter->CurrentScript();
    // The target is a second unit in the same scripter, loaded again on every iteration.
    TdiScript& target = *fixture.scripter->Scripts().Add();
    std::size_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream stream;
        source.SaveCodeToStream(stream);
        stream.SetPosition(0);
        target.LoadCodeFromStream(stream);
        bytes = stream.Size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveAndLoadCode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
