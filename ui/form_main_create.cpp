// The main window's creation handler: the script host in its documented order, and the
// handlers it hooks to the project and the scripter.
#include <cstdint>

#include <QListWidget>
#include <QToolBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/core/code_insight.h"
#include "engine/core/scripter.h"
#include "engine/languages/scripter_language.h"
#include "engine/libraries/workbench_restrictions.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "model/audit_file.h"
#include "model/audit_step_state.h"
#include "model/configuration.h"
#include "model/dynamic_ui_configuration.h"
#include "model/pdf_annotation.h"
#include "platform/format_text.h"
#include "platform/string_list.h"
#include "project/data_accessor.h"
#include "project/data_accessor_utilities.h"
#include "project/project.h"
#include "serialization/data_paths.h"
#include "ui/code_editor.h"
#include "ui/form_main.h"
#include "ui/qt_text.h"
#include "ui/watch_list_view.h"

namespace dral {

namespace {

// ARGB colours, unsigned 32-bit.
struct ColourConstant {
    const char* name;
    std::uint32_t argb;
};
constexpr ColourConstant kColourConstants[] = {
    {"StrelbyBrandGreen", 0xFF009900},   {"StrelbyLightGreen", 0xFFD6EFD5},  {"StrelbyPrimaryBlue", 0xFF007FCF},
    {"StrelbyLightBlue", 0xFFBAE2FB},    {"StrelbyDarkGray", 0xFF222222},    {"StrelbyMediumGray", 0xFF777777},
    {"StrelbyLightGray", 0xFFCCCCCC},    {"StrelbyVeryLightGray", 0xFFEEEEEE}, {"StrelbyDangerRed", 0xFFCC0000},
    {"StrelbyActiveYellow", 0xFFFFF7CC},
};

struct TextConstant {
    const char* name;
    const char* text;
};
constexpr TextConstant kAnnotationConstants[] = {
    {"CPDFAnnotationSignature", "signature"},
    {"CPDFAnnotationCheckmark", "checkmark"},
    {"CPDFAnnotationText", "text"},
    {"CPDFAnnotationDate", "date"},
};

// 8-bit integers: the negative ones signed, the rest unsigned.
struct SmallConstant {
    const char* name;
    std::int8_t value;
};
constexpr SmallConstant kStateConstants[] = {
    {"CRecommnededInstallationStateNotInstalled", 0},
    {"CRecommnededInstallationStateInstalled", 1},
    {"CRecommnededInstallationStateInstalledFailed", 2},
    {"hisUnchanged", 0},
    {"hisAssessed", 1},
    {"hisNotInstalled", 2},
    {"hisInstalled", 3},
    {"hisInstallFailed", 4},
    {"hisNotInspected", 5},
    {"hisInspected", 6},
    {"hisInspectFailed", 7},
    {"hisNotInstalledCallback", 8},
    {"hisInstalledCallback", 9},
    {"hisInstallCallbackFailed", 10},
    {"hisCreated", 11},
    {"hisDeleted", 12},
    {"hisRecovered", 13},
    {"valTrue", 2},
    {"valDefault", 0},
    {"valFalse", 1},
    {"valIgnore", -1},
    {"valDontChange", -1},
    {"valIsEmpty", -1},
    {"valEquals", 0},
    {"valLess", 1},
    {"valGreater", 2},
    {"valNotEqual", 3},
    {"valLessOrEqual", 4},
    {"valGreaterOrEqual", 5},
    {"valInRange", 6},
    {"valNotInRange", 7},
    {"valIsNullOrEmpty", 8},
    {"valIsNotNullOrEmpty", 9},
    {"valAlways", 10},
};

template <class T>
void DefineClass(TdiCustomScripter& scripter, bool recursive) {
    scripter.DefineClassByRTTI(&rt::classOf<T>(), "", kPublicAndPublished, recursive, roNone);
}

}  // namespace

void TFormMain::FormCreate() {
    FillDebugOptionList();
    configuration = LoadConfigurationSettingBadFileAside(CaseHelpers::GetConfigurationPath());
    StartApplicationObject();
    currentProject = std::make_unique<TProject>(messages_);
    currentProject->SetOnLog(MakeCallback<&TFormMain::DoAccessorLogEvent>(this));
    currentProject->SetOnDataChanged(MakeCallback<&TFormMain::DoAccessorDataChangedEvent>(this));
    currentProject->SetOnGlobaPropertiesChanged(MakeCallback<&TFormMain::DoAccessorGlobalPropertiesChanged>(this));
    HookScripterEvents();
    RemoveWorkbenchRestrictedMembers(*diRarorezo1);
    RegisterScriptObjects();
    FillAutoCompletionList();
    PrepareScriptToRun();
    FillLibraryTree();
    AddWatchListPanel();
    FCodeInsightContext = std::make_unique<TCodeInsightContext>();
    CreateCodeInsight();
}

void TFormMain::FillDebugOptionList() {
    clbDebugOptions->clear();
    for (const ProjectDebugOption& option : kProjectDebugOptions) {
        auto* item = new QListWidgetItem(QString::fromUtf8(option.name), clbDebugOptions);
        // Checking an entry does not reach the project's flags yet, so the entries are greyed.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
}

// The application object opens the process-wide local database, which the synchronisation,
// the object loader and the project import share; its start-up action reads the settings row
// and, after a first synchronisation, the anchor's graph and the class-mapping registries.
void TFormMain::StartApplicationObject() {
    RegisterAuditEntities();
    GApplication.reset();
    GApplication = std::make_unique<TQOApplication>();
    GApplication->StartupObject().StartWorkingAction();
}

void TFormMain::HookScripterEvents() {
    diRarorezo1->OnDebugHook = MakeCallback<&TFormMain::ScriptDebug>(this);
    diRarorezo1->OnRunningChanged = MakeCallback<&TFormMain::DoRunningChanged>(this);
    diRarorezo1->SetOnPauseChanged(
        {[](void* self, TdiMachineCall& call) { static_cast<TFormMain*>(self)->DoPauseChanged(call); }, this});
    diRarorezo1->OnCompileError = MakeCallback<&TFormMain::DoOnCompileError>(this);
    diRarorezo1->OnRuntimeError = diRarorezo1->OnCompileError;
}

// The objects, constants and classes scripts see beside the script library, in the order the
// workbench has always registered them.
void TFormMain::RegisterScriptObjects() {
    TdiCustomScripter& scripter = *diRarorezo1;
    dynamicUIConfiguration = JSONDynamicUIConfiguration::FromJSONString("");
    DefineClass<JSONDynamicUIConfiguration>(scripter, false);
    scripter.AddObject("DynamicUIConfiguration", dynamicUIConfiguration.get());

    State = JSONAuditStepStateData::FromJSONString("");
    DefineClass<JSONAuditStepStateData>(scripter, false);
    scripter.AddObject("State", State.get());

    accessor = std::make_unique<TDataAccessor>();
    currentProject->SetAccessorOwner(*accessor);
    DefineClass<TDataAccessor>(scripter, false);
    scripter.AddObject("DRAL", accessor.get());

    for (const ColourConstant& colour : kColourConstants)
        scripter.AddConstant(colour.name, ScriptValue::LongWord(colour.argb));
    for (const TextConstant& annotation : kAnnotationConstants)
        scripter.AddConstant(annotation.name, ScriptValue::Text(UString::FromLatin1(annotation.text)));
    DefineClass<TJSONPDFAnnotation>(scripter, false);
    DefineClass<TDataAccessorBulkResult>(scripter, true);
    scripter.DefineRecordByRTTI(static_cast<const rt::RecordType*>(&rt::typeOf<TRegEx>()));
    for (const SmallConstant& constant : kStateConstants) {
        scripter.AddConstant(constant.name, constant.value < 0
                                                ? ScriptValue::ShortInt(constant.value)
                                                : ScriptValue::Byte(static_cast<std::uint8_t>(constant.value)));
    }

    utilities = std::make_unique<TDataAccessorUtilities>();
    DefineClass<TDataAccessorUtilities>(scripter, true);
    AppendSampleUtilities(*utilities);
    scripter.AddObject("Utilities", utilities.get());
}

// Every class of the registry with its routines and properties, in registration order.
void TFormMain::FillLibraryTree() {
    tvLibraryBrowser->clear();
    const TdiClasses& classes = *diRarorezo1->Classes();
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
    watchListview->SetScripter(diRarorezo1.get());
    OnUpdateWatchList = MakeCallback<&TDRALWatchListView::UpdateList>(watchListview);
}

void TFormMain::DoAccessorLogEvent(void* sender, std::string_view line) {
    AppendLog(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

void TFormMain::DoAccessorDataChangedEvent(void* sender, std::string_view key, const ScriptValue& value) {
    // FIXME: the debug-property grid does not show changed values yet.
}

void TFormMain::DoAccessorGlobalPropertiesChanged(void* sender) {
    // FIXME: the global-property grid is not filled yet.
}

}  // namespace dral
