// The audit-step info window with the real web engine on the offscreen platform: the page a
// script leaves, shown from the Debug menu, read back from the page's DOM after it loaded; the
// libraries the page offers; the engine loaded at the first show only. Every test process starts
// the engine (seconds under the sanitizers), so each test checks several things.
#include <functional>
#include <memory>
#include <string>

#include <QAction>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "tests/fixtures/event_loop_wait.h"
#include "tests/fixtures/scripted_screen.h"
#include "tests/ui/qt_test_support.h"
#include "ui/code_editor.h"
#include "ui/form_main.h"
#include "ui/frm_audit_script_info.h"
#include "ui/log_pane.h"
#include "ui/program_start.h"
#include "ui/web_view_module.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace dral {
namespace {

constexpr int kWaitMs = 60000;

// The fixture in the browser's serialised form (so innerHTML gives it back as written).
const QString kAlertHtml = QStringLiteral(
    "<div class=\"alert alert-warning\" role=\"alert\">Prüfung für Größe – 25 m² ✓</div>"
    "<p id=\"greek\">Ελληνικά &amp; ελέγχος</p>");

class AuditScriptInfoTest : public ::testing::Test {
protected:
    FreshHome home;
    testing::ScriptedScreen screen;
    ReportedErrors errors;
    std::unique_ptr<TFormMain> form;
    TFrmAuditScriptInfo* info = nullptr;  // the main window's
    int loads = 0;
    bool lastLoadOk = false;

    void SetUp() override {
        form = CreateFormMain();
        ASSERT_NE(form, nullptr);
        CreateToolWindows(*form);
        info = form->FrmAuditScriptInfo.get();
        ASSERT_NE(info, nullptr);
        info->htmlContainer->OnLoadFinished = [this](bool ok) {
            ++loads;
            lastLoadOk = ok;
        };
        form->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { form.reset(); }

    // The Debug menu's command of that text.
    QAction* DebugCommand(const QString& text) {
        for (QAction* menu : form->menuBar()->actions()) {
            if (menu->text() != QStringLiteral("&Debug")) continue;
            for (QAction* action : menu->menu()->actions())
                if (action->text() == text) return action;
        }
        ADD_FAILURE() << "no Debug command " << text.toStdString();
        return nullptr;
    }

    // Waits for the page load after `loadsBefore` loads, in a running event loop (a page load
    // under QTest::qWaitFor takes ten times as long: event_loop_wait.h).
    bool WaitLoaded(int loadsBefore) { return WaitInEventLoop([&] { return loads > loadsBefore; }, kWaitMs); }

    QVariant Run(const QString& script) {
        QVariant result;
        bool done = false;
        info->htmlContainer->View()->RunJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(WaitInEventLoop([&] { return done; }, kWaitMs)) << script.toStdString();
        return result;
    }

    QStringList Log() const { return form->LogText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

TEST_F(AuditScriptInfoTest, DebugMenuRunShowsTheScriptsHtmlAndLaterShowsBuildAFreshPage) {
    EXPECT_FALSE(WebEngineLoaded()) << "the engine is loaded at the first show, not at start";
    EXPECT_FALSE(info->isVisible());
    EXPECT_EQ(info->windowTitle(), QStringLiteral("FrmAuditScriptInfo"));
    EXPECT_EQ(info->size(), QSize(729, 595));

    // HTML set, no OpenInfo: the window stays hidden and the engine unloaded.
    form->CodeMemo1->setText(QStringLiteral("procedure HandleClickedInfo;\nbegin\n"
                                            "  dral.SetAuditStepHTMLText('<p>not shown</p>');\nend;\n"
                                            "begin\nend.\n"));
    DebugCommand(QStringLiteral("Run HandleClickedInfo"))->trigger();
    EXPECT_FALSE(info->isVisible());
    EXPECT_FALSE(WebEngineLoaded());

    const QString script = QStringLiteral("procedure HandleClickedInfo;\nbegin\n  dral.SetAuditStepHTMLText('") +
                           kAlertHtml + QStringLiteral("');\n  dral.OpenInfo;\nend;\nbegin\nend.\n");
    form->CodeMemo1->setText(script);
    DebugCommand(QStringLiteral("Run HandleClickedInfo"))->trigger();
    EXPECT_TRUE(info->isVisible());
    ASSERT_TRUE(WaitLoaded(0));
    EXPECT_TRUE(lastLoadOk);
    EXPECT_TRUE(WebEngineLoaded());
    EXPECT_EQ(Run(QStringLiteral("document.body.innerHTML")).toString(), kAlertHtml);
    EXPECT_EQ(Run(QStringLiteral("document.characterSet")).toString(), QStringLiteral("UTF-8"));
    // The style sheet applies: Bootstrap's warning alert has its own colour.
    EXPECT_EQ(Run(QStringLiteral("getComputedStyle(document.querySelector('.alert')).color")).toString(),
              QStringLiteral("rgb(102, 77, 3)"));

    // Escape hides the window; closing it too.
    info->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(info));
    QTest::keyClick(info, Qt::Key_Escape);
    EXPECT_FALSE(info->isVisible());

    // An empty page has the libraries loaded.
    int before = loads;
    info->ShowHTML(QString());
    ASSERT_TRUE(WaitLoaded(before));
    EXPECT_EQ(Run(QStringLiteral("document.body.innerHTML")).toString(), QString());
    EXPECT_EQ(Run(QStringLiteral("typeof jQuery + typeof Chart")).toString(), QStringLiteral("functionfunction"));
    info->close();
    EXPECT_FALSE(info->isVisible());

    // A page past the 2 MB of a data URL.
    QString big;
    while (big.size() < 3 * 1024 * 1024) big += QStringLiteral("<p>Zeile mit ä und ö, lang genug.</p>");
    before = loads;
    info->ShowHTML(big);
    ASSERT_TRUE(WaitLoaded(before));
    EXPECT_TRUE(lastLoadOk);
    EXPECT_EQ(Run(QStringLiteral("document.body.innerHTML.length")).toInt(), big.size());
    EXPECT_EQ(Run(QStringLiteral("document.body.innerHTML")).toString(), big);
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(AuditScriptInfoTest, LibrariesExistBeforeThePagesScriptsRun) {
    int before = loads;
    info->ShowHTML(QStringLiteral(
        "<script>window.seen = [typeof jQuery, typeof Popper, typeof bootstrap, typeof Promise.coroutine,"
        " typeof Chart, typeof SignaturePad, typeof html2pdf].join(' ');</script>"
        "<button id=\"tip\" type=\"button\" class=\"btn\" data-bs-toggle=\"tooltip\" title=\"Ein Hinweis\">?</button>"
        "<canvas id=\"chart\" width=\"200\" height=\"100\"></canvas><canvas id=\"pad\"></canvas>"));
    ASSERT_TRUE(WaitLoaded(before));
    EXPECT_EQ(Run(QStringLiteral("window.seen")).toString(),
              QStringLiteral("function object object function function function function"));
    EXPECT_EQ(Run(QStringLiteral("[jQuery.fn.jquery, bootstrap.Tooltip.VERSION, Chart.version].join(' ')")).toString(),
              QStringLiteral("3.6.3 5.2.3 4.2.0"));
    // The libraries work: a chart and a signature pad on their canvases, a tooltip that opens.
    EXPECT_EQ(Run(QStringLiteral(
                      "new Chart(document.getElementById('chart'), {type: 'bar', data: {labels: ['a'],"
                      " datasets: [{data: [1]}]}, options: {animation: false}}).config.type + ' ' +"
                      " new SignaturePad(document.getElementById('pad')).isEmpty()"))
                  .toString(),
              QStringLiteral("bar true"));
    Run(QStringLiteral("new bootstrap.Tooltip(document.getElementById('tip')).show()"));
    const QString tooltip = QStringLiteral(
        "(document.querySelector('.tooltip[role=tooltip]') || {textContent: ''}).textContent");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Run(tooltip).toString() == QStringLiteral("Ein Hinweis"); }, 10000))
        << Run(tooltip).toString().toStdString();
    EXPECT_TRUE(Log().filter(QStringLiteral("info page")).isEmpty()) << form->LogText().toStdString();
}

TEST_F(AuditScriptInfoTest, AModuleThatCannotBeOpenedLogsOneLineAndShowsAnEmptyWindow) {
    // The window is the last tool window made, hidden.
    QWidget* lastWindow = nullptr;
    for (QObject* child : form->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->isWindow()) lastWindow = widget;
    EXPECT_EQ(lastWindow, info);
    EXPECT_FALSE(info->isVisible());

    SetWebViewModuleForTesting(QStringLiteral("/nonexistent/libdral_webview.so"));
    form->memLog->clear();
    info->ShowHTML(QStringLiteral("<p>x</p>"));
    SetWebViewModuleForTesting(QString());
    QCoreApplication::processEvents();
    const QStringList log = Log();
    ASSERT_EQ(log.size(), 1) << form->LogText().toStdString();
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("Cannot open the web view module /nonexistent/libdral_webview.so: ")))
        << log[0].toStdString();
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->htmlContainer->View(), nullptr);
    EXPECT_FALSE(WebEngineLoaded());
    EXPECT_TRUE(errors.messages.empty());
}

}  // namespace
}  // namespace dral
