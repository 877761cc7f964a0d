// The options dialog: its widgets at their fixed places, the Connect check, the run's start and
// the engine's events written into the log; see form_options.h.
#include "ui/form_options.h"

#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>

#include "engine/languages/screen_binding.h"
#include "localdb/application.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/exception.h"
#include "sync/options_sync.h"
#include "ui/command_wrapper.h"
#include "ui/log_pane.h"

namespace dral {
namespace {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;
constexpr int kBottomPanelHeight = 41;
constexpr int kEditWidth = 225;
// A labelled edit's label sits right above the edit, this far from it.
constexpr int kLabelSpacing = 3;
// How long lines wait before they are shown: short enough to read as at once.
constexpr int kLogFlushIntervalMs = 40;
// The log's answer to Done, Escape or the close button during a run.
constexpr char kCloseRefusedText[] = "The synchronisation must end before the dialog can close.";

TStartupObject& Startup() {
    if (!GApplication) throw Exception("The application object is gone");
    return GApplication->StartupObject();
}

QLineEdit* LabelledEdit(QWidget* page, const char* objectName, const char* caption, int left, int top) {
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromUtf8(objectName));
    edit->setGeometry(left, top, kEditWidth, edit->sizeHint().height());
    auto* label = new QLabel(QString::fromUtf8(caption), page);
    label->setObjectName(QString::fromUtf8(objectName) + QStringLiteral("Label"));
    label->setBuddy(edit);
    label->adjustSize();
    label->move(left, top - kLabelSpacing - label->height());
    return edit;
}

// Neither button is the dialog's default: Enter in an edit starts nothing.
QPushButton* Button(QWidget* parent, const char* objectName, const char* caption, QRect geometry) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(objectName));
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    return button;
}

}  // namespace

TFormOptions::TFormOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setFixedSize(kClientWidth, kClientHeight);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 0, kClientWidth, kClientHeight - kBottomPanelHeight);
    tsQDECore = new QWidget;
    tsQDECore->setObjectName(QStringLiteral("tsQDECore"));
    PageControl1->addTab(tsQDECore, QStringLiteral("QDE/Core"));

    edtUser = LabelledEdit(tsQDECore, "edtUser", "User", 16, 24);
    edtPassword = LabelledEdit(tsQDECore, "edtPassword", "Password", 16, 72);
    // Bullets, as sign-in fields show: the password is not readable over the author's shoulder.
    edtPassword->setEchoMode(QLineEdit::Password);
    edtURL = LabelledEdit(tsQDECore, "edtURL", "URL", 16, 128);
    btnConnect = Button(tsQDECore, "btnConnect", "Connect", QRect(16, 184, kEditWidth, 25));
    Label1 = new QLabel(QStringLiteral("Log"), tsQDECore);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->adjustSize();
    Label1->move(16, 245);
    memStatus = new TLogPane(kLogFlushIntervalMs, tsQDECore);
    memStatus->setObjectName(QStringLiteral("memStatus"));
    memStatus->setGeometry(16, 264, 761, 249);
    memStatus->setReadOnly(true);
    QWidget::setTabOrder(edtUser, edtPassword);
    QWidget::setTabOrder(edtPassword, edtURL);
    QWidget::setTabOrder(edtURL, btnConnect);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, kClientHeight - kBottomPanelHeight, kClientWidth, kBottomPanelHeight);
    btnDone = Button(Panel1, "btnDone", "Done", QRect(696, 8, 75, 25));

    connect(btnConnect, &QPushButton::clicked, this, [this] { RunCommand([this] { btnConnectClick(); }); });
    connect(btnDone, &QPushButton::clicked, this, [this] { RunCommand([this] { btnDoneClick(); }); });
    FormCreate();
}

TFormOptions::~TFormOptions() = default;

void TFormOptions::ShowModal() { exec(); }

void TFormOptions::FormCreate() {
    edtUser->setEnabled(true);
    if (!GApplication) return;
    if (const TQOSettings* settings = GApplication->StartupObject().Settings()) {
        edtUser->setText(QString::fromStdString(settings->GetUsername()));
        edtPassword->setText(QString::fromStdString(settings->GetPassword()));
        edtURL->setText(QString::fromStdString(settings->GetPortalURL()));
    }
}

void TFormOptions::btnConnectClick() {
    const std::string user = edtUser->text().toStdString();
    const std::string password = edtPassword->text().toStdString();
    const std::string url = edtURL->text().toStdString();
    const std::vector<std::string_view> missing = MissingLoginEntries(user, password, url);
    if (!missing.empty()) {
        if (TScreenBinding* screen = ScreenBinding()) {
            TMessageBoxStyle style;
            style.Buttons = {mbrOk};
            style.Icon = TMessageBoxIcon::Warning;
            style.EscapeResult = mbrOk;
            for (const std::string_view message : missing)
                screen->MessageBox(UString::FromUtf8(message), screen->ApplicationTitle(), style);
        }
        return;
    }
    TStartupObject& startup = Startup();
    startup.ReloadSettings();
    TQOSettings* settings = startup.Settings();
    if (!settings) throw Exception("There is no settings row to keep the login in");
    // Not saved here: the connect stage saves the row with what the service said of the login.
    settings->SetPassword(password);
    settings->SetPortalURL(url);
    settings->SetUsername(user);
    DoSync();
}

void TFormOptions::btnDoneClick() { close(); }

void TFormOptions::reject() {
    // The run's events and its end still need this dialog, and a second Connect must not start
    // a run beside it.
    if (runActive_) {
        AddLine(kCloseRefusedText);
        return;
    }
    QDialog::reject();
}

void TFormOptions::DoSync() {
    TStartupObject& startup = Startup();
    startup.CheckAnchorObject();
    startup.ReloadSettings();
    TQOSettings* settings = startup.Settings();
    if (!settings) throw Exception("There is no settings row to synchronise");
    for (const std::string& line : SyncHeaderLines(settings->GetUsername(), settings->GetPortalURL(), Now()))
        AddLine(line);
    syncThread = TQDESyncThread::Create(settings->GetPortalURL(), settings->GetUsername(), settings->GetPassword());
    syncThread->SetOnStageStart(MakeCallback<&TFormOptions::DoStageStart>(this));
    syncThread->SetOnStageEnd(MakeCallback<&TFormOptions::DoStageEnd>(this));
    syncThread->SetOnStageProgress(MakeCallback<&TFormOptions::DoStageProgress>(this));
    syncThread->SetOnDone(MakeCallback<&TFormOptions::DoDone>(this));
    syncThread->SetStages(ChooseSyncStages(settings->GetSyncState()));
    SetRunActive(true);
    try {
        syncThread->Execute();
    } catch (...) {
        SetRunActive(false);
        throw;
    }
}

// The stage handlers read the engine's counters and error only: the worker waits meanwhile, but
// the object manager is its own until the run ends.
void TFormOptions::DoStageStart(TQDESyncThread& sender, TQDESyncStage, TQDESyncStage currentStage, bool) {
    RunCommand([&] {
        for (const std::string& line : StageStartLines(sender.CurrentStageIndex(), sender.StagesCount(), currentStage))
            AddLine(line);
    });
}

void TFormOptions::DoStageProgress(TQDESyncThread&, TQDESyncStage currentStage, const std::string& amessage, bool) {
    RunCommand([&] { AddLine(StageProgressLine(currentStage, amessage)); });
}

void TFormOptions::DoStageEnd(TQDESyncThread& sender, TQDESyncStage, TQDESyncStage currentStage, bool success) {
    RunCommand([&] {
        if (const std::optional<std::string> line = StageEndLine(currentStage, success, sender.errorString)) AddLine(*line);
    });
}

void TFormOptions::DoDone(TQDESyncThread& sender) {
    SetRunActive(false);
    RunCommand([&] {
        for (const std::string& line : FinishSyncRun(sender, LogText(), Now())) AddLine(line);
    });
    // The run's end shows at once.
    memStatus->Flush();
    emit RunEnded();
}

std::string TFormOptions::LogText() {
    memStatus->Flush();
    std::string text;
    // The document has one empty block before the first line.
    if (memStatus->AddedLines() == 0) return text;
    for (QTextBlock block = memStatus->document()->begin(); block.isValid(); block = block.next()) {
        text += block.text().toStdString();
        text += "\r\n";
    }
    return text;
}

void TFormOptions::AddLine(const std::string& line) { memStatus->AddLine(QString::fromStdString(line)); }

void TFormOptions::SetRunActive(bool active) {
    runActive_ = active;
    btnConnect->setEnabled(!active);
}

}  // namespace dral
