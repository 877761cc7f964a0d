// Project files in the main window on the offscreen platform: "Load Project", "Save" and
// "Save As..." clicked in the File menu with Qt's file dialogs typed into, the last project
// reloaded at start, corrupt files and failed saves, and the question about unsaved work before
// a load (answered through the scripted screen).
#include <cerrno>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QAction>
#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/languages/scripter_language.h"
#include "model/configuration.h"
#include "platform/file_contents.h"
#include "project/project.h"
#include "project/script_host.h"
#include "serialization/data_paths.h"
#include "tests/fixtures/project_data.h"
#include "tests/fixtures/scripted_screen.h"
#include "tests/fixtures/table_rows.h"
#include "tests/ui/qt_test_support.h"
#include "tests/ui/workbench_fixture.h"
#include "ui/code_editor.h"
#include "ui/form_main.h"
#include "ui/qt_text.h"

namespace dral {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

int FailingRename(const char*, const char*) {
    errno = EACCES;
    return -1;
}

// What a file dialog showed before it was answered.
struct DialogSeen {
    bool shown = false;
    QString title;
    QString folder;
    QStringList filters;
    QString suffix;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    std::set<QString> listed;  // the entries of the folder it lists, once they are read
};

class FormMainProjectFileTest : public testing::WorkbenchTest {
protected:
    int optionsShown = 0;

    void TearDown() override {
        fileDialogWatch.stop();
        EXPECT_TRUE(fileDialogAnswers.empty()) << "a queued file dialog answer was not used";
        WorkbenchTest::TearDown();
    }

    // `standIn` makes the options command available, as the dialog will, so that its trigger at
    // the end of the first show is seen.
    void Start(bool standIn = false) {
        ASSERT_NO_FATAL_FAILURE(CreateWorkbench());
        if (standIn) form->acOptions->setEnabled(true);
        QObject::connect(form->acOptions, &QAction::triggered, [this] { ++optionsShown; });
        form->show();
        QCoreApplication::processEvents();
    }

    fs::path Projects() const { return fs::path(CaseHelpers::GetProjectPath()); }

    // A project file with a client, a script, a value list and one default file property.
    fs::path WriteProject(const std::string& name, const std::string& client, const std::string& script) {
        TScreenMessageDialog messages;
        TProject project{messages};
        project.clientCompanyName = client;
        project.currentScript = script;
        project.valueLists = {{"Fuel", {"Gas", "Oil"}}};
        project.defaultFileData.TryAdd("File.ZIP", testing::TextValue("53703"));
        const fs::path path = Projects() / name;
        project.SaveToDiskFile(path.string());
        return path;
    }

    void WriteConfiguration(const std::string& lastProjectPath) {
        TConfiguration configuration;
        configuration.lastProjectPath = lastProjectPath;
        configuration.SaveToFile(CaseHelpers::GetConfigurationPath());
    }

    // Opens the File menu and clicks `command`.
    void ClickFileMenu(QAction* command) {
        QMenu* file = nullptr;
        for (QAction* menu : form->menuBar()->actions())
            if (menu->text() == QStringLiteral("File")) file = menu->menu();
        ASSERT_NE(file, nullptr);
        file->popup(form->mapToGlobal(QPoint(0, 0)));
        QCoreApplication::processEvents();
        ASSERT_TRUE(command->isEnabled()) << command->text().toStdString();
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(command).center());
        QCoreApplication::processEvents();
    }

    // The answers to the file dialogs that open, in order: each notes what its dialog shows,
    // then types `name` and presses Enter, or cancels when `name` is empty; `during` runs before
    // the name is typed. A timer looks for the dialogs, so one command may open several.
    struct FileDialogAnswer {
        DialogSeen* seen;
        QString name;
        int listedAtLeast = 0;  // waits until the folder's list has that many entries
        std::function<void(QFileDialog&)> during;
    };
    std::deque<FileDialogAnswer> fileDialogAnswers;
    QTimer fileDialogWatch;
    bool answeringDialog = false;

    void AnswerFileDialog(DialogSeen& seen, const QString& name, int listedAtLeast = 0,
                          std::function<void(QFileDialog&)> during = {}) {
        fileDialogAnswers.push_back({&seen, name, listedAtLeast, std::move(during)});
        if (fileDialogWatch.isActive()) return;
        QObject::connect(&fileDialogWatch, &QTimer::timeout, [this] { AnswerShownFileDialog(); });
        fileDialogWatch.start(5);
    }

    void AnswerShownFileDialog() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || answeringDialog) return;
        answeringDialog = true;
        if (fileDialogAnswers.empty()) {
            ADD_FAILURE() << "a file dialog opened, but no answer is queued";
            dialog->reject();
            answeringDialog = false;
            return;
        }
        const FileDialogAnswer answer = std::move(fileDialogAnswers.front());
        fileDialogAnswers.pop_front();
        DialogSeen& seen = *answer.seen;
        seen.shown = true;
        seen.title = dialog->windowTitle();
        seen.folder = dialog->directory().absolutePath();
        seen.filters = dialog->nameFilters();
        seen.suffix = dialog->defaultSuffix();
        seen.mode = dialog->acceptMode();
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        if (view != nullptr && answer.listedAtLeast > 0) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return view->model()->rowCount(view->rootIndex()) >= answer.listedAtLeast; }, 5000))
                << "the dialog listed fewer files than expected";
            QTest::qWait(100);
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                seen.listed.insert(view->model()->index(row, 0, view->rootIndex()).data().toString());
        }
        if (answer.during) answer.during(*dialog);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (answer.name.isEmpty() || edit == nullptr) {
            EXPECT_NE(edit, nullptr);
            dialog->reject();
        } else {
            QTest::keyClicks(edit, answer.name);
            // The completion list under the name would take the Enter for itself.
            if (QCompleter* completer = edit->completer(); completer && completer->popup()->isVisible())
                completer->popup()->hide();
            QTest::keyClick(edit, Qt::Key_Return);
        }
        answeringDialog = false;
    }

    // The tool bar's button of `command`.
    QWidget* ToolBarButton(QAction* command) const {
        auto* bar = form->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        return bar ? bar->widgetForAction(command) : nullptr;
    }

    // Picks `file`, which lies in the projects folder, by typing its name.
    void LoadThroughMenu(const fs::path& file) {
        DialogSeen seen;
        AnswerFileDialog(seen, QString::fromStdString(file.filename().string()));
        ClickFileMenu(form->acLoadProject);
        EXPECT_TRUE(seen.shown);
    }

    std::vector<std::string> ValueLists() const {
        std::vector<std::string> names;
        for (int row = 0; row < form->lbValueLists->count(); ++row)
            names.push_back(form->lbValueLists->item(row)->text().toStdString());
        return names;
    }

    std::string SavedScript(const fs::path& file) const {
        return nlohmann::json::parse(ReadBytes(file)).at("currentScript").get<std::string>();
    }
};

// --- loading ------------------------------------------------------------------------------------

TEST_F(FormMainProjectFileTest, LoadProjectFillsTheWindowFromTheFilePickedInTheDialog) {
    const fs::path file = WriteProject("house.dralproj", "Miller", "function Calculate;\nbegin\nend;");
    Start();
    DialogSeen seen;
    AnswerFileDialog(seen, QStringLiteral("house.dralproj"));
    ClickFileMenu(form->acLoadProject);

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Load DRAL IDE Project"));
    EXPECT_EQ(seen.folder.toStdString(), fs::path(CaseHelpers::GetProjectPath()).string());
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("DRAL IDE Project (*.dralproj)")});
    EXPECT_EQ(seen.suffix, QStringLiteral("dralproj"));
    EXPECT_EQ(seen.mode, QFileDialog::AcceptOpen);
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_TRUE(screen.messageBoxes.empty()) << "nothing unsaved, nothing asked";

    EXPECT_EQ(form->windowTitle().toStdString(), "DRAL IDE - Miller (" + file.string() + ")");
    EXPECT_EQ(form->CodeMemo1->text(), QStringLiteral("function Calculate;\nbegin\nend;"));
    EXPECT_FALSE(form->CodeMemo1->Modified());
    EXPECT_EQ(form->Project().fileName, file.string());
    EXPECT_FALSE(form->Project().isChanged);
    EXPECT_EQ(form->configuration->lastProjectPath, file.string());
    EXPECT_EQ(ValueLists(), std::vector<std::string>{"Fuel"});
    ASSERT_EQ(form->vleDebugProperties->rowCount(), 1);
    EXPECT_EQ(form->vleDebugProperties->item(0, 0)->text(), QStringLiteral("File.ZIP"));
    // The scripter was given the loaded script: Calculate runs it, not the sample.
    form->acRun->trigger();
    EXPECT_EQ(form->LogText().count(QStringLiteral("TableLookupDual")), 0) << form->LogText().toStdString();
}

TEST_F(FormMainProjectFileTest, ACancelledLoadDialogChangesNothing) {
    Start();
    QTest::keyClicks(form->CodeMemo1, "x");
    DialogSeen seen;
    AnswerFileDialog(seen, QString());
    ClickFileMenu(form->acLoadProject);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(screen.messageBoxes.empty()) << "no file, no question";
    EXPECT_TRUE(form->CodeMemo1->Modified());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("DRAL IDE"));
}

// The stored script is empty: the editor keeps its text, everything else is the file's.
TEST_F(FormMainProjectFileTest, AStoredEmptyScriptKeepsTheEditorText) {
    const fs::path file = WriteProject("empty script.dralproj", "C", "");
    Start();
    const QString before = form->CodeMemo1->text();
    form->LoadProject(file.string());
    EXPECT_EQ(form->CodeMemo1->text(), before);
    EXPECT_EQ(form->windowTitle().toStdString(), "DRAL IDE - C (" + file.string() + ")");
    EXPECT_EQ(ValueLists(), std::vector<std::string>{"Fuel"});
}

// The first show switched the marks on; typing marks its line, and a load clears the marks.
TEST_F(FormMainProjectFileTest, ALoadClearsTheChangedLineMarks) {
    const fs::path file = WriteProject("p.dralproj", "C", "// one\n// two\n// three");
    Start();
    EXPECT_GT(form->CodeMemo1->marginWidth(3), 0);
    form->CodeMemo1->setCursorPosition(2, 0);
    QTest::keyClicks(form->CodeMemo1, "x");
    EXPECT_EQ(form->CodeMemo1->LinesWithMark(TLineMark::Changed), std::vector<int>{2});
    form->LoadProject(file.string());
    EXPECT_TRUE(form->CodeMemo1->LinesWithMark(TLineMark::Changed).empty());
}

TEST_F(FormMainProjectFileTest, LoadingAMissingFileOrAnEmptyNameDoesNothing) {
    Start();
    form->LoadProject((Projects() / "gone.dralproj").string());
    form->LoadProject("");
    form->LoadProject(Projects().string());  // a folder is no project file
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("DRAL IDE"));
    EXPECT_EQ(form->configuration->lastProjectPath, "");
}

// Regression: after a name was typed and Enter pressed, the name's completion list could stay on
// screen over the editor and take the next click, and the next opening showed the old name with
// the caret after it, so the new name was appended ("first.dralprojsecond.dralproj", then "File
// not found").
TEST_F(FormMainProjectFileTest, EveryLoadDialogStartsFromThePatternAndNoCompletionListOutlivesIt) {
    WriteProject("first.dralproj", "First", "// first");
    const fs::path second = WriteProject("second.dralproj", "Second", "// second");
    Start();
    struct Opening {
        QString startText, startSelection;
        QStringList refusals;  // the dialog's own messages
    };
    // Types `name` as the author does and presses Enter; a first Enter may only close the list.
    const auto loadByTyping = [&](const QString& name, Opening& seen) {
        bool answered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen.refusals << box->text();
                box->reject();
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr) return;
            if (answered) {
                dialog->reject();
                return;
            }
            answered = true;
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            seen.startText = edit->text();
            seen.startSelection = edit->selectedText();
            QTest::keyClicks(edit, name);
            QTest::keyClick(edit, Qt::Key_Return);
            if (dialog->isVisible()) QTest::keyClick(edit, Qt::Key_Return);
        });
        poll.start(5);
        ClickFileMenu(form->acLoadProject);
        EXPECT_TRUE(answered);
    };
    const auto popupsShown = [] {
        int shown = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowType() == Qt::Popup) ++shown;
        return shown;
    };

    Opening first;
    loadByTyping(QStringLiteral("first.dralproj"), first);
    EXPECT_EQ(first.startText, QStringLiteral("*.dralproj"));
    EXPECT_EQ(first.startSelection, QStringLiteral("*.dralproj"));
    // The folder's list is read in the background; the completion list must not come back.
    QTest::qWait(300);
    EXPECT_EQ(popupsShown(), 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(form->CodeMemo1->text(), QStringLiteral("// first"));

    Opening again;
    loadByTyping(QStringLiteral("second.dralproj"), again);
    EXPECT_EQ(again.startText, QStringLiteral("*.dralproj")) << "not the name typed last time";
    EXPECT_EQ(again.startSelection, QStringLiteral("*.dralproj"));
    EXPECT_TRUE(again.refusals.isEmpty()) << again.refusals.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->Project().fileName, second.string());
    EXPECT_EQ(form->CodeMemo1->text(), QStringLiteral("// second"));
    QTest::qWait(300);
    EXPECT_EQ(popupsShown(), 0);
    EXPECT_TRUE(errors.messages.empty());
}

// Regression: loading while a script was paused gave the scripter the loaded script under the
// run, which then ended with "Script Error => Cannot change script source code while script is
// running.". The close's question is asked; only Yes ends the run (as Script reset does) and
// loads, once the run has ended.
struct LoadWhilePausedRow {
    const char* name;
    TMessageBoxResult answer;
    bool loads;
};
void PrintTo(const LoadWhilePausedRow& row, std::ostream* os) { PrintRow(os, row.name); }

class FormMainLoadWhilePausedTest : public FormMainProjectFileTest,
                                    public ::testing::WithParamInterface<LoadWhilePausedRow> {};

TEST_P(FormMainLoadWhilePausedTest, AsksTheCloseQuestionAndLoadsOnlyAfterYesEndedTheRun) {
    const LoadWhilePausedRow& row = GetParam();
    const std::string otherScript = "procedure Calculate;\nbegin\n  dral.LogString('other');\nend;";
    const fs::path other = WriteProject("other.dralproj", "Other", otherScript);
    Start();
    const QString script =
        QStringLiteral("procedure Calculate;\nbegin\n  dral.LogString('a');\n  dral.LogString('b');\nend;");
    form->CodeMemo1->SetScriptText(script);
    form->CodeMemo1->setCursorPosition(2, 0);
    QTest::keyClick(form->CodeMemo1, Qt::Key_F5);
    screen.messageBoxAnswers = {row.answer};
    bool pausedThen = false;
    std::string fileNameRightAfter = "?";
    QTimer::singleShot(0, form.get(), [&] {
        pausedThen = form->host->Paused();
        LoadThroughMenu(other);
        fileNameRightAfter = form->Project().fileName;
        if (!row.loads) {
            EXPECT_TRUE(form->host->Paused()) << "the run stays paused";
            QTest::mouseClick(ToolBarButton(form->acReset), Qt::LeftButton);
        }
    });
    QTimer safety;
    ArmSafetyHalt(safety);
    QTest::keyClick(form->CodeMemo1, Qt::Key_F9);
    QCoreApplication::processEvents();

    EXPECT_TRUE(pausedThen);
    ASSERT_EQ(screen.messageBoxes.size(), 1u);
    EXPECT_EQ(screen.messageBoxes[0].text.ToUtf8(), "Script debug session in progress. Terminate?");
    EXPECT_EQ(screen.messageBoxes[0].style.Buttons, (std::vector<TMessageBoxResult>{mbrYes, mbrNo, mbrCancel}));
    EXPECT_EQ(fileNameRightAfter, "") << "nothing loads under the run";
    EXPECT_FALSE(form->host->Running());
    EXPECT_EQ(form->ActiveLine(), -1);
    // The run ended at its pause, with no error.
    EXPECT_EQ(form->LogText().trimmed(), QStringLiteral("Processing procedure Calculate"));
    EXPECT_TRUE(errors.messages.empty());
    if (row.loads) {
        EXPECT_EQ(form->Project().fileName, other.string());
        EXPECT_EQ(form->CodeMemo1->text().toStdString(), otherScript);
        EXPECT_EQ(form->windowTitle().toStdString(), "DRAL IDE - Other (" + other.string() + ")");
        // The scripter runs the loaded script now.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->acRun->isEnabled(); }, 5000));
        QTest::mouseClick(ToolBarButton(form->acRun), Qt::LeftButton);
        EXPECT_TRUE(form->LogText().contains(QStringLiteral("other"))) << form->LogText().toStdString();
        EXPECT_FALSE(form->LogText().contains(QStringLiteral("Script Error"))) << form->LogText().toStdString();
    } else {
        EXPECT_EQ(form->Project().fileName, "");
        EXPECT_EQ(form->CodeMemo1->text(), script);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("DRAL IDE"));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, FormMainLoadWhilePausedTest,
                         ::testing::Values(LoadWhilePausedRow{"Yes", mbrYes, true},
                                           LoadWhilePausedRow{"No", mbrNo, false},
                                           LoadWhilePausedRow{"Cancel", mbrCancel, false}),
                         RowName());

// --- the last project at start --------------------------------------------------------------------

TEST_F(FormMainProjectFileTest, TheLastProjectIsLoadedAtStartAndAgainAtTheNextStart) {
    const fs::path file = WriteProject("last.dralproj", "C", "function Calculate;\nbegin\n  Result := 1;\nend;");
    Start();
    LoadThroughMenu(file);
    form->acExit->trigger();
    ASSERT_FALSE(form->isVisible());
    form.reset();

    Start();
    EXPECT_EQ(form->windowTitle().toStdString(), "DRAL IDE - C (" + file.string() + ")");
    EXPECT_EQ(form->CodeMemo1->text(), QStringLiteral("function Calculate;\nbegin\n  Result := 1;\nend;"));
    EXPECT_FALSE(form->CodeMemo1->Modified());
    EXPECT_EQ(ValueLists(), std::vector<std::string>{"Fuel"});
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(FormMainProjectFileTest, ADeletedLastProjectLeavesTheSampleAndAnEmptyProject) {
    WriteConfiguration((Projects() / "deleted.dralproj").string());
    Start();
    EXPECT_EQ(form->CodeMemo1->text(), QString::fromUtf8(kSampleScript));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("DRAL IDE"));
    EXPECT_EQ(form->Project().fileName, "");
    EXPECT_TRUE(form->Project().valueLists.empty());
    EXPECT_EQ(form->lbValueLists->count(), 0);
    EXPECT_TRUE(errors.messages.empty());
}

// The start reports the file once and finishes: the sample, the empty project, and the options
// dialog after the show.
TEST_F(FormMainProjectFileTest, ACorruptLastProjectIsReportedOnceAndTheStartFinishes) {
    const fs::path file = Projects() / "corrupt.dralproj";
    WriteBytes(file, R"({"comment":"x",)");
    WriteConfiguration(file.string());
    Start(true);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find(file.string()), std::string::npos) << errors.messages[0];
    EXPECT_NE(errors.messages[0].find("not a JSON text"), std::string::npos) << errors.messages[0];
    EXPECT_EQ(form->CodeMemo1->text(), QString::fromUtf8(kSampleScript));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("DRAL IDE"));
    EXPECT_EQ(form->Project().fileName, "");
    QCoreApplication::processEvents();
    EXPECT_EQ(optionsShown, 1);
    EXPECT_EQ(ReadBytes(file), R"({"comment":"x",)");
}

struct BadProjectRow {
    const char* name;
    std::string text;
    const char* message;  // a part of the message shown
};
void PrintTo(const BadProjectRow& row, std::ostream* os) { PrintRow(os, row.name, row.text, row.message); }

class FormMainBadProjectTest : public FormMainProjectFileTest, public ::testing::WithParamInterface<BadProjectRow> {};

// A file that cannot be read, picked over a loaded and edited project: one message naming the
// file and the error; project, editor, caption and files stay as they were.
TEST_P(FormMainBadProjectTest, LeavesProjectEditorCaptionAndFilesAsTheyWere) {
    const fs::path good = WriteProject("good.dralproj", "Good", "function Calculate;\nbegin\nend;");
    const fs::path bad = Projects() / "bad.dralproj";
    WriteBytes(bad, GetParam().text);
    Start();
    form->LoadProject(good.string());
    const QString title = form->windowTitle();
    const std::string goodBytes = ReadBytes(good);

    LoadThroughMenu(bad);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find("\"" + bad.string() + "\""), std::string::npos) << errors.messages[0];
    EXPECT_NE(errors.messages[0].find(GetParam().message), std::string::npos) << errors.messages[0];
    EXPECT_EQ(form->windowTitle(), title);
    EXPECT_EQ(form->CodeMemo1->text(), QStringLiteral("function Calculate;\nbegin\nend;"));
    EXPECT_EQ(form->Project().fileName, good.string());
    EXPECT_EQ(form->Project().clientCompanyName, "Good");
    EXPECT_EQ(form->configuration->lastProjectPath, good.string());
    EXPECT_EQ(ValueLists(), std::vector<std::string>{"Fuel"});
    EXPECT_EQ(ReadBytes(good), goodBytes);
    EXPECT_EQ(ReadBytes(bad), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FormMainBadProjectTest,
    ::testing::Values(
        BadProjectRow{"BrokenJson", R"({"clientCompanyName":"X",)", "not a JSON text"},
        BadProjectRow{"GuidOf37Characters",
                      R"({"clientCompanyName":"X","areasData":{"ownsObjects":true,"listHelper":[)"
                      R"({"key":"{00000000-0000-0000-0000-00000000001}","value":{"listHelper":[]}}]}})",
                      "is no GUID"},
        BadProjectRow{"TextForAFlag", R"({"showExistingItem":"yes"})", "\"showExistingItem\" is neither true nor false"}),
    RowName());

// An empty file is an empty project: everything is replaced, and the editor keeps its text, as
// with any project without a script.
TEST_F(FormMainProjectFileTest, AnEmptyFileLoadsAnEmptyProject) {
    const fs::path good = WriteProject("good.dralproj", "Good", "function Calculate;\nbegin\nend;");
    const fs::path empty = Projects() / "empty.dralproj";
    WriteBytes(empty, "");
    Start();
    form->LoadProject(good.string());
    LoadThroughMenu(empty);
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_EQ(form->windowTitle().toStdString(), "DRAL IDE -  (" + empty.string() + ")");
    EXPECT_EQ(form->CodeMemo1->text(), QStringLiteral("function Calculate;\nbegin\nend;"));
    EXPECT_EQ(form->lbValueLists->count(), 0);
    EXPECT_EQ(form->vleDebugProperties->rowCount(), 0);
    EXPECT_EQ(ReadBytes(empty), "");
}

// --- unsaved work before a load -------------------------------------------------------------------

TEST_F(FormMainProjectFileTest, LoadingOverAModifiedEditorAsksAndCancelKeepsEverything) {
    const fs::path first = WriteProject("first.dralproj", "First", "// first");
    const fs::path second = WriteProject("second.dralproj", "Second", "// second");
    Start();
    form->LoadProject(first.string());
    form->CodeMemo1->setCursorPosition(0, 8);
    QTest::keyClicks(form->CodeMemo1, " edited");
    screen.messageBoxAnswers = {mbrCancel};
    LoadThroughMenu(second);
    ASSERT_EQ(screen.messageBoxes.size(), 1u);
    EXPECT_EQ(screen.messageBoxes[0].text.ToUtf8(), "The project has unsaved changes.\r\nDo you want to save them now?");
    EXPECT_EQ(screen.messageBoxes[0].style.Buttons, (std::vector<TMessageBoxResult>{mbrYes, mbrCancel, mbrIgnore}));
    EXPECT_EQ(form->CodeMemo1->text(), QStringLiteral("// first edited"));
    EXPECT_TRUE(form->CodeMemo1->Modified());
    EXPECT_EQ(form->Project().fileName, first.string());
    EXPECT_EQ(SavedScript(first), "// first");
}

TEST_F(FormMainProjectFileTest, YesSavesTheEditedProjectThenLoads) {
    const fs::path first = WriteProject("first.dralproj", "First", "// first");
    const fs::path second = WriteProject("second.dralproj", "Second", "// second");
    Start();
    form->LoadProject(first.string());
    form->CodeMemo1->setCursorPosition(0, 8);
    QTest::keyClicks(form->CodeMemo1, " edited");
    screen.messageBoxAnswers = {mbrYes};
    LoadThroughMenu(second);
    EXPECT_EQ(screen.messageBoxes.size(), 1u);
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_EQ(SavedScript(first), "// first edited");
    EXPECT_EQ(form->Project().fileName, second.string());
    EXPECT_EQ(form->CodeMemo1->text(), QStringLiteral("// second"));
    EXPECT_FALSE(form->CodeMemo1->Modified());
}

TEST_F(FormMainProjectFileTest, IgnoreLoadsWithoutSaving) {
    const fs::path first = WriteProject("first.dralproj", "First", "// first");
    const fs::path second = WriteProject("second.dralproj", "Second", "// second");
    Start();
    form->LoadProject(first.string());
    form->Project().isChanged = true;
    screen.messageBoxAnswers = {mbrIgnore};
    LoadThroughMenu(second);
    EXPECT_EQ(form->Project().fileName, second.string());
    EXPECT_FALSE(form->Project().isChanged);
    EXPECT_EQ(SavedScript(first), "// first");
}

// Yes on a project never saved asks for a name; cancelling that dialog loads nothing, and so
// does a save that fails.
TEST_F(FormMainProjectFileTest, ACancelledOrFailedSaveBeforeALoadLoadsNothing) {
    const fs::path second = WriteProject("second.dralproj", "Second", "// second");
    Start();
    QTest::keyClicks(form->CodeMemo1, "x");
    screen.messageBoxAnswers = {mbrYes};
    DialogSeen load, save;
    AnswerFileDialog(load, QStringLiteral("second.dralproj"));
    AnswerFileDialog(save, QString());
    ClickFileMenu(form->acLoadProject);
    EXPECT_TRUE(load.shown);
    ASSERT_TRUE(save.shown);
    EXPECT_EQ(save.title, QStringLiteral("Save Project"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("DRAL IDE"));
    EXPECT_TRUE(errors.messages.empty());

    QTest::keyClicks(form->CodeMemo1, "y");
    form->Project().fileName = (Projects() / "missing folder" / "p.dralproj").string();
    screen.messageBoxAnswers = {mbrYes};
    LoadThroughMenu(second);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find("p.dralproj"), std::string::npos) << errors.messages[0];
    EXPECT_EQ(form->windowTitle(), QStringLiteral("DRAL IDE"));
    EXPECT_TRUE(form->CodeMemo1->Modified());
}

// --- saving -------------------------------------------------------------------------------------

TEST_F(FormMainProjectFileTest, CtrlSWritesTheEditorTextIntoTheLoadedFile) {
    const fs::path file = WriteProject("p.dralproj", "C", "// one");
    Start();
    form->LoadProject(file.string());
    form->CodeMemo1->setCursorPosition(0, 6);
    QTest::keyClicks(form->CodeMemo1, " two");
    form->Project().isChanged = true;
    form->activateWindow();
    form->CodeMemo1->setFocus();
    QTest::keyClick(form->CodeMemo1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_EQ(SavedScript(file), "// one two");
    EXPECT_FALSE(form->CodeMemo1->Modified());
    EXPECT_FALSE(form->Project().isChanged);
    EXPECT_EQ(form->CodeMemo1->text(), QStringLiteral("// one two")) << "the key typed nothing";
}

TEST_F(FormMainProjectFileTest, SaveOnAProjectWhoseFileWasDeletedOpensTheSaveDialog) {
    const fs::path file = WriteProject("p.dralproj", "C", "// one");
    Start();
    form->LoadProject(file.string());
    fs::remove(file);
    DialogSeen seen;
    AnswerFileDialog(seen, QString());
    ClickFileMenu(form->acSave);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Save Project"));
    EXPECT_EQ(seen.mode, QFileDialog::AcceptSave);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(errors.messages.empty());
}

// "Save As..." writes a copy: the caption, the project's file name and the last project path
// still name the loaded file, and "Save" writes there afterwards.
TEST_F(FormMainProjectFileTest, SaveAsWritesACopyAndSaveStillWritesTheLoadedFile) {
    const fs::path file = WriteProject("p.dralproj", "C", "// one");
    Start();
    form->LoadProject(file.string());
    const QString title = form->windowTitle();
    QTest::keyClicks(form->CodeMemo1, "a");
    DialogSeen seen;
    AnswerFileDialog(seen, QStringLiteral("copy"));
    ClickFileMenu(form->acSaveAs);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Save Project"));
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("DRAL IDE Project (*.dralproj)")});
    EXPECT_EQ(seen.folder.toStdString(), Projects().string());
    const fs::path copy = Projects() / "copy.dralproj";
    ASSERT_TRUE(fs::exists(copy)) << "the default suffix is added";
    EXPECT_EQ(SavedScript(copy), "a// one");
    EXPECT_FALSE(form->CodeMemo1->Modified());
    EXPECT_EQ(form->windowTitle(), title);
    EXPECT_EQ(form->Project().fileName, file.string());
    EXPECT_EQ(form->configuration->lastProjectPath, file.string());
    EXPECT_EQ(SavedScript(file), "// one");

    QTest::keyClicks(form->CodeMemo1, "b");
    ClickFileMenu(form->acSave);
    EXPECT_EQ(SavedScript(file), "ab// one");
    EXPECT_EQ(SavedScript(copy), "a// one");
    EXPECT_TRUE(errors.messages.empty());
}

// The dialog lists the project files of the projects folder and nothing else; a name that is
// taken is replaced only after Qt's own question.
TEST_F(FormMainProjectFileTest, TheSaveDialogListsTheProjectFilesAndAsksBeforeReplacingOne) {
    WriteProject("a.dralproj", "A", "// a");
    const fs::path taken = WriteProject("b.dralproj", "B", "// b");
    WriteBytes(Projects() / "notes.txt", "x");
    WriteBytes(Projects() / "b.dralproj.bak", "x");
    Start();
    DialogSeen seen;
    bool asked = false;
    AnswerFileDialog(seen, QStringLiteral("b.dralproj"), 2, [&](QFileDialog&) {
        AnswerNextDialog<QMessageBox>([&](QMessageBox& box) {
            asked = true;
            box.button(QMessageBox::Yes)->click();
        });
    });
    ClickFileMenu(form->acSaveAs);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.listed, (std::set<QString>{QStringLiteral("a.dralproj"), QStringLiteral("b.dralproj")}));
    EXPECT_TRUE(asked);
    EXPECT_EQ(SavedScript(taken), FromQString(form->CodeMemo1->text()).ToUtf8());
}

// A save whose rename fails: the message names the file, the old file is whole, and the editor's
// mark and the project's flag still say unsaved.
TEST_F(FormMainProjectFileTest, AFailedSaveKeepsTheOldFileAndTheUnsavedMarks) {
    const fs::path file = WriteProject("p.dralproj", "C", "// one");
    Start();
    form->LoadProject(file.string());
    const std::string before = ReadBytes(file);
    const QString title = form->windowTitle();
    QTest::keyClicks(form->CodeMemo1, "x");
    form->Project().isChanged = true;
    const TRenameFunction previous = SetRenameFunctionForTests(&FailingRename);
    ClickFileMenu(form->acSave);
    SetRenameFunctionForTests(previous);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find("Could not save the project to \"" + file.string() + "\""), std::string::npos)
        << errors.messages[0];
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_TRUE(form->CodeMemo1->Modified());
    EXPECT_TRUE(form->Project().isChanged);
    EXPECT_EQ(form->windowTitle(), title);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(Projects())) files.push_back(entry.path());
    EXPECT_EQ(files, std::vector<fs::path>{file}) << "no temporary file stays";
}

}  // namespace
}  // namespace dral
