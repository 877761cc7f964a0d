// Blocking queued calls into Qt's event loop; see qt_main_thread_dispatcher.h.
#include "ui/qt_main_thread_dispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <stdexcept>

namespace dral {

void TQtMainThreadDispatcher::Deliver(TCallback<void()> task) {
    QCoreApplication* application = QCoreApplication::instance();
    const bool queued =
        application && QMetaObject::invokeMethod(application, [task] { task(); }, Qt::BlockingQueuedConnection);
    if (!queued) throw std::runtime_error("The main thread's event loop cannot take the call");
}

}  // namespace dral
