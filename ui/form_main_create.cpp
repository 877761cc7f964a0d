// The main window's creation handler: configuration, application object and the script host in
// their documented order, and the handlers it hooks to the project and the script host.
#include <cstdint>
#include <utility>

#include <QListWidget>
#include <QToolBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/core/code_insight.h"
#include "engine/core/scripter.h"
#include "engine/languages/scripter_language.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "model/configuration.h"
#include "project/project.h"
#include "project/script_host.h"
#include "serialization/data_paths.h"
#include "ui/code_editor.h"
#include "ui/form_main.h"
#include "ui/qt_text.h"
#include "ui/watch_handler.h"
#include "ui/watch_list_view.h"

namespace dral {

void TFormMain::FormCreate() {
    FillDebugOptionList();
    configuration = LoadConfigurationSettingBadFileAside(CaseHelpers::GetConfigurationPath());
    StartApplicationObject();
    // The scripter, the project, its restrictions and what scripts see beside the library.
    host = std::make_unique<TScriptHost>(messages_);
    HookScriptHost();
    FillAutoCompletionList();
    PrepareScriptToRun();
    FillLibraryTree();
    AddWatchListPanel();
    FCodeInsightContext = std::make_unique<TCodeInsightContext>();
    CreateCodeInsight();
}

void TFormMain::FillDebugOptionList() {
    // Adding the entries is not the author's checking them.
    const bool filling = std::exchange(fillingDebugOptions_, true);
    clbDebugOptions->clear();
    for (const ProjectDebugOption& option : kProjectDebugOptions) {
        auto* item = new QListWidgetItem(QString::fromUtf8(option.name), clbDebugOptions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    fillingDebugOptions_ = filling;
}

// The application object opens the process-wide local database, which the synchronisation,
// the object loader and the project import share; its start-up action reads the settings row
// and, after a first synchronisation, the anchor's graph and the class-mapping registries.
void TFormMain::StartApplicationObject() {
    GApplication.reset();
    GApplication = std::make_unique<TQOApplication>();
    GApplication->StartupObject().StartWorkingAction();
}

void TFormMain::HookScriptHost() {
    TProject& project = host->Project();
    project.SetOnLog(MakeCallback<&TFormMain::DoAccessorLogEvent>(this));
    project.SetOnDataChanged(MakeCallback<&TFormMain::DoAccessorDataChangedEvent>(this));
    project.SetOnGlobaPropertiesChanged(MakeCallback<&TFormMain::DoAccessorGlobalPropertiesChanged>(this));
    host->OnPause = MakeCallback<&TFormMain::ScriptDebug>(this);
    host->OnYield = MakeCallback<&TFormMain::YieldToWindow>(this);
    host->OnRunEnded = MakeCallback<&TFormMain::AfterRun>(this);
    host->OnShowAuditStepInfo = MakeCallback<&TFormMain::ShowAuditStepInfo>(this);
}

// Every class of the registry with its routines and properties, in registration order.
void TFormMain::FillLibraryTree() {
    tvLibraryBrowser->clear();
    const TdiClasses& classes = *host->Scripter().Classes();
    for (int i = 0; i < classes.Count(); ++i) {
        const TdiClass* entry = classes.GetItem(i);
        auto* node = new QTreeWidgetItem(tvLibraryBrowser, {QString::fromStdString(entry->Name())});
        for (int m = 0; m < entry->Methods().Count(); ++m)
            new QTreeWidgetItem(node, {QString::fromStdString(entry->Methods().GetItem(m)->Name())});
        for (int p = 0; p < entry->Properties().Count(); ++p)
            new QTreeWidgetItem(node, {QString::fromStdString(entry->Properties().GetItem(p)->Name())});
    }
    tvLibraryBrowser->expandAll();
}

void TFormMain::AddWatchListPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("WatchlistPanel"));
    watchListPanelIndex = ToolBox->addItem(panel, QStringLiteral("Watchlist"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    watchListview = new TDRALWatchListView;
    watchListview->setObjectName(QStringLiteral("watchListview"));
    watchListview->setShowGrid(true);
    layout->addWidget(watchListview);
    watchHandler = std::make_unique<TWatchHandler>(host->Scripter(), *watchListview);
    OnUpdateWatchList = MakeCallback<&TWatchHandler::UpdateList>(watchHandler.get());
}

void TFormMain::DoAccessorLogEvent(void* sender, std::string_view line) {
    AppendLog(QString::fromUtf8(line));
}

}  // namespace dral
