// The window layout in the workbench configuration: one table of the windows whose rectangles
// (and, for the tool windows shown at will, whose visibility) are kept, read back at the first
// show and written when the main window closes.
#include <QWidget>

#include "model/configuration.h"
#include "serialization/data_paths.h"
#include "ui/form_class_mapping.h"
#include "ui/form_main.h"
#include "ui/form_options.h"
#include "ui/form_project_view.h"
#include "ui/form_select_item.h"
#include "ui/form_value_list.h"
#include "ui/form_view_expressions.h"
#include "ui/window_placement.h"

namespace dral {

namespace {

// One window of the layout: where its rectangle is kept, the window (null while it is not
// made), and where its visibility is kept (null: neither written nor applied).
struct TLayoutRow {
    TRect TConfiguration::*rect;
    QWidget* (*window)(TFormMain& form);
    bool TConfiguration::*visible;
};

// In the order the rectangles are applied: the main window first, then the tool windows. A
// window joins with one row: the item-selection dialog after the project data window, the
// options dialog last (its visibility is neither written nor applied: null).
constexpr TLayoutRow kLayoutRows[] = {
    {&TConfiguration::posMain, [](TFormMain& form) -> QWidget* { return &form; }, nullptr},
    {&TConfiguration::posClassMapping, [](TFormMain& form) -> QWidget* { return form.formClassMapping.get(); },
     &TConfiguration::visibleClassMapping},
    {&TConfiguration::posProjectView, [](TFormMain& form) -> QWidget* { return form.FormProjectView.get(); },
     &TConfiguration::visibleProjectView},
    {&TConfiguration::posSelectItem, [](TFormMain& form) -> QWidget* { return form.FormSelectItem.get(); },
     &TConfiguration::visibleSelectItem},
    {&TConfiguration::posValueList, [](TFormMain& form) -> QWidget* { return form.formValueList.get(); },
     &TConfiguration::visibleValueList},
    {&TConfiguration::posViewExpressions, [](TFormMain& form) -> QWidget* { return form.FormViewExpressions.get(); },
     &TConfiguration::visibleViewExpressions},
    // A modal dialog: where it opens is kept, whether it is open is not.
    {&TConfiguration::posOptions, [](TFormMain&) -> QWidget* { return FormOptions.get(); }, nullptr},
};

}  // namespace

void TFormMain::RestoreConfiguration() {
    if (!configuration) return;
    const QList<QRect> screens = ScreenAreas();
    for (const TLayoutRow& row : kLayoutRows) {
        QWidget* window = row.window(*this);
        const TRect& rect = (*configuration).*row.rect;
        if (window && IsApplicableRect(rect)) window->setGeometry(PlaceOnScreens(GeometryOf(rect), screens));
    }
    for (const TLayoutRow& row : kLayoutRows) {
        QWidget* window = row.window(*this);
        if (window && row.visible) window->setVisible((*configuration).*row.visible);
    }
    // The project data window reopens showing the project the start loaded, as its command would.
    if (FormProjectView && FormProjectView->isVisible()) acViewProjectViewExecute();
}

// A window not made keeps what was read for it; so does the rectangle of one that was never
// shown nor placed.
void TFormMain::SaveConfiguration() {
    if (!configuration) return;
    for (const TLayoutRow& row : kLayoutRows) {
        QWidget* window = row.window(*this);
        if (!window) continue;
        if (HasPlace(*window)) (*configuration).*row.rect = StoredRect(NormalGeometry(*window));
        if (row.visible) (*configuration).*row.visible = window->isVisible();
    }
    configuration->SaveToFile(CaseHelpers::GetConfigurationPath());
}

}  // namespace dral
