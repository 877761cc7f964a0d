// The tool windows' shared frame, copy command, selection and clipboard helpers.
#include "ui/tool_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QWidget>

namespace dral {

void SetUpToolWindow(QWidget& window, const char* objectName, const char* caption, int width, int height) {
    // A tool window belongs to the main window (its parent): it stays over it, has no task-bar
    // button of its own, and does not keep the program running when the main window closes.
    window.setWindowFlag(Qt::Tool);
    window.setObjectName(QString::fromUtf8(objectName));
    window.setWindowTitle(QString::fromUtf8(caption));
    window.resize(width, height);
}

QAction* AddCopyCommand(QAbstractItemView& view, const char* objectName, const char* caption) {
    auto* action = new QAction(QString::fromUtf8(caption), &view);
    action->setObjectName(QString::fromUtf8(objectName));
    view.setContextMenuPolicy(Qt::ActionsContextMenu);
    view.addAction(action);
    return action;
}

int SelectedRow(const QAbstractItemView& view) {
    const QItemSelectionModel* selection = view.selectionModel();
    if (selection == nullptr) return -1;
    const QModelIndexList selected = selection->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void PutOnClipboard(std::string_view text) {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
}

}  // namespace dral
