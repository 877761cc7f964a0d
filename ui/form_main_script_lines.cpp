// The commands that write script text for the author: the two skeletons, "Insert StringList as
// Array", "Use" on a library entry or a value list, and the exchange of scripts with the mobile
// application's configuration through the clipboard.
#include <string>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "engine/languages/scripter_language.h"
#include "model/expression_documents.h"
#include "platform/string_list.h"
#include "platform/ustring.h"
#include "project/project.h"
#include "project/script_host.h"
#include "project/script_lines.h"
#include "ui/code_editor.h"
#include "ui/command_wrapper.h"
#include "ui/form_main.h"

namespace dral {

namespace {

// The clipboard's text, or nothing when it holds none (empty, or only an image).
bool ClipboardText(std::string& text) {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText()) return false;
    text = data->text().toStdString();
    return true;
}

// The text is split into lines through a TStringList and those lines become the scripter's source,
// the same steps LoadProject takes after it sets the editor.
void SetScripterSource(TScriptHost& host, const std::string& text) {
    TStringList lines;
    lines.SetText(UString::FromUtf8(text).View());
    host.Scripter().SetSourceCode(lines);
}

}  // namespace

// The handler is a lambda that already holds this, so each action is enabled and its triggered
// signal runs that lambda through RunCommand, with no member pointer as in the other binders.
void TFormMain::BindScriptLineCommands() {
    const auto bind = [this](QAction* action, auto handler) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [handler] { RunCommand(handler); });
    };
    bind(acCreateAuditScriptInterface, [this] { acCreateAuditScriptInterfaceExecute(); });
    bind(acCreateExpressionScriptInterface, [this] { acCreateExpressionScriptInterfaceExecute(); });
    bind(acInsertStringListAsArray, [this] { acInsertStringListAsArrayExecute(); });
    bind(acCopyScriptToClipboard, [this] { acCopyScriptToClipboardExecute(); });
    bind(acGetScriptFromClipboard, [this] { acGetScriptFromClipboardExecute(); });
    bind(acCopyAuditStepScriptToClipboard, [this] { acCopyAuditStepScriptToClipboardExecute(); });
    bind(acGetAuditScriptFromClipboard, [this] { acGetAuditScriptFromClipboardExecute(); });
    bind(acLIBUse, [this] { acLIBUseExecute(); });
    bind(acVLUse, [this] { acVLUseExecute(); });
}

// The editor's text is read back after the replacement, so the scripter gets exactly what the
// editor holds; project.currentScript is not set here, unlike in the two clipboard imports.
void TFormMain::acCreateAuditScriptInterfaceExecute() {
    ReplaceEditorText(QString::fromStdString(JoinTemplate(kAuditScriptTemplate, "\n")));
    SetScripterSource(*host, CodeMemo1->text().toStdString());
}

void TFormMain::acCreateExpressionScriptInterfaceExecute() {
    ReplaceEditorText(QString::fromStdString(JoinTemplate(kExpressionScriptTemplate, "\n")));
    SetScripterSource(*host, CodeMemo1->text().toStdString());
}

// Nothing happens without clipboard text; otherwise StringListAsArray turns the text into array
// script, which is pasted into the editor.
void TFormMain::acInsertStringListAsArrayExecute() {
    std::string text;
    if (!ClipboardText(text)) return;
    PasteIntoEditor(StringListAsArray(text));
}

// The clipboard gets a text built from the project together with the editor's current text, not
// the stored currentScript.
void TFormMain::acCopyScriptToClipboardExecute() {
    QApplication::clipboard()->setText(
        QString::fromStdString(ExpressionSetClipboardText(host->Project(), CodeMemo1->text().toStdString())));
}

void TFormMain::acGetScriptFromClipboardExecute() {
    std::string text;
    if (!ClipboardText(text)) return;
    // Read whole before anything changes: a text that is no expression set raises here.
    const std::unique_ptr<Expressions> set = ReadExpressionSetClipboardText(text);
    // A null set, like a throw, leaves the project, the editor and the scripter as they were.
    if (!set) return;
    TProject& project = host->Project();
    // Only the first script of the set is taken; with none, the editor and scripter keep their
    // text, but the flags below are still applied.
    if (!set->_scriptExpressions.empty()) {
        project.currentScript = set->_scriptExpressions.front().script;
        ReplaceEditorText(QString::fromStdString(project.currentScript));
        SetScripterSource(*host, project.currentScript);
    }
    ApplyExpressionSetFlags(*set, project);
    // The checks follow the flags; the check handler, which rebuilds the grids, is not run.
    const QSignalBlocker quiet(clbDebugOptions);
    // The loop stops at the shorter of the list and kProjectDebugOptions, so row i shows the
    // project field that entry i points at and any extra rows are left alone.
    for (int i = 0; i < clbDebugOptions->count() && i < static_cast<int>(kProjectDebugOptions.size()); ++i) {
        clbDebugOptions->item(i)->setCheckState(project.*kProjectDebugOptions[i].field ? Qt::Checked : Qt::Unchecked);
    }
}

void TFormMain::acCopyAuditStepScriptToClipboardExecute() {
    QApplication::clipboard()->setText(QString::fromStdString(AuditScriptClipboardText(CodeMemo1->text().toStdString())));
}

void TFormMain::acGetAuditScriptFromClipboardExecute() {
    std::string text;
    if (!ClipboardText(text)) return;
    const std::unique_ptr<AuditScriptExpression> expression = ReadAuditScriptClipboardText(text);
    // On success the stored script, the editor and the scripter are all replaced, in that order.
    if (!expression) return;
    TProject& project = host->Project();
    project.currentScript = expression->script;
    ReplaceEditorText(QString::fromStdString(project.currentScript));
    SetScripterSource(*host, project.currentScript);
}

void TFormMain::acLIBUseExecute() {
    const QTreeWidgetItem* node = tvLibraryBrowser->currentItem();
    // Only a selected leaf is pasted: a node with children is not a script entry, and the current
    // item may be one that is no longer selected.
    if (node == nullptr || !node->isSelected() || node->childCount() > 0) return;
    PasteIntoEditor(node->text(0).toStdString());
}

void TFormMain::acVLUseExecute() {
    const QListWidgetItem* item = lbValueLists->currentItem();
    // The current item must also be selected, since a list can keep a current item after its
    // selection is cleared.
    if (item == nullptr || !item->isSelected()) return;
    PasteIntoEditor(item->text().toStdString());
}

}  // namespace dral
