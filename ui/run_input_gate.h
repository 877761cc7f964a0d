// `TRunInputGate`: while a script runs unpaused the workbench handles events only from the
// machine's yield hook. The gate lets through what may act during such a run (the commands it
// is given, the close request of the main window, and dialogs those open); every other user
// input is dropped. Input is not kept for later: typing, clicks and keys meant for a window
// that was busy would otherwise act on whatever the window shows once the run pauses or ends.
#pragma once

#include <vector>

#include <QObject>
#include <QPointer>

class QAction;
class QEvent;
class QWidget;

namespace dral {

class TRunInputGate : public QObject {
public:
    // `window`'s close request and `allowed` (and the widgets showing them) pass the gate.
    TRunInputGate(QWidget* window, std::vector<QAction*> allowed);
    ~TRunInputGate() override;

    // Handles pending events with the gate closed.
    void ProcessEvents();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool Passes(QObject* receiver, const QEvent& event) const;

    QPointer<QWidget> window_;
    std::vector<QAction*> allowed_;
    bool closed_ = false;
};

}  // namespace dral
