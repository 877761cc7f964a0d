// The import window: the stored audit files, the summary of one, and its import as a project
// file that the main window then loads.
#include "ui/form_import_from_database.h"

#include <cstdio>
#include <string_view>

#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "localdb/local_database.h"
#include "model/area.h"
#include "model/audit_file.h"
#include "model/building_client_info.h"
#include "model/program.h"
#include "project/project.h"
#include "serialization/data_paths.h"
#include "ui/command_wrapper.h"
#include "ui/tool_window.h"
#include "ui/tool_window_host.h"

namespace dral {

namespace {

// Each list entry keeps an index into `files` under this role rather than a pointer, so a stale
// entry can be caught by a bounds check.
constexpr int kFileRole = Qt::UserRole;
constexpr char kNoSelection[] = "Select a file from the list above";

template <class T>
T* Named(T* widget, const char* objectName) {
    widget->setObjectName(QString::fromUtf8(objectName));
    return widget;
}

// The company from the file's client info, or empty when there is none; used both as the list
// label and in the summary.
std::string CompanyOf(TIBF_File& file) {
    const TIBF_ClientInfo* client = file.GetClientInfo();
    return client ? client->GetCompany() : std::string();
}

}  // namespace

// The item count adds the area items of every non-null area, while "Areas" counts all entries,
// null ones included. Example: areas holding 3 and 2 items plus one null entry give "Areas: 3" and
// "Existing Items: 5".
std::vector<std::string> ImportFileSummary(TIBF_File& file) {
    const TIBF_BuildingInfo* building = file.GetBuildingInfo();
    const TIBF_Program* program = file.Get_Program();
    std::size_t items = 0;
    for (TIBF_Area* area : file.GetAreas())
        if (area != nullptr) items += area->GetAreaItems().size();
    return {
        "Company: " + CompanyOf(file),
        "Building Type: " + (building ? building->GetBuildingType() : std::string()),
        "Facility Label: " + (building ? building->GetFacilityLabel() : std::string()),
        "Program: " + (program ? program->GetTitle() : std::string()),
        "Areas: " + std::to_string(file.GetAreas().size()),
        "Existing Items: " + std::to_string(items),
    };
}

// Parented to the host's window; host_ is a reference, so the host must outlive this window.
TFormImportFromDatabase::TFormImportFromDatabase(IToolWindowHost* host) : QWidget(host->HostWindow()), host_(*host) {
    SetUpToolWindow(*this, "FormImportFromDatabase", "Import from Database", 480, 560);
    lbFiles = Named(new QListWidget, "lbFiles");
    memDetails = Named(new QPlainTextEdit, "memDetails");
    memDetails->setReadOnly(true);
    memComment = Named(new QPlainTextEdit, "memComment");
    btnImport = Named(new QPushButton(QStringLiteral("Import Selected File")), "btnImport");
    // Import stays off until a file from the list has been chosen.
    btnImport->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Files in Database:")));
    layout->addWidget(lbFiles, 2);
    layout->addWidget(new QLabel(QStringLiteral("Details:")));
    layout->addWidget(memDetails, 2);
    layout->addWidget(new QLabel(QStringLiteral("User Comment:")));
    layout->addWidget(memComment, 1);
    layout->addWidget(btnImport);

    // The save dialog is made once and reused; its directory and file name are reset at each
    // import.
    sdProject = new QFileDialog(this, QStringLiteral("Save imported Project to DRAL IDE directory"), QString(),
                                QStringLiteral("DRAL IDE Project (*.dralproj)"));
    sdProject->setObjectName(QStringLiteral("sdProject"));
    sdProject->setAcceptMode(QFileDialog::AcceptSave);
    sdProject->setFileMode(QFileDialog::AnyFile);
    sdProject->setDefaultSuffix(QStringLiteral("dralproj"));
    sdProject->setOption(QFileDialog::DontUseNativeDialog);
    // Qt's dialog asks before overwriting and accepts only names in existing folders.

    const auto click = [this] { RunCommand([this] { lbFilesClick(); }); };
    // Both a click and an activation of an entry show its summary.
    connect(lbFiles, &QListWidget::itemClicked, this, click);
    connect(lbFiles, &QListWidget::itemActivated, this, click);
    connect(btnImport, &QPushButton::clicked, this, [this] { RunCommand([this] { btnImportClick(); }); });
}

TFormImportFromDatabase::~TFormImportFromDatabase() {
    // The global database outlives the windows; one replaced since took the listener with it.
    if (listeningTo_ != nullptr && objectStore.get() == listeningTo_)
        listeningTo_->RemoveResetListener(MakeCallback<&TFormImportFromDatabase::ObjectManagerReset>(this));
}

// The list is rebuilt on every call, so it reflects the store at that moment.
void TFormImportFromDatabase::Present() {
    ListFiles();
    show();
    raise();
    activateWindow();
}

// The reset listener is added once per store object: listeningTo_ records which store has it, so a
// replaced store gets a new registration and a repeated call adds nothing. Without a store the
// list stays empty.
void TFormImportFromDatabase::ListFiles() {
    files.clear();
    lbFiles->clear();
    if (objectStore) {
        if (listeningTo_ != objectStore.get()) {
            objectStore->AddResetListener(MakeCallback<&TFormImportFromDatabase::ObjectManagerReset>(this));
            listeningTo_ = objectStore.get();
        }
        // These pointers belong to the object manager and are cleared in ObjectManagerReset, so no
        // list entry outlives a reset.
        files = objectStore->ObjectManager().FindAll<TIBF_File>();
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto* entry = new QListWidgetItem(QString::fromUtf8(CompanyOf(*files[i])));
        entry->setData(kFileRole, QVariant::fromValue<qulonglong>(i));
        lbFiles->addItem(entry);
    }
    memDetails->setPlainText(QString::fromLatin1(kNoSelection));
    btnImport->setEnabled(false);
}

// Clears every file pointer and list entry at once, so nothing refers to the old files, and
// disables Import.
void TFormImportFromDatabase::ObjectManagerReset() {
    files.clear();
    lbFiles->clear();
    memDetails->setPlainText(QString::fromLatin1(kNoSelection));
    btnImport->setEnabled(false);
    // The listeners are told before the new manager is made: the files are listed again once
    // the reset is over.
    QTimer::singleShot(0, this, [this] {
        // A hidden window is not relisted here; Present lists the files again when it is next
        // shown.
        if (isVisible()) RunCommand([this] { ListFiles(); });
    });
}

void TFormImportFromDatabase::lbFilesClick() {
    const QList<QListWidgetItem*> selected = lbFiles->selectedItems();
    if (selected.isEmpty()) return;
    // Reads back the index stored by ListFiles; an index past the end of a list rebuilt since is
    // ignored.
    const auto index = static_cast<std::size_t>(selected.first()->data(kFileRole).toULongLong());
    if (index >= files.size()) return;
    memDetails->clear();
    for (const std::string& line : ImportFileSummary(*files[index])) memDetails->appendPlainText(QString::fromUtf8(line));
    btnImport->setEnabled(true);
}

void TFormImportFromDatabase::btnImportClick() {
    const QList<QListWidgetItem*> selected = lbFiles->selectedItems();
    if (selected.isEmpty()) return;
    const auto index = static_cast<std::size_t>(selected.first()->data(kFileRole).toULongLong());
    if (index >= files.size()) return;
    // The imported project replaces the author's work: the question comes first (its save
    // dialog runs an event loop, so the file is looked up again afterwards).
    const TIBF_File* chosen = files[index];
    // Either refusal ends the import with nothing changed.
    if (!host_.ConfirmDiscardOrSave() || !host_.ConfirmEndRun()) return;
    // The pointer comparison catches a list rebuilt during the confirmations, where the same index
    // could now name another file.
    if (index >= files.size() || files[index] != chosen) return;
    // The project is built before the save dialog runs its own event loop, in which the
    // database could be reset and the file freed.
    TProject imported(messages_);
    // The user comment is passed into the imported project together with the chosen file.
    imported.ImportFromFile(*files[index], memComment->toPlainText().toStdString());
    sdProject->setDirectory(QString::fromUtf8(CaseHelpers::GetProjectPath()));
    sdProject->selectFile(QString());
    // On cancel the imported project is dropped unsaved; otherwise it is written to the chosen
    // file and the host loads that file from disk.
    if (sdProject->exec() == QDialog::Accepted && !sdProject->selectedFiles().isEmpty()) {
        const std::string fileName = sdProject->selectedFiles().first().toStdString();
        imported.SaveToDiskFile(fileName);
        host_.LoadProject(fileName);
    }
    // Runs whether or not the project was saved.
    host_.FillClassMappings();
}

}  // namespace dral
