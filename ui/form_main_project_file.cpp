// Project files in the main window: loading a project into the window, the load and save
// dialogs, and the commands "Load Project", "Save" and "Save As...".
#include <filesystem>
#include <string>
#include <system_error>

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>

#include "engine/languages/scripter_language.h"
#include "model/configuration.h"
#include "platform/exception.h"
#include "platform/string_list.h"
#include "project/project.h"
#include "project/script_host.h"
#include "serialization/data_paths.h"
#include "ui/code_editor.h"
#include "ui/command_wrapper.h"
#include "ui/form_main.h"
#include "ui/qt_text.h"

namespace dral {

namespace {

constexpr char kProjectFilter[] = "DRAL IDE Project (*.dralproj)";
constexpr char kProjectPattern[] = "*.dralproj";

QFileDialog* MakeProjectFileDialog(QWidget* owner, const char* objectName, const char* title) {
    auto* dialog = new QFileDialog(owner, QString::fromUtf8(title), QString(), QString::fromUtf8(kProjectFilter));
    dialog->setObjectName(QString::fromUtf8(objectName));
    dialog->setDefaultSuffix(QStringLiteral("dralproj"));
    // Qt's own dialog, the same on every desktop (and one tests can type into).
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setSizeGripEnabled(true);
    return dialog;
}

bool IsExistingFile(const std::string& file) {
    std::error_code error;
    return !file.empty() && std::filesystem::is_regular_file(std::filesystem::path(file), error);
}

}  // namespace

void TFormMain::BindProjectFileCommands() {
    odLoadProject = MakeProjectFileDialog(this, "odLoadProject", "Load DRAL IDE Project");
    odLoadProject->setAcceptMode(QFileDialog::AcceptOpen);
    odLoadProject->setFileMode(QFileDialog::ExistingFile);
    // Saving asks before it replaces a file (Qt's save dialog does unless told not to).
    sdSaveProject = MakeProjectFileDialog(this, "sdSaveProject", "Save Project");
    sdSaveProject->setAcceptMode(QFileDialog::AcceptSave);
    sdSaveProject->setFileMode(QFileDialog::AnyFile);

    acSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    const auto bind = [this](QAction* action, void (TFormMain::*handler)()) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    bind(acLoadProject, &TFormMain::acLoadProjectExecute);
    bind(acSave, &TFormMain::acSaveExecute);
    bind(acSaveAs, &TFormMain::acSaveAsExecute);
}

bool TFormMain::PickProjectFile(QFileDialog& dialog, std::string& file) {
    // The projects folder at every use, whatever folder the author went to last time.
    dialog.setDirectory(QString::fromStdString(CaseHelpers::GetProjectPath()));
    // Every use starts clean, not with the name typed last time: the load dialog with the
    // pattern, selected, so the name the author types replaces it; the save dialog with no name,
    // since it would take the pattern for a file name.
    const QString startName =
        dialog.acceptMode() == QFileDialog::AcceptOpen ? QString::fromLatin1(kProjectPattern) : QString();
    dialog.selectFile(startName);
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QCompleter* completer = nameEdit ? nameEdit->completer() : nullptr;
    if (nameEdit) {
        nameEdit->setText(startName);
        nameEdit->selectAll();
    }
    if (completer) completer->setWidget(nameEdit);
    const int result = dialog.exec();
    // The name's completion list is a window of its own, which the folder's list, read in the
    // background, can open again after the dialog has gone: it goes with the dialog, and is
    // given back its edit at the next use.
    if (completer) {
        completer->popup()->hide();
        completer->setWidget(nullptr);
    }
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    file = dialog.selectedFiles().first().toStdString();
    return !file.empty();
}

void TFormMain::LoadProject(const std::string& file) {
    if (!IsExistingFile(file)) return;
    // A run that was halted from its pause still unwinds below this command, on the project
    // and the scripter's source: the load waits until it has ended.
    if (host->Running()) {
        loadWhenRunEnds_ = file;
        return;
    }
    TProject& project = host->Project();
    // The project is left as it was when the file cannot be read; the file's own error does not
    // say which file.
    try {
        project.LoadFromDiskFile(file);
    } catch (const std::exception& error) {
        throw Exception(std::string_view("Could not load the project from \"" + file + "\": " + error.what()));
    }
    configuration->lastProjectPath = file;
    // An empty stored script leaves the editor's text.
    if (!project.currentScript.empty()) {
        CodeMemo1->SetScriptText(QString::fromStdString(project.currentScript));
        TStringList lines;
        lines.SetText(UString::FromUtf8(project.currentScript).View());
        host->Scripter().SetSourceCode(lines);
    }
    setWindowTitle(QString::fromStdString("DRAL IDE - " + project.clientCompanyName + " (" + project.fileName + ")"));
    FillClassMappings();
    FillDebugProperties();
}

void TFormMain::acLoadProjectExecute() {
    std::string file;
    if (!PickProjectFile(*odLoadProject, file)) return;
    if (!ConfirmDiscardOrSave() || !ConfirmEndRun()) return;
    LoadProject(file);
}

void TFormMain::acSaveExecute() {
    TProject& project = host->Project();
    // A project never loaded, or whose file went away, is saved under a name the author picks.
    if (!IsExistingFile(project.fileName)) {
        acSaveAsExecute();
        return;
    }
    project.currentScript = FromQString(CodeMemo1->text()).ToUtf8();
    SaveProjectFile(project.fileName);
}

// A copy: the project keeps the name it was loaded from, and so do the caption and the last
// project path.
void TFormMain::acSaveAsExecute() {
    std::string file;
    if (!PickProjectFile(*sdSaveProject, file)) return;
    host->Project().currentScript = FromQString(CodeMemo1->text()).ToUtf8();
    SaveProjectFile(file);
}

}  // namespace dral
