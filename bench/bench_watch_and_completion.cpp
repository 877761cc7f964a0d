// The editor's code insight and the watch list in the main window (offscreen platform): from the
// "." key typed into the editor after "DRAL" in a 3,000-line script to the shown completion popup
// (target: 50 ms or less, of which the engine's request takes up to 20 ms), and rebuilding the
// watch list at a pause, with 200 watches (target: 100 ms or less) and with 20 watches one of
// which is an array of 10,000 elements.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QTimer>
#include <QtTest/QTest>

#include "bench/generated_script.h"
#include "bench/scratch_data.h"
#include "engine/core/watches.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "engine/languages/scripter_language.h"
#include "project/script_host.h"
#include "ui/code_editor.h"
#include "ui/completion_popup.h"
#include "ui/dral_application.h"
#include "ui/form_main.h"
#include "ui/program_start.h"
#include "ui/qt_screen_binding.h"
#include "ui/watch_handler.h"
#include "ui/watch_list_view.h"

namespace dral {
namespace {

// A window over the benchmark's own data folder, as a first start makes it.
std::unique_ptr<TFormMain> OpenWindow() {
    ::dral::GApplication.reset();
    ::dral::objectStore.reset();
    std::unique_ptr<TFormMain> form = CreateFormMain();
    if (form) {
        form->show();
        QCoreApplication::processEvents();
    }
    return form;
}

void BM_DotToShownPopup(benchmark::State& state) {
    ScratchData data;
    std::unique_ptr<TFormMain> form = OpenWindow();
    if (!form) return state.SkipWithError("the start failed");
    TCodeEditor& editor = *form->CodeMemo1;
    editor.setText(QString::fromStdString(GeneratedScript(3000, "  DRAL\n")));
    const int line = editor.lines() - 3;
    editor.setFocus();
    std::size_t entries = 0;
    for (auto _ : state) {
        editor.setCursorPosition(line, 6);
        QTest::keyClick(&editor, Qt::Key_Period);
        if (!form->CompletionPopup()->IsOpen()) return state.SkipWithError("no popup");
        state.PauseTiming();
        entries = static_cast<std::size_t>(form->CompletionPopup()->count());
        QTest::keyClick(&editor, Qt::Key_Escape);
        QTest::keyClick(&editor, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(entries);
    form->hide();
}
BENCHMARK(BM_DotToShownPopup)->Unit(benchmark::kMillisecond)->Iterations(30);

// Runs the timing loop inside a pause of the main block at its first statement.
void UpdateListAtPause(benchmark::State& state, int watchCount, bool withLargeArray) {
    ScratchData data;
    std::unique_ptr<TFormMain> form = OpenWindow();
    if (!form) return state.SkipWithError("the start failed");
    form->CodeMemo1->setText(QStringLiteral(
        "var x, a;\nbegin\n  x := 5;\n  a := VarArrayCreate([0, 9999], 12);\n  x := x + 1;\nend.\n"));
    TdiRarorezoWatches& watches = form->host->Scripter().Watches();
    for (int i = 0; i < watchCount; ++i)
        watches.Add()->SetExpression(UString(i % 2 ? u"x + 1" : u"x"));
    if (withLargeArray) watches.GetItem(0)->SetExpression(UString(u"a"));
    bool ran = false;
    int steps = 0;
    // Three steps: the third pause follows the array's assignment.
    std::function<void()> atPause = [&] {
        if (++steps < 4) {
            QTimer::singleShot(0, form.get(), atPause);
            form->acStepOver->trigger();
            return;
        }
        if (!form->host->Scripter().Running()) {
            state.SkipWithError("no pause");
        } else {
            for (auto _ : state) form->watchHandler->UpdateList();
        }
        ran = true;
        form->acReset->trigger();
    };
    QTimer::singleShot(0, form.get(), atPause);
    while (!ran) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    state.counters["rows"] = form->watchListview->rowCount();
    if (withLargeArray) state.counters["first_value_chars"] = form->watchListview->item(0, 1)->text().size();
    form->hide();
}

void BM_UpdateList200Watches(benchmark::State& state) { UpdateListAtPause(state, 200, false); }
BENCHMARK(BM_UpdateList200Watches)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_UpdateList20WatchesWithLargeArray(benchmark::State& state) { UpdateListAtPause(state, 20, true); }
BENCHMARK(BM_UpdateList20WatchesWithLargeArray)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
}  // namespace dral
