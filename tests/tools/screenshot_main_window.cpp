// Writes PNG pictures of the main window, started over a data folder of its own, into the
// folder given as the only argument: the window as it opens, with the library panel and a few
// log lines, with the sample script paused at a breakpoint (breakpoint, executable-line and
// execution-point marks) and the watch list showing one watch per status, with the editor's
// completion popup after "DRAL." and a parameter hint; then the class-mapping, project data and
// value-list windows over a small project and class mapping; then the "Debug Environment" panel
// over that project with "Edit" on, the expression view with a parse tree, and the bulk
// validation and bulk message row dialogs over a selected property; the item-selection dialog on
// its catalogue page and the import window with a stored file's summary; the audit-step info
// window with a Bootstrap alert, a chart and a signature pad (the web engine); the options dialog
// after a first synchronisation run against the loopback fake service; then the window with a
// project file loaded (filled panels, a changed line marked) and, after a restart, the project
// data and value-list windows reopened where they were at the close. Run it under a display
// server (xvfb-run -a) or on the offscreen platform.
#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <QToolBox>
#include <QTreeWidget>

#include "engine/core/watches.h"
#include "engine/languages/scripter_language.h"
#include "engine/languages/screen_binding.h"
#include "localdb/local_database.h"
#include "localdb/worker_thread.h"
#include "model/class_mapping.h"
#include "project/project.h"
#include "project/script_host.h"
#include "serialization/class_mappings.h"
#include "serialization/data_paths.h"
#include "tests/fakeservice/fake_service.h"
#include "tests/fixtures/download_service.h"
#include "tests/fixtures/project_data.h"
#include "tests/fixtures/stored_audit_file.h"
#include "tests/fixtures/stored_mappings.h"
#include "ui/code_editor.h"
#include "ui/completion_popup.h"
#include "ui/dlg_new_bulk_row.h"
#include "ui/dral_application.h"
#include "ui/form_class_mapping.h"
#include "ui/form_import_from_database.h"
#include "ui/form_main.h"
#include "ui/form_options.h"
#include "ui/form_project_view.h"
#include "ui/form_select_item.h"
#include "ui/form_value_list.h"
#include "ui/form_view_expressions.h"
#include "ui/frm_audit_script_info.h"
#include "ui/log_pane.h"
#include "ui/program_start.h"
#include "ui/qt_main_thread_dispatcher.h"
#include "ui/qt_screen_binding.h"
#include "ui/qt_text.h"
#include "ui/watch_handler.h"
#include "ui/watch_list_view.h"

namespace {

// The window with the floating windows over it (the completion popup, a call tip), which are
// windows of their own.
bool Save(QWidget& window, const std::filesystem::path& file) {
    QCoreApplication::processEvents();
    if (!window.isVisible()) return false;
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    for (QWidget* floating : QApplication::topLevelWidgets()) {
        // The type, not a bit test: every window's flags share a bit with Qt::ToolTip, and other
        // shown windows (the main window under a tool window) are no floating parts. Only the
        // window's own tips and popups count.
        const Qt::WindowType type = floating->windowType();
        if (floating == &window || !floating->isVisible() || floating->isModal() ||
            (type != Qt::ToolTip && type != Qt::Popup) || floating->parentWidget() == nullptr ||
            floating->parentWidget()->window() != &window)
            continue;
        painter.drawPixmap(window.mapFromGlobal(floating->mapToGlobal(QPoint(0, 0))), floating->grab());
    }
    painter.end();
    if (picture.save(QString::fromStdString(file.string()), "PNG")) return true;
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return false;
}

// Mesa's GL driver, which the web engine's view brings in under a display server, is unloaded
// when the display closes, and the leak checker then reports what it still held as leaks of an
// unknown library. Kept loaded to the end, it holds them.
void KeepGraphicsDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos) {
                dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

// The info window as an audit-step script would fill it, once the page loaded and drew.
bool SaveAuditInfoWindow(dral::TFormMain& form, const std::filesystem::path& output) {
    dral::TFrmAuditScriptInfo& info = *form.FrmAuditScriptInfo;
    bool loaded = false;
    info.htmlContainer->OnLoadFinished = [&](bool ok) { loaded = ok; };
    info.ShowHTML(QStringLiteral(
        "<div class=\"container py-3\"><div class=\"alert alert-success\" role=\"alert\">"
        "<h4 class=\"alert-heading\">Audit step complete</h4>Heated floor area 142 m², all checks passed.</div>"
        "<canvas id=\"chart\" width=\"600\" height=\"260\"></canvas>"
        "<p class=\"mt-3 mb-1\">Auditor's signature</p>"
        "<canvas id=\"pad\" width=\"600\" height=\"140\" class=\"border rounded\"></canvas></div>"
        "<script>new Chart(document.getElementById('chart'), {type: 'bar', data: {labels: ['Walls', 'Roof',"
        " 'Floor', 'Windows'], datasets: [{label: 'U-value (W/m²K)', data: [0.28, 0.2, 0.35, 1.1]}]},"
        " options: {animation: false}});"
        "new SignaturePad(document.getElementById('pad')).fromData([{penColor: 'navy', points: ["
        "{x: 40, y: 100, time: 1}, {x: 90, y: 30, time: 40}, {x: 140, y: 110, time: 80},"
        " {x: 200, y: 40, time: 120}, {x: 260, y: 100, time: 160}, {x: 330, y: 60, time: 200}]}]);</script>"));
    if (!QTest::qWaitFor([&] { return loaded; }, 60000)) {
        std::fprintf(stderr, "the info page did not load\n");
        return false;
    }
    QTest::qWait(500);  // the page draws after it loaded
    const bool saved = Save(info, output / "audit_step_info.png");
    KeepGraphicsDriversLoaded();
    info.hide();
    return saved;
}

// The row dialog that `command` opens for the selected property, drawn over the main window
// where it shows; `fill` sets its fields first, and the dialog is cancelled after the picture.
template <class Dialog, class Fill>
bool SaveRowDialog(dral::TFormMain& form, QAction& command, Fill fill, const std::filesystem::path& file) {
    bool saved = false;
    // A timer of this scope: should the command show nothing, it goes with the scope unfired.
    QTimer inDialog;
    inDialog.setSingleShot(true);
    QObject::connect(&inDialog, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        fill(*dialog);
        QCoreApplication::processEvents();
        QPixmap picture = form.grab();
        QPainter painter(&picture);
        const QPoint at = form.mapFromGlobal(dialog->mapToGlobal(QPoint(0, 0)));
        painter.drawPixmap(at, dialog->grab());
        // Without a window manager the dialog has no frame: a line sets it off from the window.
        painter.setPen(Qt::darkGray);
        painter.drawRect(QRect(at - QPoint(1, 1), dialog->size()));
        painter.end();
        saved = picture.save(QString::fromStdString(file.string()), "PNG");
        dialog->reject();
    });
    inDialog.start(0);
    command.trigger();
    if (!saved) std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return saved;
}

// Picks `choice` in a dialog's list as the author would, with its effects.
void Pick(dral::TDlgNewBulkRow& dialog, QComboBox* box, const char* choice) {
    box->setCurrentIndex(box->findText(QString::fromUtf8(choice)));
    if (box == dialog.cbOperation) dialog.cbOperationSelect();
}

// Both row dialogs for the property "Ductless Type", selected in the grid.
bool SaveRowDialogs(dral::TFormMain& form, const std::filesystem::path& output) {
    const QList<QTableWidgetItem*> found =
        form.vleDebugProperties->findItems(QStringLiteral("Ductless Type"), Qt::MatchExactly);
    if (found.isEmpty()) return false;
    form.vleDebugProperties->selectRow(found.first()->row());
    bool saved = SaveRowDialog<dral::TDlgNewBulkValidationRow>(
        form, *form.acCreateValidatorFromSelectedProperty,
        [](dral::TDlgNewBulkValidationRow& dialog) {
            Pick(dialog, dialog.cbOperation, "valEquals");
            dialog.edtValue->setText(QStringLiteral("Mini split"));
            Pick(dialog, dialog.cbColorTrue, "StrelbyLightGreen");
            Pick(dialog, dialog.cbColorFalse, "StrelbyDangerRed");
            Pick(dialog, dialog.cbVisibilityFalse, "valFalse");
        },
        output / "bulk_validation_row.png");
    saved = SaveRowDialog<dral::TDlgNewBulkDralMessageRow>(
                form, *form.acCreateDralMessageFromSelectedProperty,
                [](dral::TDlgNewBulkDralMessageRow& dialog) {
                    Pick(dialog, dialog.cbOperation, "valIsNullOrEmpty");
                    dialog.edtMessageTrue->setText(QStringLiteral("Choose the ductless type."));
                },
                output / "bulk_message_row.png") &&
            saved;
    return saved;
}

// A small audited house: two areas with their items, a lookup table and value lists.
void FillProject(dral::TProject& project) {
    using namespace dral::testing;
    project.clientCompanyName = "Miller Household";
    project.selectedProgramName = "Efficiency Works";
    project.defaultFileData.TryAdd("File.ZIP", TextValue("53703"));
    project.defaultFileData.TryAdd("File.Rate", NumberValue(0.12));
    project.basicFileData.TryAdd("File.ClientInfo.Owner", FlagValue(true));
    project.completeFileData.TryAdd("File.BuildingInfo.Floors", NumberValue(2));
    ProjectData data(project);
    const dral::TGUID kitchen = NumberedGUID(1), basement = NumberedGUID(2);
    data.Area(kitchen, "Kitchen").TryAdd("Area.Floor", NumberValue(1));
    data.Area(basement, "Basement");
    dral::PropertyDictionary& boiler = data.Item(NumberedGUID(10), dral::GUIDToString(basement), "Boiler");
    boiler.TryAdd("Fuel", TextValue("Gas"));
    boiler.TryAdd("Efficiency", NumberValue(0.82));
    boiler.TryAdd("Age", ErrorValue("no value"));
    data.Item(NumberedGUID(11), dral::GUIDToString(kitchen), "Fridge").TryAdd("Watts", NumberValue(150));
    data.Item(NumberedGUID(12), dral::GUIDToString(kitchen), "Lamp").TryAdd("Watts", NumberValue(60));
    data.Table("duct sealing electricity", {{"boiler##ccf", "0.8"}, {"furnace##ccf", "0.7"}});
    data.Table("rates", {{"gas", "1.1"}, {"electricity", "0.14"}});
    project.valueLists = {{"Fuel", {"Gas", "Oil", "Electricity", "Propane"}}, {"Colours", {"Red", "Green"}}};
}

// Selects `text` in a panel list.
void Select(QListWidget& list, const char* text) {
    const QList<QListWidgetItem*> found = list.findItems(QString::fromUtf8(text), Qt::MatchExactly);
    if (!found.isEmpty()) list.setCurrentItem(found.first());
}

// The three project data windows, each opened by its command.
bool SaveProjectDataWindows(dral::TFormMain& form, const std::filesystem::path& output) {
    dral::testing::StoredMappings stored;
    stored.Mapping(stored.Module("Heating"), "Boiler", dral::NullableString("ZAV_AreaItem"),
                   {dral::testing::PropertyRow("Fuel", "S100_1"), dral::testing::PropertyRow("Efficiency", "F1"),
                    dral::testing::PropertyRow("age", "I1"), dral::testing::PropertyRow("Age Group", "S100_2")});
    dral::valueListClassMappings.Initialize(stored.valueLists);
    dral::areaItemClassMappings.Initialize(stored.modules);
    FillProject(form.host->Project());
    form.FillClassMappings();

    Select(*form.lbItemClasses, "boiler");
    form.acCMView->trigger();
    bool saved = Save(*form.formClassMapping, output / "class_mapping.png");

    form.acProjectData->trigger();
    QTreeWidget& tree = *form.FormProjectView->tvStructure;
    const QList<QTreeWidgetItem*> boiler = tree.findItems(QStringLiteral("Item: Boiler"), Qt::MatchExactly | Qt::MatchRecursive);
    if (!boiler.isEmpty()) {
        tree.setCurrentItem(boiler.first());
        form.FormProjectView->tvStructureClick(boiler.first());
    }
    saved = Save(*form.FormProjectView, output / "project_data.png") && saved;

    Select(*form.lbValueLists, "Fuel");
    form.acVLView->trigger();
    saved = Save(*form.formValueList, output / "value_list.png") && saved;

    form.formClassMapping->hide();
    form.FormProjectView->hide();
    form.formValueList->hide();
    dral::areaItemClassMappings.Initialize({});
    dral::valueListClassMappings.Initialize({});
    return saved;
}

// The current item of the project, its stored expression set, a global property, the panel
// with "Edit" on, and the expression view presented from the expression grid.
bool SaveDebugEnvironment(dral::TFormMain& form, const std::filesystem::path& output) {
    using namespace dral::testing;
    dral::TProject& project = form.Project();
    project.areaItemData.TryAdd("Ductless Type", TextValue("Mini split"));
    project.areaItemData.TryAdd("Heating Type", TextValue("Gas"));
    project.areaItemData.TryAdd("Efficiency", NumberValue(0.82));
    project.areaItemData.TryAdd("Replace", FlagValue(false));
    project.areaItemData.TryAdd(
        "Internal.Sexpressions1",
        TextValue(R"({"isStoreResultInItem": true, "evaluateOnAddToArea": true, "_expressions": [)"
                  R"({"_operator": "?", "resultStoragePropertyName": "Replace", "_operand1": {"_type": "expression",)"
                  R"( "_expression": {"_operator": "==", "_operand1": {"_type": "variable", "_variable": "Heating Type"},)"
                  R"( "_operand2": {"_type": "literal", "_literal": "Gas"}}},)"
                  R"( "_operand2": {"_type": "literal", "_literal": "1"}, "_operand3": {"_type": "literal", "_literal": "0"}},)"
                  R"({"_operator": "+", "_operand1": {"_type": "literal", "_literal": "2"},)"
                  R"( "_operand2": {"_type": "literal", "_literal": "3"}}]})"));
    project.areaItemData.TryAdd("Internal.Sexpressions2", TextValue("null"));
    project.GlobalScriptProperties().items = {{"lastRun", "2026-12-13"}};
    project.importBasicFileData = true;
    form.FillDebugProperties();
    form.ToolBox->setCurrentIndex(3);
    form.acEditSelectedProperty->trigger();
    form.vleDebugProperties->setCurrentCell(2, 1);
    bool saved = Save(form, output / "main_window_debug_environment.png");

    form.vleSExpressions->selectRow(0);
    form.pmExpressionsViewUse->trigger();
    saved = Save(*form.FormViewExpressions, output / "expression_view.png") && saved;
    form.FormViewExpressions->hide();

    // Whole rows selected again, as without "Edit".
    form.acEditSelectedProperty->trigger();
    saved = SaveRowDialogs(form, output) && saved;
    return saved;
}

// The options dialog after a first run against the fake service, its log full. Made here rather
// than at the start, where its first show would wait for the author.
bool SaveOptionsDialog(dral::TFormMain& form, const std::filesystem::path& output) {
    dral::testing::TFakeService service;
    dral::testing::ServeDownloads(service);
    dral::FormOptions = std::make_unique<dral::TFormOptions>(&form);
    dral::TFormOptions& dialog = *dral::FormOptions;
    dialog.edtUser->setText(QString::fromUtf8(dral::testing::kDownloadUser));
    dialog.edtPassword->setText(QString::fromUtf8(dral::testing::kDownloadPassword));
    dialog.edtURL->setText(QString::fromStdString(service.BaseURL()));
    dialog.show();
    QTest::mouseClick(dialog.btnConnect, Qt::LeftButton);
    bool saved = QTest::qWaitFor([&] { return !dialog.RunActive(); }, 60000);
    if (!saved) std::fprintf(stderr, "the synchronisation run did not end\n");
    saved = Save(dialog, output / "options.png") && saved;
    dral::FormOptions.reset();
    // The engine signs out on a worker of its own.
    saved = dral::TWorkerThreads::WaitForAll(std::chrono::steady_clock::now() + std::chrono::seconds(10)) && saved;
    dral::areaItemClassMappings.Initialize({});
    dral::valueListClassMappings.Initialize({});
    return saved;
}

// The item-selection dialog on its catalogue page over a small search index, a few letters typed
// and an entry chosen; then the import window over an audit file stored in the database, with
// the file's summary.
bool SaveSelectAndImportWindows(dral::TFormMain& form, const std::filesystem::path& output) {
    dral::testing::StoredMappings stored;
    stored.Mapping(stored.Module("Heating"), "Boiler", dral::NullableString("ZAV_AreaItem"),
                   {dral::testing::PropertyRow("Fuel", "S100_1")});
    stored.Mapping(stored.Module("Lighting"), "Lamp", dral::NullableString("ZAV_AreaItem"),
                   {dral::testing::PropertyRow("Watts", "F1")});
    dral::valueListClassMappings.Initialize(stored.valueLists);
    dral::areaItemClassMappings.Initialize(stored.modules);
    {
        std::ofstream index(dral::CaseHelpers::GetSearchIndexFilename(), std::ios::binary);
        const char* const entries[][2] = {{"Boiler Vitodens 200 condensing", "Boiler"},
                                          {"Boiler >><<Eco>><< 24 kW combi", "Boiler"},
                                          {"Oil boiler 32 kW", "BOILER"},
                                          {"LED troffer 2x4", "Lamp"},
                                          {"Wall pack boiler room light", "Lamp"}};
        int n = 1;
        for (const auto& entry : entries)
            index << entry[0] << ',' << entry[1] << ",{00000000-0000-0000-0000-00000000000" << n++ << "},x," << entry[0]
                  << "\r\n";
    }
    // The first entry's line in its class file, for the preview.
    std::ofstream(dral::CaseHelpers::GetCSVFileName("Boiler"), std::ios::binary)
        << "{00000000-0000-0000-0000-000000000001},a,b,c,Vitodens,\"{\"$typename\":\"ZAV_AreaItem\",\"$id\":1,"
           "\"ID\":\"{00000000-0000-0000-0000-000000000001}\",\"ClassIdentifier\":\"Boiler\","
           "\"Name\":\"Boiler Vitodens 200 condensing\",\"S100_1\":\"Gas\"}\"\r\n";
    bool saved = false;
    dral::TFormSelectItem& dialog = *form.FormSelectItem;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.pcSelect->setCurrentIndex(1);
        dialog.cbCatalogClassIdentifier->setCurrentIndex(dialog.cbCatalogClassIdentifier->findText(QStringLiteral("boiler")));
        dialog.FillCatalogItems();
        dialog.edtSearchText->setText(QStringLiteral("boiler"));
        QAbstractItemModel& entries = *dialog.slFromCatalog->model();
        dialog.slFromCatalog->setCurrentIndex(entries.index(0, 0));
        dialog.slFromCatalogClick(entries.index(0, 0));
        saved = Save(dialog, output / "select_item.png");
        dialog.reject();
    });
    form.btnSelectItem->click();

    dral::testing::AuditFileStore store(dral::objectStore->ObjectManager());
    const dral::TIBF_File* file = store.Store(
        R"({"$typename":"ZAV_File","$id":1,"ID":"{00000000-0000-0000-0000-000000000001}","FileID":"1042",)"
        R"("ClientInfo":{"$typename":"ZAV_ClientInfo","$id":2,"ID":"{00000000-0000-0000-0000-000000000002}",)"
        R"("Company":"Miller Household"},)"
        R"("BuildingInfo":{"$typename":"ZAV_BuildingInfo","$id":3,"ID":"{00000000-0000-0000-0000-000000000003}",)"
        R"("BuildingType":"Single Family","FacilityLabel":"Main house"},)"
        R"("Areas":[{"$typename":"ZAV_Area","$id":4,"ID":"{00000000-0000-0000-0000-000000000004}","Name":"Kitchen",)"
        R"("File":{"$ref":1},"AreaItems":[{"$typename":"ZAV_AreaItem","$id":5,)"
        R"("ID":"{00000000-0000-0000-0000-000000000005}","ClassIdentifier":"Lamp","Name":"Troffer",)"
        R"("Area":{"$ref":4},"ControlledItems":[]}]}]})");
    form.acImportFromDatabase->trigger();
    dral::TFormImportFromDatabase& import = *form.FormImportFromDatabase;
    if (file != nullptr && import.lbFiles->count() > 0) {
        import.lbFiles->setCurrentRow(0);
        import.lbFilesClick();
    }
    import.memComment->setPlainText(QStringLiteral("Second visit, after the boiler was replaced."));
    saved = Save(import, output / "import_from_database.png") && saved;
    import.hide();
    dral::areaItemClassMappings.Initialize({});
    dral::valueListClassMappings.Initialize({});
    return saved;
}

// A project file made from the small project with a script and a current item, loaded as the
// author would, with one line then edited (its changed-line mark) and saved. The project data and
// value-list windows are opened beside the main window, for the restart to bring back.
bool SaveLoadedProject(dral::TFormMain& form, const std::filesystem::path& output) {
    using namespace dral::testing;
    const std::string file = (std::filesystem::path(dral::CaseHelpers::GetProjectPath()) / "Miller Household.dralproj").string();
    {
        dral::TScreenMessageDialog messages;
        dral::TProject project(messages);
        FillProject(project);
        project.areaItemData.TryAdd("Heating Type", TextValue("Gas"));
        project.areaItemData.TryAdd("Efficiency", NumberValue(0.82));
        project.currentScript =
            "// function Calculate is called by DRAL\n"
            "function Calculate;\n"
            "begin\n"
            "    if dral.GetProperty('Heating Type') = 'Gas' then\n"
            "        result := dral.TableLookup('rates', 'gas')\n"
            "    else\n"
            "        result := 0;\n"
            "end;";
        project.SaveToDiskFile(file);
    }
    // The parameter hint of an earlier picture goes.
    form.CodeMemo1->SendScintilla(QsciScintillaBase::SCI_CALLTIPCANCEL);
    for (QWidget* floating : QApplication::topLevelWidgets())
        if (floating->isVisible() && floating->windowType() == Qt::ToolTip) floating->hide();
    form.memLog->clear();
    form.LoadProject(file);
    form.ToolBox->setCurrentIndex(3);
    form.CodeMemo1->setFocus();
    form.CodeMemo1->setCursorPosition(6, 19);
    QTest::keyClick(form.CodeMemo1, Qt::Key_Backspace);
    QTest::keyClicks(form.CodeMemo1, "1");
    form.CodeMemo1->setCursorPosition(2, 5);
    const bool saved = Save(form, output / "main_window_project.png");
    form.acSave->trigger();

    form.acProjectData->trigger();
    Select(*form.lbValueLists, "Fuel");
    form.acVLView->trigger();
    const QPoint origin = form.geometry().topLeft();
    form.FormProjectView->setGeometry(QRect(origin + QPoint(160, 300), QSize(520, 420)));
    form.formValueList->setGeometry(QRect(origin + QPoint(720, 140), QSize(220, 300)));
    QCoreApplication::processEvents();
    return saved;
}

// The main window with the tool windows that are open drawn over it at their places.
bool SaveWithToolWindows(dral::TFormMain& form, std::initializer_list<QWidget*> windows, const std::filesystem::path& file) {
    QCoreApplication::processEvents();
    if (!form.isVisible()) return false;
    QPixmap picture = form.grab();
    QPainter painter(&picture);
    for (QWidget* window : windows) {
        if (window == nullptr || !window->isVisible()) {
            std::fprintf(stderr, "a tool window was not restored\n");
            return false;
        }
        painter.drawPixmap(form.mapFromGlobal(window->mapToGlobal(QPoint(0, 0))), window->grab());
    }
    painter.end();
    if (picture.save(QString::fromStdString(file.string()), "PNG")) return true;
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path output = argv[1];
    std::filesystem::create_directories(output);
    std::string dataRoot = (std::filesystem::temp_directory_path() / "dral_screenshot_XXXXXX").string();
    if (!::mkdtemp(dataRoot.data())) return 1;
    dral::SetDataRootForTesting(dataRoot);

    dral::OpenTypeLayers();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    dral::TDralApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("DRAL IDE"));
    dral::TQtScreenBinding screen;
    dral::SetScreenBinding(&screen);
    // Synchronisation runs hand their events to the event loop.
    dral::TQtMainThreadDispatcher dispatcher;
    dral::SetMainThreadDispatcher(&dispatcher);
    int exitCode = 1;
    if (std::unique_ptr<dral::TFormMain> form = dral::CreateFormMain()) {
        dral::CreateToolWindows(*form);
        form->show();
        bool saved = Save(*form, output / "main_window.png");
        form->ToolBox->setCurrentIndex(0);
        form->AppendLog(QStringLiteral("Processing procedure Calculate"));
        form->AppendLog(QStringLiteral("DRAL.GetProperty('Ductless Type') => string: Mini split"));
        saved = Save(*form, output / "main_window_library.png") && saved;

        // Calculate stops at its second statement; the picture is taken inside the pause,
        // then the run is reset.
        form->ToggleBreakAt(9);
        form->ToggleBreakAt(10);
        // One watch per status: a value, an array, a compile error, a runtime error, disabled.
        dral::TdiRarorezoWatches& watches = form->host->Scripter().Watches();
        for (const char16_t* expression : {u"1 + 2", u"[10, 20]", u"1 +* ", u"StrToInt('x')", u"2 * 3"})
            watches.Add()->SetExpression(dral::UString(expression));
        watches.GetItem(watches.Count() - 1)->SetEnabled(false);
        form->ToolBox->setCurrentIndex(form->watchListPanelIndex);
        bool pausedSaved = false;
        QTimer::singleShot(0, form.get(), [&] {
            form->watchHandler->UpdateList();
            pausedSaved = form->host->Running() && Save(*form, output / "main_window_paused.png");
            form->acReset->trigger();
        });
        form->acRun->trigger();
        saved = pausedSaved && saved;

        // Outside a run the watches have no process to run in.
        form->watchHandler->UpdateList();
        form->CodeMemo1->setCursorPosition(10, form->CodeMemo1->text(10).size() - 1);
        form->CodeMemo1->setFocus();
        form->CodeMemo1->insert(QStringLiteral("\n  DRAL."));
        form->CodeMemo1->setCursorPosition(11, 7);
        form->ShowCompletionList();
        saved = Save(*form, output / "main_window_completion.png") && saved;
        form->CompletionPopup()->Close();
        form->CodeMemo1->insert(QStringLiteral("TableLookup("));
        form->CodeMemo1->setCursorPosition(11, 19);
        form->ShowParameterHint();
        saved = Save(*form, output / "main_window_parameter_hint.png") && saved;
        // The hint is a window of its own and would float over the later pictures.
        form->CodeMemo1->SendScintilla(QsciScintillaBase::SCI_CALLTIPCANCEL);
        saved = SaveProjectDataWindows(*form, output) && saved;
        saved = SaveDebugEnvironment(*form, output) && saved;
        saved = SaveSelectAndImportWindows(*form, output) && saved;
        saved = SaveAuditInfoWindow(*form, output) && saved;
        saved = SaveOptionsDialog(*form, output) && saved;
        saved = SaveLoadedProject(*form, output) && saved;

        // Closing writes the layout; the next start loads the project again and reopens the
        // two tool windows at their places.
        form->close();
        saved = !form->isVisible() && saved;
        form.reset();
        form = dral::CreateFormMain();
        if (form) {
            dral::CreateToolWindows(*form);
            form->show();
            saved = SaveWithToolWindows(*form, {form->FormProjectView.get(), form->formValueList.get()},
                                        output / "main_window_restored.png") &&
                    saved;
            form->hide();
        }
        exitCode = saved && form ? 0 : 1;
    }
    dispatcher.Shutdown();
    dral::SetMainThreadDispatcher(nullptr);
    dral::SetScreenBinding(nullptr);
    std::filesystem::remove_all(dataRoot);
    return exitCode;
}
