// The input gate of unpaused runs.
#include "ui/run_input_gate.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QToolButton>
#include <QWidget>

namespace dral {

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

}  // namespace

TRunInputGate::TRunInputGate(QWidget* window, std::vector<QAction*> allowed)
    : window_(window), allowed_(std::move(allowed)) {
    QCoreApplication::instance()->installEventFilter(this);
}

TRunInputGate::~TRunInputGate() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void TRunInputGate::ProcessEvents() {
    closed_ = true;
    struct Reopen {
        bool& closed;
        ~Reopen() { closed = false; }
    } reopen{closed_};
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TRunInputGate::Passes(QObject* receiver, const QEvent& event) const {
    // Windows route their input on to widgets, where the gate decides.
    if (!receiver->isWidgetType() && !qobject_cast<QAction*>(receiver)) return true;
    if (auto* action = qobject_cast<QAction*>(receiver))
        return std::find(allowed_.begin(), allowed_.end(), action) != allowed_.end();
    auto* widget = static_cast<QWidget*>(receiver);
    if (event.type() == QEvent::Close) return widget == window_;
    // A dialog opened by an allowed command (the close question) is answered normally.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && (widget == modal || modal->isAncestorOf(widget)))
        return true;
    // A tool-bar button of an allowed command; its shortcut reaches the command itself.
    if (auto* button = qobject_cast<QToolButton*>(widget))
        return std::find(allowed_.begin(), allowed_.end(), button->defaultAction()) != allowed_.end();
    return false;
}

bool TRunInputGate::eventFilter(QObject* receiver, QEvent* event) {
    return closed_ && IsUserInput(event->type()) && !Passes(receiver, *event);
}

}  // namespace dral
