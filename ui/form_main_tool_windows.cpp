// The main window's commands that show the tool windows: the class mapping and the value list of
// the selected panel entry (also on double click), and the project data window.
#include <QAction>
#include <QListWidget>

#include "project/project.h"
#include "project/script_host.h"
#include "ui/command_wrapper.h"
#include "ui/form_class_mapping.h"
#include "ui/form_main.h"
#include "ui/form_project_view.h"
#include "ui/form_value_list.h"

namespace dral {

namespace {

// The selected entry; null when nothing is selected.
const QListWidgetItem* SelectedEntry(const QListWidget& list) {
    const QList<QListWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

}  // namespace

TProject& TFormMain::Project() { return host->Project(); }

void TFormMain::BindToolWindowCommands() {
    const auto bind = [this](QAction* action, void (TFormMain::*handler)()) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    if (formClassMapping) {
        bind(acCMView, &TFormMain::acCMViewExecute);
        connect(lbItemClasses, &QListWidget::itemDoubleClicked, acCMView, &QAction::trigger);
    }
    if (formValueList) {
        bind(acVLView, &TFormMain::acVLViewExecute);
        connect(lbValueLists, &QListWidget::itemDoubleClicked, acVLView, &QAction::trigger);
    }
    if (FormProjectView) bind(acProjectData, &TFormMain::acViewProjectViewExecute);
}

void TFormMain::acCMViewExecute() {
    const QListWidgetItem* entry = SelectedEntry(*lbItemClasses);
    if (entry == nullptr) return;
    formClassMapping->itemClass = entry->text().toStdString();
    formClassMapping->Present();
}

void TFormMain::acVLViewExecute() {
    const QListWidgetItem* entry = SelectedEntry(*lbValueLists);
    if (entry == nullptr) return;
    formValueList->valueListName = entry->text().toStdString();
    formValueList->project = &Project();
    formValueList->Present();
}

void TFormMain::acViewProjectViewExecute() {
    FormProjectView->project = &Project();
    FormProjectView->Present();
}

}  // namespace dral
