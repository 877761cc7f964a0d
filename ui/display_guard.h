// `TDisplayGuard`: the program's start without a display. Qt ends a program whose window
// system cannot be reached with an abort (exit code 134) after several lines about platform
// plugins. While the guard lives (around the making of the application object), that failure
// instead prints one line saying what the program needs and ends it with exit code 1; Qt's
// other messages of that time are passed on when the guard goes.
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace dral {

inline constexpr int kNoDisplayExitCode = 1;
// The line printed to the error output.
inline constexpr const char* kNoDisplayMessage =
    "dral-ide needs a display: start it in a graphical session (or under Xvfb), "
    "or set QT_QPA_PLATFORM=offscreen";

class TDisplayGuard {
public:
    TDisplayGuard();
    ~TDisplayGuard();
    TDisplayGuard(const TDisplayGuard&) = delete;
    TDisplayGuard& operator=(const TDisplayGuard&) = delete;

private:
    static void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageHandler previous_;
    QStringList held_;
};

}  // namespace dral
