// `TFormOptions`: the options dialog. It holds the login to the data-exchange service (user,
// password, service address), starts a synchronisation run with Connect and shows the run's log.
// Made once at program start (the global `FormOptions`) and shown modally by the main window.
// While a run is active Connect is disabled and the dialog does not close, so two runs never
// share the object manager. What the log says and what a run's end stores is in
// sync/options_sync.h.
#pragma once

#include <memory>
#include <string>

#include <QDialog>

#include "sync/qde_sync_thread.h"

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace dral {

class TLogPane;

class TFormOptions : public QDialog {
    Q_OBJECT

public:
    // Builds the widgets and runs FormCreate.
    explicit TFormOptions(QWidget* parent = nullptr);
    // A run still active is stopped; its engine frees itself when the worker ends.
    ~TFormOptions() override;

    // Shows the dialog modally and returns when it is closed.
    void ShowModal();

    // --- components ---
    QTabWidget* PageControl1;
    QWidget* tsQDECore;
    QLineEdit* edtUser;
    QLineEdit* edtPassword;
    QLineEdit* edtURL;
    QPushButton* btnConnect;
    QLabel* Label1;
    TLogPane* memStatus;
    QWidget* Panel1;
    QPushButton* btnDone;

    // The engine of the most recent Connect; an earlier one is freed when the next is made.
    TQDESyncThreadPtr syncThread;

    // --- handlers (public for tests) ---
    // Enables edtUser and fills the three edits from the settings row (once, at creation).
    void FormCreate();
    // Checks the entries (a message for each missing one, and no run) and starts a run.
    void btnConnectClick();
    // Closes the dialog; refused while a run is active.
    void btnDoneClick();
    // Writes the run's header lines, makes the engine with the stages the settings row's flags
    // ask for and starts it. Raises when no settings row can be read or the run cannot start
    // (Connect is available again then).
    void DoSync();
    void DoStageStart(TQDESyncThread& sender, TQDESyncStage lastStage, TQDESyncStage currentStage, bool success);
    void DoStageProgress(TQDESyncThread& sender, TQDESyncStage currentStage, const std::string& amessage,
                         bool success);
    void DoStageEnd(TQDESyncThread& sender, TQDESyncStage lastStage, TQDESyncStage currentStage, bool success);
    // The run's end: the time and the log stored, the first synchronisation marked, and the
    // summary while it is not done; Connect and closing are available again.
    void DoDone(TQDESyncThread& sender);

    // Whether a run started here has not ended yet.
    bool RunActive() const { return runActive_; }
    // The log as stored in the settings row, lines still waiting shown first: every line ended
    // by CR LF.
    std::string LogText();

    // Escape, the title bar's close button and Done end here: refused while a run is active,
    // which the log says.
    void reject() override;

signals:
    // A run has ended and its end is stored; the class-mapping registries are rebuilt when the
    // downloads were complete.
    void RunEnded();

private:
    // Lines wait and are shown together at most every few milliseconds: a run reports thousands
    // of progress messages, and drawing the log for each one cost ten times the rest of the
    // event's way (1.6 ms against 0.15 ms per message).
    void AddLine(const std::string& line);
    void SetRunActive(bool active);

    bool runActive_ = false;
};

// The one options dialog, made by the program's start right after the main window and freed
// before the application object goes.
inline std::unique_ptr<TFormOptions> FormOptions;

}  // namespace dral
