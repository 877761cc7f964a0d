// The main window's commands that show the tool windows: the class mapping and the value list of
// the selected panel entry (also on double click), the project data window, the item selection,
// the import window and the options dialog.
#include <QAction>
#include <QListWidget>
#include <QPushButton>

#include "project/project.h"
#include "project/script_host.h"
#include "ui/command_wrapper.h"
#include "ui/dlg_new_bulk_row.h"
#include "ui/form_class_mapping.h"
#include "ui/form_import_from_database.h"
#include "ui/form_main.h"
#include "ui/form_options.h"
#include "ui/form_project_view.h"
#include "ui/form_select_item.h"
#include "ui/form_value_list.h"

namespace dral {

namespace {

// The selected entry; null when nothing is selected.
const QListWidgetItem* SelectedEntry(const QListWidget& list) {
    // The first entry selectedItems returns is taken, and a list with no selection gives null.
    const QList<QListWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

}  // namespace

// Each tool window is handed a pointer to this same project, the host's.
TProject& TFormMain::Project() { return host->Project(); }

// Each command is bound only when its window or dialog exists; otherwise this code does not enable
// its action or connect it.
void TFormMain::BindToolWindowCommands() {
    const auto bind = [this](QAction* action, void (TFormMain::*handler)()) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    if (formClassMapping) {
        bind(acCMView, &TFormMain::acCMViewExecute);
        // A double click triggers the action, so it runs through the same handler and RunCommand
        // as the menu command.
        connect(lbItemClasses, &QListWidget::itemDoubleClicked, acCMView, &QAction::trigger);
    }
    if (formValueList) {
        bind(acVLView, &TFormMain::acVLViewExecute);
        connect(lbValueLists, &QListWidget::itemDoubleClicked, acVLView, &QAction::trigger);
    }
    if (FormProjectView) bind(acProjectData, &TFormMain::acViewProjectViewExecute);
    if (FormImportFromDatabase) bind(acImportFromDatabase, &TFormMain::acFileImportFromDatabaseExecute);
    if (FormSelectItem) {
        btnSelectItem->setEnabled(true);
        connect(btnSelectItem, &QPushButton::clicked, this, [this] { RunCommand([this] { btnSelectItemClick(); }); });
    }
    if (FormOptions) {
        bind(acOptions, &TFormMain::acOptionsExecute);
        // A run may have rebuilt the class-mapping registries the item-class list shows.
        connect(FormOptions.get(), &TFormOptions::RunEnded, this, [this] { RunCommand([this] { FillClassMappings(); }); });
    }
    if (DlgNewBulkValidationRow)
        bind(acCreateValidatorFromSelectedProperty, &TFormMain::acCreateValidatorFromSelectedPropertyExecute);
    if (DlgNewBulkDralMessageRow)
        bind(acCreateDralMessageFromSelectedProperty, &TFormMain::acCreateDralMessageFromSelectedPropertyExecute);
}

void TFormMain::acCMViewExecute() {
    const QListWidgetItem* entry = SelectedEntry(*lbItemClasses);
    if (entry == nullptr) return;
    // The class is set before Present so the window opens on that entry.
    formClassMapping->itemClass = entry->text().toStdString();
    formClassMapping->Present();
}

void TFormMain::acVLViewExecute() {
    const QListWidgetItem* entry = SelectedEntry(*lbValueLists);
    if (entry == nullptr) return;
    formValueList->valueListName = entry->text().toStdString();
    // The project pointer is set again at each use.
    formValueList->project = &Project();
    formValueList->Present();
}

void TFormMain::acViewProjectViewExecute() {
    FormProjectView->project = &Project();
    FormProjectView->Present();
}

void TFormMain::acOptionsExecute() {
    if (FormOptions) FormOptions->ShowModal();
}

void TFormMain::btnSelectItemClick() {
    TProject& project = Project();
    FormSelectItem->project = &project;
    // A dialog that is not accepted changes nothing in the project.
    if (FormSelectItem->Present() != QDialog::Accepted) return;
    const PropertyDictionary* item = FormSelectItem->selectedItem.In(project);
    // An item that cannot be found in the project also leaves the current data in place.
    if (item == nullptr) return;
    const PropertyDictionary* existing = FormSelectItem->selectedExistingItem.In(project);
    // Both maps are cleared first so no key of the previous item stays; the existing map stays
    // empty when there is no existing item.
    project.areaItemData.Clear();
    project.existingAreaItemData.Clear();
    for (const auto& [key, value] : *item) project.areaItemData.AddOrSetValue(key, value);
    if (existing != nullptr)
        for (const auto& [key, value] : *existing) project.existingAreaItemData.AddOrSetValue(key, value);
    // The project is marked changed, and the debug properties are refilled from the new item data.
    project.isChanged = true;
    FillDebugProperties();
}

// The import window is used without a null check; this handler is bound only when that window
// exists.
void TFormMain::acFileImportFromDatabaseExecute() { FormImportFromDatabase->Present(); }

}  // namespace dral
