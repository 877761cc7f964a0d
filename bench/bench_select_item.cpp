// The item-selection dialog over a catalogue search index of 100,000 lines, on the offscreen
// platform: from the "Select Item" button to the dialog's first paint (the index read, the
// lists filled; target 300 ms), and one keystroke in the search field until the filtered list
// is painted (target 30 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "bench/window_workbench.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "serialization/data_paths.h"
#include "ui/form_main.h"
#include "ui/form_select_item.h"
#include "ui/program_start.h"

namespace dral {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIndexLines = 100000;

// Lines as the catalogue writes them: a search text, one of 40 classes, a GUID, an unread field
// and a caption.
void WriteSearchIndex() {
    std::ofstream index(CaseHelpers::GetSearchIndexFilename(), std::ios::binary);
    char id[40];
    for (int i = 0; i < kIndexLines; ++i) {
        std::snprintf(id, sizeof id, "{00000000-0000-0000-0000-%012X}", i);
        const std::string klass = "Class" + std::to_string(i % 40);
        index << "\"Item " << i << " of " << klass << " model " << (i * 7919) % 100000 << "\"," << klass << ',' << id
              << ",x,Caption " << i << "\r\n";
    }
}

// A click on "Select Item" until the dialog's first paint; the dialog is then cancelled outside
// the timing.
void PresentWithLargeIndex(benchmark::State& state) {
    Workbench bench;
    if (!bench.form) return state.SkipWithError("the start failed");
    WriteSearchIndex();
    TFormSelectItem& dialog = *bench.form->FormSelectItem;
    for (auto _ : state) {
        FirstPaint paint(dialog);
        Clock::time_point end;
        // A zero timer runs at every turn of the dialog's loop, so the first turn after the
        // paint ends the timing.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (!paint.painted) return;
            end = Clock::now();
            poll.stop();
            dialog.reject();
        });
        poll.start(0);
        const Clock::time_point start = Clock::now();
        bench.form->btnSelectItem->click();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["entries"] = static_cast<double>(dialog.slFromCatalog->model()->rowCount());
}
BENCHMARK(PresentWithLargeIndex)->Name("SelectItem/Present/100000lines")->UseManualTime()->Unit(benchmark::kMillisecond);

// One key typed into the search field (a digit, then Backspace in turn) until the filtered list
// is painted.
void FilterKeystroke(benchmark::State& state) {
    Workbench bench;
    if (!bench.form) return state.SkipWithError("the start failed");
    WriteSearchIndex();
    TFormSelectItem& dialog = *bench.form->FormSelectItem;
    dialog.project = &bench.form->Project();
    dialog.InitializeCatalogSearch();
    dialog.FillClassIdentifierLists();
    dialog.FillCatalogItems();
    dialog.pcSelect->setCurrentIndex(1);
    dialog.show();
    QCoreApplication::processEvents();
    QTest::keyClicks(dialog.edtSearchText, "model 1");
    QCoreApplication::processEvents();
    bool typing = true;
    for (auto _ : state) {
        FirstPaint paint(*dialog.slFromCatalog);
        const Clock::time_point start = Clock::now();
        if (typing) {
            QTest::keyClick(dialog.edtSearchText, Qt::Key_2);
        } else {
            QTest::keyClick(dialog.edtSearchText, Qt::Key_Backspace);
        }
        WaitForPaint(paint);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        typing = !typing;
    }
    state.counters["shown"] = static_cast<double>(dialog.slFromCatalog->model()->rowCount());
    dialog.hide();
}
BENCHMARK(FilterKeystroke)->Name("SelectItem/Keystroke/100000lines")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
