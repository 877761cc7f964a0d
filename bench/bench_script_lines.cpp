// Script text the workbench writes: "Insert StringList as Array" over 100,000 clipboard lines
// (target 200 ms or less), and Copy and Get of a 3,000-line script through the clipboard (target
// 50 ms or less each). Each is timed twice: the text alone (the Qt-free functions), and the main
// window's command on the offscreen platform, from the trigger through the real clipboard and the
// editor to the painted window.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>

#include "bench/window_workbench.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "model/expression_documents.h"
#include "project/message_dialog.h"
#include "project/project.h"
#include "project/script_lines.h"
#include "ui/code_editor.h"
#include "ui/form_main.h"
#include "ui/program_start.h"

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

// --- the main window's commands ---------------------------------------------------------------

// The editor holds `text` again, with no undo history, and the window is painted.
void ResetEditor(TFormMain& form, const std::string& text) {
    form.CodeMemo1->setText(QString::fromStdString(text));
    form.CodeMemo1->setCursorPosition(1, 0);
    QCoreApplication::processEvents();
}

const char* const kSmallScript = "procedure Calculate;\nbegin\nend;\n";

// The clipboard's 100,000 lines read, turned into the array, put back on the clipboard and
// pasted into the editor at the cursor.
void BM_InsertStringListAsArrayCommand100000Lines(benchmark::State& state) {
    Workbench bench;
    if (!bench.form) return state.SkipWithError("the start failed");
    const QString lines = QString::fromStdString(Lines(100000, "it's line number "));
    for (auto _ : state) {
        state.PauseTiming();
        ResetEditor(*bench.form, kSmallScript);
        QApplication::clipboard()->setText(lines);
        state.ResumeTiming();
        bench.form->acInsertStringListAsArray->trigger();
        QCoreApplication::processEvents();
    }
    state.counters["editorLines"] = bench.form->CodeMemo1->lines();
}
BENCHMARK(BM_InsertStringListAsArrayCommand100000Lines)->Unit(benchmark::kMillisecond);

// The editor's 3,000 lines and the project's flags written to the clipboard.
void BM_CopyScriptCommand3000Lines(benchmark::State& state) {
    Workbench bench;
    if (!bench.form) return state.SkipWithError("the start failed");
    ResetEditor(*bench.form, Script3000Lines());
    for (auto _ : state) {
        bench.form->acCopyScriptToClipboard->trigger();
        QCoreApplication::processEvents();
    }
    state.counters["clipboardBytes"] = static_cast<double>(QApplication::clipboard()->text().toUtf8().size());
}
BENCHMARK(BM_CopyScriptCommand3000Lines)->Unit(benchmark::kMillisecond);

// The clipboard's expression set read: the editor text replaced by its 3,000 lines as one
// undoable edit, the scripter's source, the flags and the option checks set.
void BM_GetScriptCommand3000Lines(benchmark::State& state) {
    Workbench bench;
    if (!bench.form) return state.SkipWithError("the start failed");
    QApplication::clipboard()->setText(
        QString::fromStdString(ExpressionSetClipboardText(bench.form->Project(), Script3000Lines())));
    for (auto _ : state) {
        state.PauseTiming();
        ResetEditor(*bench.form, kSmallScript);
        state.ResumeTiming();
        bench.form->acGetScriptFromClipboard->trigger();
        QCoreApplication::processEvents();
    }
    state.counters["editorLines"] = bench.form->CodeMemo1->lines();
}
BENCHMARK(BM_GetScriptCommand3000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
