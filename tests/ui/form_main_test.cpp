// The main window on the offscreen platform with a fresh home folder: first start, what scripts
// see, closing with its questions (answered by the scripted screen), starts that fail, and the
// exit's wait for worker threads.
#include "ui/form_main.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/value_conversions.h"
#include "engine/languages/scripter_language.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "localdb/worker_thread.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "platform/exception.h"
#include "platform/guid.h"
#include "platform/main_thread_dispatcher.h"
#include "project/project.h"
#include "project/script_host.h"
#include "serialization/data_paths.h"
#include "sync/qde_sync_thread.h"
#include "tests/fakeservice/fake_service.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/log_capture.h"
#include "tests/fixtures/scratch_dir.h"
#include "tests/fixtures/scripted_screen.h"
#include "tests/fixtures/table_rows.h"
#include "tests/ui/qt_test_support.h"
#include "tests/ui/workbench_fixture.h"
#include "ui/code_editor.h"
#include "ui/dral_application.h"
#include "ui/program_start.h"
#include "ui/qt_text.h"

namespace dral {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FormMainTest : public testing::WorkbenchTest {
protected:
    int optionsShown = 0;

    // Without the options dialog (the program's start makes it) its command is greyed out.
    // `StandIn` makes it available, as the dialog does, so that the first show's request for the
    // login is seen.
    enum class Options { Greyed, StandIn };
    void Start(Options options = Options::Greyed) {
        ASSERT_NO_FATAL_FAILURE(CreateWorkbench());
        if (options == Options::StandIn) form->acOptions->setEnabled(true);
        QObject::connect(form->acOptions, &QAction::triggered, [this] { ++optionsShown; });
        form->show();
    }

    fs::path ConfigurationFile() const { return home.DataFolder() / "configuration.json"; }

    // Runs `source`'s function Main in the window's scripter; a compile error is answered with
    // the log line the window wrote for it.
    // `kind` receives the result's kind code.
    std::string Run(std::string_view source, TVarType& kind) {
        SetSourceText(form->host->Scripter(), source);
        try {
            form->host->Scripter().Compile();
        } catch (const EAbort&) {
            return form->LogText().section(QLatin1Char('\n'), -1).toStdString();
        }
        const ScriptValue result = form->host->Scripter().ExecuteSubroutine(UString::FromLatin1("Main"));
        kind = result.Kind();
        return VarToStr(result).ToUtf8();
    }
};

TEST_F(FormMainTest, FirstStartMakesTheDataFolderAndTheSettingsRowAndAsksForTheLogin) {
    Start(Options::StandIn);
    EXPECT_TRUE(fs::exists(home.DataFolder() / "ZEZAZUZ.sdb"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("DRAL IDE"));
    EXPECT_EQ(optionsShown, 0) << "the options dialog opens after the show, not inside it";
    QCoreApplication::processEvents();
    EXPECT_EQ(optionsShown, 1);

    {
        TLocalDatabase reader;
        EXPECT_EQ(reader.ObjectManager().Count(rt::classOf<TQOSettings>()), 1);
        TQOSettings* settings = reader.ObjectManager().FindFirst<TQOSettings>();
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(settings->GetAppID().hasValue());
        const std::string appID = settings->GetAppID().value();
        EXPECT_EQ(appID.front(), '{');
        EXPECT_EQ(appID.size(), 38u);
        EXPECT_TRUE(StringToGUID(appID).has_value());
        EXPECT_FALSE(settings->GetIsUserAndPasswordCorrect());
    }

    // The sample compiled, and nothing counts as edited.
    EXPECT_NE(form->host->Scripter().FirstInstruction(), nullptr);
    EXPECT_FALSE(form->CodeMemo1->Modified());
    EXPECT_FALSE(form->FModified);
    EXPECT_EQ(form->LogText(), QString());

    // The tool box: the documented panels, the debug environment active, the watch list last.
    ASSERT_EQ(form->ToolBox->count(), 5);
    EXPECT_EQ(form->ToolBox->itemText(0), QStringLiteral("Library"));
    EXPECT_EQ(form->ToolBox->itemText(3), QStringLiteral("Debug Environment"));
    EXPECT_EQ(form->ToolBox->itemText(form->watchListPanelIndex), QStringLiteral("Watchlist"));
    EXPECT_EQ(form->ToolBox->currentIndex(), 3);
    ASSERT_EQ(form->clbDebugOptions->count(), 20);
    EXPECT_EQ(form->clbDebugOptions->item(10)->text(), QStringLiteral("evaluateOnIsCompleteQuery"));
    EXPECT_EQ(form->clbDebugOptions->item(11)->text(), QStringLiteral("showExistingItem"));
    EXPECT_GT(form->tvLibraryBrowser->topLevelItemCount(), 0);
    EXPECT_TRUE(form->tvLibraryBrowser->topLevelItem(0)->isExpanded());
}

TEST_F(FormMainTest, AConfirmedLoginOpensNoOptionsDialogAndTheRowIsKept) {
    Start();
    const std::string appID = form->settingsObject->GetAppID().value();
    form->settingsObject->SetIsUserAndPasswordCorrect(true);
    form->objectStore->ObjectManager().SaveOrUpdate(*form->settingsObject);
    form->objectStore->ObjectManager().Flush();
    form.reset();

    optionsShown = 0;
    Start(Options::StandIn);
    QCoreApplication::processEvents();
    EXPECT_EQ(optionsShown, 0);
    EXPECT_EQ(form->settingsObject->GetAppID().value(), appID);
    EXPECT_EQ(form->objectStore->ObjectManager().Count(rt::classOf<TQOSettings>()), 1);
}

// The commands of the menus, the tool bar and the context menus that are available at the
// start all act, and so does the "Select Item" button; those whose windows or handlers are not
// built are greyed out. The debug options can be checked.
TEST_F(FormMainTest, OnlyCommandsThatActAreAvailable) {
    Start();
    QCoreApplication::processEvents();
    const std::set<std::string> acting = {
        "acExit",          "acUndo",           "acRedo",
        "acLoadProject",   "acSave",           "acSaveAs",
        "acRun",           "acRunIsComplete",  "acRunHandleState",
        "acRunHandleClicked", "acRunHandleClickedLeft", "acRunHandleClickedInfo",
        "acStepOver",      "acTraceInto",      "acRunTo",
        "acToggleBreak",
        "acUseSelectedProperty", "acSelectedPropertyUseSet", "acEditSelectedProperty",
        "pmExpressionsViewUse",
        "acToggleBreak",   "acAddWatch",       "acViewWatch",
        "acProjectData",   "acCMView",         "acVLView",
        "acCopyScriptToClipboard", "acCopyAuditStepScriptToClipboard", "acGetAuditScriptFromClipboard",
        "acGetScriptFromClipboard", "acCreateAuditScriptInterface", "acCreateExpressionScriptInterface",
        "acInsertStringListAsArray", "acLIBUse", "acVLUse", "acImportFromDatabase",
        "acCreateValidatorFromSelectedProperty", "acCreateDralMessageFromSelectedProperty",
    };
    std::vector<QAction*> commands;
    for (QAction* menu : form->menuBar()->actions())
        for (QAction* action : menu->menu()->actions()) commands.push_back(action);
    auto* toolBar = form->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(toolBar, nullptr);
    for (QAction* action : toolBar->actions()) commands.push_back(action);
    int contextMenus = 0;
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        // The save dialog is a window of its own, with its own commands.
        if (widget->window() != form.get() || widget->contextMenuPolicy() != Qt::ActionsContextMenu) continue;
        ++contextMenus;
        for (QAction* action : widget->actions()) commands.push_back(action);
    }
    EXPECT_EQ(contextMenus, 6) << "the editor, the library, the item classes, the value lists and two grids";
    std::set<std::string> available;
    for (QAction* action : commands) {
        if (action->isSeparator()) continue;
        const std::string name = action->objectName().toStdString();
        if (action->isEnabled()) available.insert(name);
        EXPECT_EQ(action->isEnabled(), acting.count(name) == 1)
            << action->text().toStdString() << " (" << name << ")";
    }
    EXPECT_EQ(available, acting);
    EXPECT_FALSE(form->acOptions->isEnabled());
    EXPECT_TRUE(form->btnSelectItem->isEnabled());
    ASSERT_EQ(form->clbDebugOptions->count(), 20);
    for (int i = 0; i < form->clbDebugOptions->count(); ++i) {
        const Qt::ItemFlags flags = form->clbDebugOptions->item(i)->flags();
        EXPECT_TRUE(flags.testFlag(Qt::ItemIsEnabled)) << form->clbDebugOptions->item(i)->text().toStdString();
        EXPECT_TRUE(flags.testFlag(Qt::ItemIsUserCheckable)) << form->clbDebugOptions->item(i)->text().toStdString();
    }
    EXPECT_EQ(optionsShown, 0) << "without the dialog the first show's request for the login does nothing";
    EXPECT_TRUE(errors.messages.empty());
}

struct ScriptRow {
    const char* name;
    const char* body;  // the statements of function Main
    const char* expected;
    TVarType kind = varEmpty;  // of the result; varEmpty: not checked
};
void PrintTo(const ScriptRow& row, std::ostream* os) { PrintRow(os, row.name, row.body, row.expected, row.kind); }

class FormMainScriptTest : public FormMainTest, public ::testing::WithParamInterface<ScriptRow> {};

// The window's script host, made after the script libraries started: every object and constant
// is in the script host's own tests.
TEST_P(FormMainScriptTest, ScriptsSeeWhatTheWindowRegistered) {
    Start();
    const std::string source =
        std::string("function Main: Variant;\nvar s: TDataAccessorUtility; i: Integer;\nbegin\n") + GetParam().body +
        "\nend;\n";
    TVarType kind = varEmpty;
    EXPECT_EQ(Run(source, kind), GetParam().expected);
    if (GetParam().kind != varEmpty) {
        EXPECT_EQ(kind, GetParam().kind);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Registrations, FormMainScriptTest,
    ::testing::Values(
        ScriptRow{"HostUpperCase", "Result := DRAL.GetVisibility('x');", "True"},
        ScriptRow{"StateAndConfiguration",
                  "if (State <> nil) and (DynamicUIConfiguration <> nil) then Result := 'both' else Result := 'not';",
                  "both"},
        ScriptRow{"NoAssignFile", "AssignFile(i, 'x');",
                  "Script Error => Unknown method or routine: 'AssignFile' in row: 4, col: 19"}),
    RowName());

// --- closing -------------------------------------------------------------------------------------

// Regression: the tool bar's height was fixed, so at the window's default width its last button
// ("Copy Script To Clipboard") stayed hidden and the overflow arrow showed nothing.
TEST_F(FormMainTest, EveryToolBarCommandIsReachableAtTheDefaultSize) {
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto* toolBar = form->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(toolBar, nullptr);
    const auto hidden = [&] {
        QStringList names;
        for (QAction* command : toolBar->actions()) {
            if (command->isSeparator()) continue;
            QWidget* button = toolBar->widgetForAction(command);
            // Wholly inside the bar, which clips its buttons.
            if (button == nullptr || !button->isVisible() || !toolBar->rect().contains(button->geometry()))
                names << command->text();
        }
        return names;
    };
    if (!hidden().isEmpty()) {
        auto* more = toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        ASSERT_NE(more, nullptr);
        ASSERT_TRUE(more->isVisible()) << "hidden buttons without an overflow arrow";
        QTest::mouseClick(more, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return hidden().isEmpty(); }, 3000))
            << hidden().join(QLatin1Char('|')).toStdString();
    }
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(toolBar->widgetForAction(form->acCopyScriptToClipboard), Qt::LeftButton);
    EXPECT_NE(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(FormMainTest, ClosingUnchangedAsksNothingAndWritesTheConfiguration) {
    Start();
    form->acExit->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(screen.messageBoxes.empty());
    EXPECT_TRUE(fs::exists(ConfigurationFile()));
}

// Closing writes the main window's rectangle without its frame, and the next start puts the
// window there again.
TEST_F(FormMainTest, ClosingWritesTheMainWindowsRectangleWhichTheNextStartApplies) {
    Start();
    form->setGeometry(100, 50, 800, 600);
    QCoreApplication::processEvents();
    form->acExit->trigger();
    ASSERT_FALSE(form->isVisible());
    std::ifstream file(ConfigurationFile(), std::ios::binary);
    const auto written = nlohmann::json::parse(file);
    EXPECT_EQ(written.at("posMain").dump(), "[100,50,900,650,[100,50],[900,650]]");

    Start();
    EXPECT_EQ(form->geometry(), QRect(100, 50, 800, 600));
}

TEST_F(FormMainTest, CancelInTheSaveQuestionKeepsTheWindowAndWritesNoConfiguration) {
    Start();
    QTest::keyClicks(form->CodeMemo1, "x");
    ASSERT_TRUE(form->CodeMemo1->Modified());
    screen.messageBoxAnswers = {mbrCancel};
    form->close();
    ASSERT_EQ(screen.messageBoxes.size(), 1u);
    EXPECT_EQ(screen.messageBoxes[0].text.ToUtf8(), "The project has unsaved changes.\r\nDo you want to save them now?");
    EXPECT_EQ(screen.messageBoxes[0].style.Buttons, (std::vector<TMessageBoxResult>{mbrYes, mbrCancel, mbrIgnore}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(fs::exists(ConfigurationFile()));
}

TEST_F(FormMainTest, IgnoreInTheSaveQuestionClosesWithoutSaving) {
    Start();
    form->host->Project().isChanged = true;
    form->host->Project().fileName = (home.DataFolder() / "p.dralproj").string();
    screen.messageBoxAnswers = {mbrIgnore};
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(fs::exists(home.DataFolder() / "p.dralproj"));
    EXPECT_TRUE(fs::exists(ConfigurationFile()));
}

TEST_F(FormMainTest, YesSavesTheEditorTextAsTheProjectsScriptAndCloses) {
    Start();
    QTest::keyClicks(form->CodeMemo1, "x");
    const fs::path projectFile = home.DataFolder() / "p.dralproj";
    form->host->Project().fileName = projectFile.string();
    screen.messageBoxAnswers = {mbrYes};
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(errors.messages.empty());
    std::ifstream file(projectFile, std::ios::binary);
    const auto saved = nlohmann::ordered_json::parse(file);
    EXPECT_EQ(saved.at("currentScript").get<std::string>(), FromQString(form->CodeMemo1->text()).ToUtf8());
    EXPECT_TRUE(fs::exists(ConfigurationFile()));
}

TEST_F(FormMainTest, AFailingSaveKeepsTheWindowOpenAndShowsTheError) {
    Start();
    QTest::keyClicks(form->CodeMemo1, "x");
    form->host->Project().fileName = (home.DataFolder() / "missing folder" / "p.dralproj").string();
    screen.messageBoxAnswers = {mbrYes};
    form->close();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find("p.dralproj"), std::string::npos) << errors.messages[0];
    EXPECT_FALSE(fs::exists(ConfigurationFile()));
}

TEST_F(FormMainTest, YesWithoutAFileNameAsksForOneAndCancellingKeepsTheWindow) {
    Start();
    QTest::keyClicks(form->CodeMemo1, "x");
    screen.messageBoxAnswers = {mbrYes};
    bool dialogShown = false;
    AnswerNextDialog<QFileDialog>([&](QFileDialog& dialog) {
        dialogShown = true;
        dialog.reject();
    });
    form->close();
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(errors.messages.empty());
}

// While a script is paused at a breakpoint, the close request is handled inside the pause: the
// configuration is written before the question, No keeps the window and the paused session,
// Yes halts the script and closes.
TEST_F(FormMainTest, ClosingWhilePausedAsksAfterWritingTheConfiguration) {
    Start();
    ASSERT_NE(form->host->Scripter().DebugToggleBreakLine(9), nullptr);
    screen.messageBoxAnswers = {mbrNo, mbrYes};
    bool configurationBeforeQuestion = false;
    bool visibleAfterNo = false;
    QTimer::singleShot(0, form.get(), [&] {
        form->close();
        configurationBeforeQuestion = fs::exists(ConfigurationFile());
        visibleAfterNo = form->isVisible() && form->host->Scripter().Running();
        QTimer::singleShot(0, form.get(), [&] { form->close(); });
    });
    // Ends the pause should the window fail to.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] { form->host->Scripter().Halt(); });
    safety.start(10000);
    form->host->Scripter().ExecuteSubroutine(UString::FromLatin1("Calculate"));
    EXPECT_TRUE(safety.isActive()) << "the pause ended by the safety timer";
    EXPECT_TRUE(configurationBeforeQuestion);
    EXPECT_TRUE(visibleAfterNo);
    ASSERT_EQ(screen.messageBoxes.size(), 2u);
    EXPECT_EQ(screen.messageBoxes[0].text.ToUtf8(), "Script debug session in progress. Terminate?");
    EXPECT_EQ(screen.messageBoxes[0].style.Buttons, (std::vector<TMessageBoxResult>{mbrYes, mbrNo, mbrCancel}));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->host->Scripter().Running());
}

// --- starts that fail ------------------------------------------------------------------------

TEST_F(FormMainTest, ACorruptDatabaseEndsTheStartWithOneMessageNamingTheFile) {
    fs::create_directories(home.DataFolder());
    const fs::path database = home.DataFolder() / "ZEZAZUZ.sdb";
    const std::string garbage(4096, 'x');
    std::ofstream(database, std::ios::binary) << garbage;
    screen.messageBoxAnswers = {mbrOk};
    EXPECT_EQ(CreateFormMain(), nullptr);
    ASSERT_EQ(screen.messageBoxes.size(), 1u);
    EXPECT_NE(screen.messageBoxes[0].text.ToUtf8().find(database.string()), std::string::npos)
        << screen.messageBoxes[0].text.ToUtf8();
    EXPECT_EQ(ReadBytes(database), garbage);
}

TEST_F(FormMainTest, TheProgramEndsWithExitCodeOneWhenTheStartFails) {
    fs::create_directories(home.DataFolder());
    std::ofstream(home.DataFolder() / "ZEZAZUZ.sdb", std::ios::binary) << std::string(4096, 'x');
    QString shown;
    AnswerNextDialog<QMessageBox>([&](QMessageBox& box) {
        shown = box.text();
        box.button(QMessageBox::Ok)->click();
    });
    const QString displayName = QApplication::applicationDisplayName();
    EXPECT_EQ(RunWorkbench(), kStartFailedExitCode);
    QApplication::setApplicationDisplayName(displayName);
    EXPECT_TRUE(shown.contains(QStringLiteral("ZEZAZUZ.sdb"))) << shown.toStdString();
}

TEST_F(FormMainTest, ACorruptConfigurationIsLoggedAndTheDefaultsServe) {
    fs::create_directories(home.DataFolder());
    std::ofstream(ConfigurationFile(), std::ios::binary) << "{\"lastProjectPath\": ";
    testing::LogCapture log;
    Start();
    EXPECT_TRUE(fs::exists(home.DataFolder() / "configuration.json.bad"));
    const std::vector<std::string> lines = log.Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("configuration.json"), std::string::npos) << lines[0];
    EXPECT_EQ(form->configuration->lastProjectPath, "");
}

// --- the exit -------------------------------------------------------------------------------

// A worker that keeps asking the main thread for a task whose first run ends the event loop. The
// call it makes after the loop's end waits until the exit releases it; it records whether the
// application object and the database were still there then.
class ExitingWorker {
public:
    void Work(TWorkerThread&) {
        for (;;) {
            try {
                MainThreadDispatcher()->Synchronize(MakeCallback<&ExitingWorker::EndLoop>(this));
            } catch (const EMainThreadGone&) {
                dataKept = GApplication != nullptr && objectStore != nullptr;
                released = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void EndLoop() { QCoreApplication::quit(); }
    void Done(TWorkerThread&) { terminated = true; }

    bool released = false, dataKept = false, terminated = false;
};

// Regression: the application object and the database went right after the loop's end, under a
// worker still waiting for the loop or using them.
TEST_F(FormMainTest, TheExitReleasesWaitingWorkersAndWaitsForThemBeforeTheDatabaseGoes) {
    ExitingWorker worker;
    QTimer::singleShot(0, [&] {
        TWorkerThreads::ScheduleThread(MakeCallback<&ExitingWorker::Work>(&worker),
                                       MakeCallback<&ExitingWorker::Done>(&worker));
    });
    const QString displayName = QApplication::applicationDisplayName();
    EXPECT_EQ(RunWorkbench(), 0);
    QApplication::setApplicationDisplayName(displayName);
    EXPECT_TRUE(TWorkerThreads::WaitForAll(std::chrono::steady_clock::now())) << "the exit waited for it";
    EXPECT_TRUE(worker.released);
    EXPECT_TRUE(worker.dataKept);
    EXPECT_FALSE(worker.terminated) << "no termination event after the loop's end";
    EXPECT_EQ(GApplication, nullptr);
    EXPECT_EQ(objectStore, nullptr);
    EXPECT_EQ(MainThreadDispatcher(), nullptr);
}

// Regression: the exit neither stopped a synchronisation run nor waited for it; a run waiting for
// a slow reply went on using the database after it was gone.
TEST_F(FormMainTest, TheExitStopsTheActiveSynchronisationRunBeforeTheDatabaseGoes) {
    testing::TFakeService service;
    service.AddFault("POST", "Tokens/Token", testing::FakeFault::Delayed(std::chrono::seconds(60)));
    TQDESyncThreadPtr engine;
    QTimer waitForSignIn;
    QObject::connect(&waitForSignIn, &QTimer::timeout, [&] {
        if (service.RequestCount() > 0) QCoreApplication::quit();
    });
    QTimer::singleShot(0, [&] {
        engine = TQDESyncThread::Create(service.BaseURL(), "anna", "pw");
        engine->SetStages({qdessConnect, qdessGetPrograms});
        engine->Execute();
        waitForSignIn.start(10);
    });
    const QString displayName = QApplication::applicationDisplayName();
    EXPECT_EQ(RunWorkbench(), 0);
    const auto ended = std::chrono::steady_clock::now();
    QApplication::setApplicationDisplayName(displayName);
    EXPECT_TRUE(TWorkerThreads::WaitForAll(ended)) << "the exit waited for the run's worker";
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->Success());
    EXPECT_EQ(engine->CurrentStageIndex(), 1) << "no stage after the stop";
    // Freed after the exit: signs out on this thread, with short time-outs.
    engine.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - ended, std::chrono::seconds(5));
}

}  // namespace
}  // namespace dral
