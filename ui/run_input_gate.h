// `TRunInputGate`: while a script runs unpaused the workbench handles events only from the
// machine's yield hook. The gate lets through what may act during such a run (the commands it
// is given, the close request of the main window, and dialogs those open); every other user
// input is held and handed back, in order, once the run ends or pauses.
#pragma once

#include <memory>
#include <utility>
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
    // Posts the held input back to its receivers.
    void Release();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool Passes(QObject* receiver, const QEvent& event) const;

    QPointer<QWidget> window_;
    std::vector<QAction*> allowed_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
    bool closed_ = false;
};

}  // namespace dral
