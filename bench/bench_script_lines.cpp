// Script text the workbench writes: "Insert StringList as Array" over 100,000 clipboard lines
// (target 200 ms or less), and the clipboard documents of a 3,000-line script, written and read
// back into the project's flags (target 50 ms or less each).
#include <benchmark/benchmark.h>

#include <string>

#include "model/expression_documents.h"
#include "project/message_dialog.h"
#include "project/project.h"
#include "project/script_lines.h"

namespace dral {
namespace {

class SilentMessages : public IMessageDialog {
public:
    void ShowMessage(std::string_view) override {}
};

std::string Lines(int count, const char* line) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += line;
        text += std::to_string(i);
        text += "\r\n";
    }
    return text;
}

void BM_StringListAsArray100000Lines(benchmark::State& state) {
    const std::string text = Lines(100000, "it's line number ");
    for (auto _ : state) benchmark::DoNotOptimize(StringListAsArray(text));
}
BENCHMARK(BM_StringListAsArray100000Lines)->Unit(benchmark::kMillisecond);

const std::string& Script3000Lines() {
    static const std::string script = Lines(3000, "    DRAL.SetProperty('Ductless Type', 'boiler'); // ");
    return script;
}

void BM_CopyScript3000Lines(benchmark::State& state) {
    SilentMessages messages;
    TProject project(messages);
    project.importCompleteFileData = true;
    for (auto _ : state) benchmark::DoNotOptimize(ExpressionSetClipboardText(project, Script3000Lines()));
}
BENCHMARK(BM_CopyScript3000Lines)->Unit(benchmark::kMillisecond);

void BM_GetScript3000Lines(benchmark::State& state) {
    SilentMessages messages;
    TProject project(messages);
    const std::string text = ExpressionSetClipboardText(project, Script3000Lines());
    for (auto _ : state) {
        const auto set = ReadExpressionSetClipboardText(text);
        project.currentScript = set->_scriptExpressions.front().script;
        ApplyExpressionSetFlags(*set, project);
        benchmark::DoNotOptimize(project.currentScript.data());
    }
}
BENCHMARK(BM_GetScript3000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
