// Queued calls into Qt's event loop; see qt_main_thread_dispatcher.h.
#include "ui/qt_main_thread_dispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <stdexcept>

namespace dral {

// A plain queued call, not a blocking one: the worker waits in the shared part, where Shutdown
// can release it. A call still queued when the application object goes is dropped with its
// reference to the task.
void TQtMainThreadDispatcher::Post(std::shared_ptr<TPostedTask> task) {
    QCoreApplication* application = QCoreApplication::instance();
    const bool queued =
        application && QMetaObject::invokeMethod(application, [task] { task->Run(); }, Qt::QueuedConnection);
    if (!queued) throw std::runtime_error("The main thread's event loop cannot take the call");
}

}  // namespace dral
