// `TDralApplication`: the workbench's application object. No exception crosses Qt's event
// loop: the silent abort is swallowed, one escaping an event handler goes to the exception sink
// installed by a paused script (which raises it again at the paused position), and any other is
// reported to the user.
#pragma once

#include <exception>

#include <QApplication>

#include "engine/languages/screen_binding.h"

namespace dral {

class TDralApplication : public QApplication {
public:
    // Reports an exception nobody else takes (default: a critical message box).
    using TErrorReporter = TCallback<void(const std::exception&)>;

    TDralApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    TExceptionSink SwapExceptionSink(TExceptionSink sink);
    void SetErrorReporter(TErrorReporter reporter) { FReporter = reporter; }

    static TDralApplication* Instance();

    // What happens to an exception no handler caught: the silent abort is swallowed, a paused
    // script's sink takes any other, and without a pause it is reported.
    void HandleEscaped(std::exception_ptr exception);

private:
    void Report(std::exception_ptr exception);

    TExceptionSink FSink;
    TErrorReporter FReporter;
};

}  // namespace dral
