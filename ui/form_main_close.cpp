// Closing the main window: the question about unsaved work, the configuration, and the question
// about a running script.
#include <QCloseEvent>
#include <QFileDialog>

#include "engine/languages/screen_binding.h"
#include "platform/exception.h"
#include "project/project.h"
#include "project/script_host.h"
#include "ui/code_editor.h"
#include "ui/command_wrapper.h"
#include "ui/confirm_box.h"
#include "ui/form_main.h"
#include "ui/qt_text.h"

namespace dral {

void TFormMain::closeEvent(QCloseEvent* event) {
    bool close = false;
    RunCommand([&] {
        bool canClose = true;
        FormCloseQuery(canClose);
        close = canClose && FormClose();
    });
    if (close) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TFormMain::FormCloseQuery(bool& canClose) {
    // A failed save raises, and the window stays open with the edits.
    if (!ConfirmDiscardOrSave()) canClose = false;
}

bool TFormMain::ConfirmDiscardOrSave() {
    if (!host || !(host->Project().isChanged || CodeMemo1->Modified())) return true;
    switch (Confirm("The project has unsaved changes.\r\nDo you want to save them now?", {mbrYes, mbrCancel, mbrIgnore})) {
        case mbrYes:
            return SaveUnsavedWork();
        case mbrIgnore:
            return true;
        default:
            return false;
    }
}

bool TFormMain::SaveUnsavedWork() {
    TProject& project = host->Project();
    std::string fileName = project.fileName;
    if (fileName.empty() && !PickProjectFile(*sdSaveProject, fileName)) return false;
    project.currentScript = FromQString(CodeMemo1->text()).ToUtf8();
    SaveProjectFile(fileName);
    return true;
}

// The file's own error ("File not found", "Access denied") does not say which file; the
// message the user sees names it.
void TFormMain::SaveProjectFile(const std::string& fileName) {
    try {
        host->Project().SaveToDiskFile(fileName);
    } catch (const Exception& error) {
        throw Exception(std::string_view("Could not save the project to \"" + fileName + "\": " + error.Message().ToUtf8()));
    }
    CodeMemo1->setModified(false);
}

// No exception here: the silent abort would end a paused script's run, while No and Cancel
// are meant to keep the session.
bool TFormMain::FormClose() {
    SaveConfiguration();
    if (!ConfirmEndRun()) return false;
    if (host) host->Halt();
    return true;
}

bool TFormMain::ConfirmEndRun() {
    if (!host || !host->Running()) return true;
    if (Confirm("Script debug session in progress. Terminate?", {mbrYes, mbrNo, mbrCancel}) != mbrYes) return false;
    ResetRun();
    return true;
}

}  // namespace dral
