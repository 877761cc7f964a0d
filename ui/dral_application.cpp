// The application object's guard around event delivery.
#include "ui/dral_application.h"

#include <QMessageBox>

#include "platform/exception.h"

namespace dral {

namespace {

bool IsSilentAbort(std::exception_ptr exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const EAbort&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

TDralApplication::TDralApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TDralApplication* TDralApplication::Instance() { return dynamic_cast<TDralApplication*>(QCoreApplication::instance()); }

TExceptionSink TDralApplication::SwapExceptionSink(TExceptionSink sink) {
    TExceptionSink old = FSink;
    FSink = sink;
    return old;
}

bool TDralApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleEscaped(std::current_exception());
        return false;
    }
}

void TDralApplication::HandleEscaped(std::exception_ptr exception) {
    // The silent abort ends a command without a message, and never reaches a paused script: a
    // command that stops silently during a pause must not end the paused run.
    if (IsSilentAbort(exception)) return;
    if (FSink) {
        FSink(exception);
        return;
    }
    Report(exception);
}

void TDralApplication::Report(std::exception_ptr exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& error) {
        if (FReporter) {
            FReporter(error);
            return;
        }
        // what() is the UTF-8 message, for the platform's exceptions too.
        QMessageBox::critical(activeWindow(), applicationDisplayName(), QString::fromUtf8(error.what()));
    } catch (...) {
        QMessageBox::critical(activeWindow(), applicationDisplayName(), QStringLiteral("Unknown error"));
    }
}

}  // namespace dral
