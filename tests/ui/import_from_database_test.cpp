// The import window on the offscreen platform, opened from the main window's "File" menu over
// audit files stored in the global local database: the list and the summary (also of a file
// without client, building or program record), the import button's state, a reset of the object
// manager while the window is open, and the import with its save dialog cancelled, typed into,
// and never reached because the file cannot be imported.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "engine/languages/scripter_language.h"
#include "localdb/local_database.h"
#include "model/audit_file.h"
#include "project/project.h"
#include "project/script_host.h"
#include "serialization/data_paths.h"
#include "tests/fixtures/fixture_file.h"
#include "tests/fixtures/scripted_screen.h"
#include "tests/fixtures/stored_audit_file.h"
#include "tests/ui/qt_test_support.h"
#include "tests/ui/workbench_fixture.h"
#include "ui/code_editor.h"
#include "ui/form_import_from_database.h"
#include "ui/form_main.h"

namespace dral {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// An area with `items` area items, in the object-graph text of file object $id 1; `compareId`
// empty: none.
std::string AreaText(int area, int items, const std::string& compareId) {
    const int areaObject = 10 * area;
    std::string text = R"({"$typename":"ZAV_Area","$id":)" + std::to_string(areaObject) +
                       R"(,"ID":"{00000000-0000-0000-0000-0000000001)" + std::to_string(area) + R"(0}","Name":"Area )" +
                       std::to_string(area) + R"(","File":{"$ref":1},)";
    if (!compareId.empty()) text += R"("CompareID":")" + compareId + R"(",)";
    text += R"("AreaItems":[)";
    for (int i = 0; i < items; ++i) {
        if (i > 0) text += ",";
        text += R"({"$typename":"ZAV_AreaItem","$id":)" + std::to_string(areaObject + 1 + i) +
                R"(,"ID":"{00000000-0000-0000-0000-0000000002)" + std::to_string(area) + std::to_string(i) +
                R"(}","ClassIdentifier":"Lamp","Name":"Lamp )" + std::to_string(i) + R"(","Area":{"$ref":)" +
                std::to_string(areaObject) + R"(},"ControlledItems":[]})";
    }
    return text + "]}";
}

// A file with two areas (three and two items) and no client, building or program record; `first`
// numbers its areas.
std::string BareFile(const std::string& fileId, int first, const std::string& firstCompareId,
                     const std::string& secondCompareId) {
    return R"({"$typename":"ZAV_File","$id":1,"ID":")" + fileId + R"(","FileID":"77","Areas":[)" +
           AreaText(first, 3, firstCompareId) + "," + AreaText(first + 1, 2, secondCompareId) + "]}";
}

class ImportFromDatabaseTest : public testing::WorkbenchTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CreateWorkbench());
        ASSERT_NE(objectStore, nullptr);
        testing::AuditFileStore store(objectStore->ObjectManager());
        ASSERT_NE(store.Store(ReadFixtureFile("audit_files/two_areas.json")), nullptr);
        ASSERT_NE(store.Store(BareFile("{00000000-0000-0000-0000-000000000F02}", 1, "{00000000-0000-0000-0000-0000000000C1}",
                                       "{00000000-0000-0000-0000-0000000000C2}")),
                  nullptr);
        form->show();
        QCoreApplication::processEvents();
    }

    TFormImportFromDatabase& Window() { return *form->FormImportFromDatabase; }
    TProject& Project() { return form->host->Project(); }

    // Opens the "File" menu and clicks "Import from Database..".
    void ClickImportCommand() {
        QMenu* file = nullptr;
        for (QAction* menu : form->menuBar()->actions())
            if (menu->text() == QStringLiteral("File")) file = menu->menu();
        ASSERT_NE(file, nullptr);
        file->popup(form->mapToGlobal(QPoint(0, 0)));
        QCoreApplication::processEvents();
        ASSERT_TRUE(form->acImportFromDatabase->isEnabled());
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(form->acImportFromDatabase).center());
        QCoreApplication::processEvents();
    }
    Texts Entries() {
        Texts texts;
        for (int row = 0; row < Window().lbFiles->count(); ++row) texts.push_back(Window().lbFiles->item(row)->text().toStdString());
        return texts;
    }
    void ClickFile(const char* company) {
        QListWidget& list = *Window().lbFiles;
        const QList<QListWidgetItem*> found = list.findItems(QString::fromUtf8(company), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << company;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(found.first()).center());
    }
    Texts Details() {
        Texts lines;
        for (const QString& line : Window().memDetails->toPlainText().split(QLatin1Char('\n'))) lines.push_back(line.toStdString());
        return lines;
    }
    // Clicks "Import Selected File"; `answer` runs inside the save dialog when one opens.
    // Answers whether the dialog opened.
    bool Import(const std::function<void(QFileDialog&)>& answer) {
        bool asked = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            asked = true;
            answer(*dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the save dialog is still open";
                dialog->reject();
            }
        });
        QTest::mouseClick(Window().btnImport, Qt::LeftButton);
        // Without a dialog the answer runs here and finds none.
        QCoreApplication::processEvents();
        return asked;
    }
    static fs::path ProjectsFolder() { return fs::path(CaseHelpers::GetProjectPath()); }
};

TEST_F(ImportFromDatabaseTest, ListsTheStoredFilesAndSummarisesTheChosenOne) {
    ASSERT_NE(form->FormImportFromDatabase, nullptr);
    EXPECT_FALSE(Window().isVisible()) << "made hidden";
    EXPECT_TRUE(Window().windowFlags().testFlag(Qt::Tool));
    ClickImportCommand();
    ASSERT_TRUE(Window().isVisible());
    EXPECT_FALSE(Window().isModal());
    EXPECT_EQ(Window().windowTitle().toStdString(), "Import from Database");
    Texts entries = Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (Texts{"", "Acme Dairy"})) << "a file without client shows an empty text";
    EXPECT_EQ(Details(), (Texts{"Select a file from the list above"}));
    EXPECT_FALSE(Window().btnImport->isEnabled());

    ClickFile("");
    EXPECT_EQ(Details(), (Texts{"Company: ", "Building Type: ", "Facility Label: ", "Program: ", "Areas: 2",
                                "Existing Items: 5"}));
    EXPECT_TRUE(Window().btnImport->isEnabled());
    ClickFile("Acme Dairy");
    EXPECT_EQ(Details(), (Texts{"Company: Acme Dairy", "Building Type: Office", "Facility Label: ", "Program: ",
                                "Areas: 2", "Existing Items: 2"}));

    // Showing it again lists the files again, with nothing chosen.
    Window().close();
    ClickImportCommand();
    EXPECT_EQ(Entries().size(), 2u);
    EXPECT_EQ(Details(), (Texts{"Select a file from the list above"}));
    EXPECT_FALSE(Window().btnImport->isEnabled());
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(ImportFromDatabaseTest, AResetOfTheObjectManagerLeavesTheWindowUsable) {
    ClickImportCommand();
    ClickFile("Acme Dairy");
    objectStore->ClearObjectManager();
    EXPECT_TRUE(Window().files.empty()) << "the freed files are dropped at once";
    EXPECT_EQ(Window().lbFiles->count(), 0);
    EXPECT_FALSE(Window().btnImport->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_EQ(Entries().size(), 2u) << "listed again from the new object manager";
    ClickFile("Acme Dairy");
    EXPECT_EQ(Details().front(), "Company: Acme Dairy");
    EXPECT_EQ(Details().back(), "Existing Items: 2");
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(ImportFromDatabaseTest, ACancelledSaveWritesAndLoadsNothing) {
    ClickImportCommand();
    ClickFile("Acme Dairy");
    Project().clientCompanyName = "before";
    EXPECT_TRUE(Import([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Save imported Project to DRAL IDE directory");
        EXPECT_EQ(fs::path(dialog.directory().absolutePath().toStdString()), ProjectsFolder());
        EXPECT_EQ(dialog.defaultSuffix().toStdString(), "dralproj");
        EXPECT_EQ(dialog.nameFilters(), QStringList(QStringLiteral("DRAL IDE Project (*.dralproj)")));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }));
    EXPECT_TRUE(fs::is_empty(ProjectsFolder()));
    EXPECT_EQ(Project().clientCompanyName, "before");
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(ImportFromDatabaseTest, AConfirmedSaveLoadsTheImportedProject) {
    ClickImportCommand();
    ClickFile("Acme Dairy");
    Window().memComment->setFocus();
    QTest::keyClicks(Window().memComment, "second visit");
    EXPECT_TRUE(Import([&](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, "acme");
        QTest::keyClick(name, Qt::Key_Return);
    }));
    const fs::path saved = ProjectsFolder() / "acme.dralproj";
    EXPECT_TRUE(fs::is_regular_file(saved));
    TProject& project = Project();
    EXPECT_EQ(project.clientCompanyName, "Acme Dairy");
    EXPECT_EQ(project.comment, "second visit");
    EXPECT_EQ(project.areasData.Count(), 2u);
    EXPECT_EQ(fs::path(project.fileName), saved);
    EXPECT_FALSE(project.isChanged);
    EXPECT_EQ(form->windowTitle().toStdString(), "DRAL IDE - Acme Dairy (" + project.fileName + ")");
    EXPECT_TRUE(screen.messageBoxes.empty()) << "nothing unsaved, no question";

    // A file without client, building or program record imports with empty texts.
    ClickFile("");
    EXPECT_TRUE(Import([&](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // The dialog keeps the name typed last time; the author types over it.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, "bare.dralproj");
        QTest::keyClick(name, Qt::Key_Return);
    }));
    EXPECT_EQ(fs::path(project.fileName), ProjectsFolder() / "bare.dralproj");
    EXPECT_EQ(project.clientCompanyName, "");
    EXPECT_EQ(project.areaItemsData.Count(), 5u);
    EXPECT_EQ(form->windowTitle().toStdString(), "DRAL IDE -  (" + project.fileName + ")");
    EXPECT_TRUE(errors.messages.empty());
}

// The imported project replaces the author's work: the unsaved-work question comes first, and
// Cancel leaves everything as it was.
TEST_F(ImportFromDatabaseTest, TheUnsavedWorkQuestionComesFirst) {
    ClickImportCommand();
    ClickFile("Acme Dairy");
    Project().isChanged = true;
    Project().clientCompanyName = "mine";
    screen.messageBoxAnswers = {mbrCancel};
    EXPECT_FALSE(Import([](QFileDialog&) {})) << "no save dialog after Cancel";
    ASSERT_EQ(screen.messageBoxes.size(), 1u);
    EXPECT_EQ(screen.messageBoxes[0].text.ToUtf8(), "The project has unsaved changes.\r\nDo you want to save them now?");
    EXPECT_EQ(Project().clientCompanyName, "mine");
    EXPECT_TRUE(Project().isChanged);

    // Ignore goes on without saving.
    screen.messageBoxAnswers = {mbrIgnore};
    EXPECT_TRUE(Import([](QFileDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }));
    EXPECT_EQ(screen.messageBoxes.size(), 2u);
    EXPECT_EQ(Project().clientCompanyName, "mine");
    EXPECT_TRUE(fs::is_empty(ProjectsFolder()));
    EXPECT_TRUE(errors.messages.empty());
}

// An import while a script is paused asks the close's question first: No imports nothing and
// the run stays paused; Yes ends the run, and the imported project is loaded once it has ended,
// not under the run.
TEST_F(ImportFromDatabaseTest, AnImportWhilePausedEndsTheRunFirst) {
    form->CodeMemo1->SetScriptText(
        QStringLiteral("procedure Calculate;\nbegin\n  dral.LogString('a');\nend;"));
    form->CodeMemo1->setCursorPosition(2, 0);
    QTest::keyClick(form->CodeMemo1, Qt::Key_F5);
    bool noDialogAfterNo = false, pausedAfterNo = false, importedAfterYes = false;
    std::string fileNameUnderTheRun = "?";
    QTimer::singleShot(0, form.get(), [&] {
        ClickImportCommand();
        ClickFile("Acme Dairy");
        screen.messageBoxAnswers = {mbrNo};
        noDialogAfterNo = !Import([](QFileDialog& dialog) { dialog.reject(); });
        pausedAfterNo = form->host->Paused();
        screen.messageBoxAnswers = {mbrYes};
        importedAfterYes = Import([](QFileDialog& dialog) {
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            QTest::keyClicks(name, "paused");
            QTest::keyClick(name, Qt::Key_Return);
        });
        fileNameUnderTheRun = Project().fileName;
    });
    QTimer safety;
    ArmSafetyHalt(safety);
    QTest::keyClick(form->CodeMemo1, Qt::Key_F9);
    QCoreApplication::processEvents();

    EXPECT_TRUE(noDialogAfterNo);
    EXPECT_TRUE(pausedAfterNo);
    EXPECT_TRUE(importedAfterYes);
    ASSERT_EQ(screen.messageBoxes.size(), 2u);
    EXPECT_EQ(screen.messageBoxes[0].text.ToUtf8(), "Script debug session in progress. Terminate?");
    EXPECT_EQ(fileNameUnderTheRun, "");
    EXPECT_FALSE(form->host->Running());
    EXPECT_EQ(fs::path(Project().fileName), ProjectsFolder() / "paused.dralproj");
    EXPECT_EQ(Project().clientCompanyName, "Acme Dairy");
    // The run ended at its pause, with no error.
    EXPECT_EQ(form->LogText().trimmed(), QStringLiteral("Processing procedure Calculate"));
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(ImportFromDatabaseTest, AFileThatCannotBeImportedShowsTheErrorAndWritesNothing) {
    testing::AuditFileStore store(objectStore->ObjectManager());
    TIBF_File* broken = store.Store(BareFile("{00000000-0000-0000-0000-000000000F03}", 3, "", ""));
    ASSERT_NE(broken, nullptr);
    ClickImportCommand();
    ASSERT_EQ(Entries().size(), 3u);
    // The broken file is the one whose areas are numbered 3 and 4.
    QListWidget& list = *Window().lbFiles;
    for (int row = 0; row < list.count(); ++row) {
        if (Window().files[row] != broken) continue;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    }
    EXPECT_EQ(Details().back(), "Existing Items: 5");
    EXPECT_FALSE(Import([](QFileDialog&) {})) << "no save dialog";
    EXPECT_EQ(errors.messages, (Texts{"Duplicates not allowed"}));
    EXPECT_TRUE(fs::is_empty(ProjectsFolder()));
}

}  // namespace
}  // namespace dral
