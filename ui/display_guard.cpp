// The start without a display: Qt's fatal message while the application object is made.
#include "ui/display_guard.h"

#include <unistd.h>

#include <cstdio>

namespace dral {

namespace {

// The guard living now (one at a time, on the main thread); not owned.
TDisplayGuard* activeGuard = nullptr;

}  // namespace

TDisplayGuard::TDisplayGuard() {
    activeGuard = this;
    previous_ = qInstallMessageHandler(&TDisplayGuard::HoldOrEnd);
}

TDisplayGuard::~TDisplayGuard() {
    qInstallMessageHandler(previous_);
    activeGuard = nullptr;
    for (const QString& line : held_) std::fprintf(stderr, "%s\n", qPrintable(line));
}

void TDisplayGuard::HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (activeGuard) activeGuard->held_.append(qFormatLogMessage(type, context, message));
        return;
    }
    // The only fatal failure of this time is a window system that cannot be reached. Qt would
    // abort once this handler returns, so the program ends here; nothing made so far needs
    // cleaning up.
    std::fprintf(stderr, "%s\n", kNoDisplayMessage);
    std::fflush(stderr);
    _exit(kNoDisplayExitCode);
}

}  // namespace dral
