// The audit-step info window (offscreen platform), each to the page's end of loading: the first
// show, which loads and starts the web engine (once per process; target: 5 s or less), and a
// later show with a fresh page in the running engine (target: 1 s or less). The page is a
// Bootstrap alert with a chart, as audit-step scripts write them.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>

#include <QCoreApplication>
#include <QtTest/QTest>

#include "ui/dral_application.h"
#include "ui/frm_audit_script_info.h"

namespace dral {
namespace {

const QString kPage = QStringLiteral(
    "<div class=\"alert alert-info\" role=\"alert\">Heated floor area 142 m²</div>"
    "<canvas id=\"chart\" width=\"400\" height=\"200\"></canvas>"
    "<script>new Chart(document.getElementById('chart'), {type: 'bar', data: {labels: ['Walls', 'Roof'],"
    " datasets: [{data: [0.28, 0.2]}]}, options: {animation: false}});</script>");

TFrmAuditScriptInfo& Window() {
    static std::unique_ptr<TDralApplication> app;
    static std::unique_ptr<TFrmAuditScriptInfo> window;
    if (!window) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_audit_info";
        static char* argv[] = {name, nullptr};
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        app = std::make_unique<TDralApplication>(argc, argv);
        window = std::make_unique<TFrmAuditScriptInfo>(nullptr);
    }
    return *window;
}

// Shows the page and waits for its load to end; false when it failed or took over a minute.
bool ShowAndWait(TFrmAuditScriptInfo& window) {
    bool finished = false;
    bool ok = false;
    window.htmlContainer->OnLoadFinished = [&](bool loaded) {
        finished = true;
        ok = loaded;
    };
    window.ShowHTML(kPage);
    const bool inTime = QTest::qWaitFor([&] { return finished; }, 60000);
    window.htmlContainer->OnLoadFinished = nullptr;
    return inTime && ok;
}

void BM_AuditInfoFirstShow(benchmark::State& state) {
    TFrmAuditScriptInfo& window = Window();
    for (auto _ : state)
        if (!ShowAndWait(window)) state.SkipWithError("the page did not load");
}
// Runs first: only the first show of the process starts the engine.
BENCHMARK(BM_AuditInfoFirstShow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AuditInfoLaterShow(benchmark::State& state) {
    TFrmAuditScriptInfo& window = Window();
    if (!window.htmlContainer->View() && !ShowAndWait(window)) state.SkipWithError("the engine did not start");
    for (auto _ : state) {
        window.hide();
        if (!ShowAndWait(window)) state.SkipWithError("the page did not load");
    }
}
BENCHMARK(BM_AuditInfoLaterShow)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace dral
