// What the window benchmarks share: the workbench as it starts, on a data folder of its own, and
// the wait for a widget's first paint.
#pragma once

#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QWidget>

#include "bench/scratch_data.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "project/script_host.h"
#include "ui/form_main.h"
#include "ui/program_start.h"

namespace dral {

// Notes the first paint of a widget or of any widget inside it (in its window).
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget& target) : target_(target) { QCoreApplication::instance()->installEventFilter(this); }
    ~FirstPaint() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool painted = false;

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!painted && event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(receiver);
            if (widget && (widget == &target_ || target_.isAncestorOf(widget))) painted = true;
        }
        return false;
    }

private:
    QWidget& target_;
};

inline void WaitForPaint(FirstPaint& paint) {
    while (!paint.painted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The workbench as it starts: main window, tool windows, first show. `form` is empty when the
// start failed.
class Workbench {
public:
    Workbench() {
        form = CreateFormMain();
        if (!form) return;
        CreateToolWindows(*form);
        form->show();
        QCoreApplication::processEvents();
    }
    ~Workbench() {
        form.reset();
        QCoreApplication::processEvents();
        GApplication.reset();
        objectStore.reset();
    }
    Workbench(const Workbench&) = delete;
    Workbench& operator=(const Workbench&) = delete;

    TProject& Project() { return form->host->Project(); }

    ScratchData data;
    std::unique_ptr<TFormMain> form;
};

}  // namespace dral
