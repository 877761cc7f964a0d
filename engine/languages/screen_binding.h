// What the engine needs of the desktop user interface: the dialogs scripts open, a way to keep
// the interface alive while a script is paused on its thread (one event at a time, waiting when
// none is pending), and the sink that receives exceptions raised by interface handlers during
// such a pause. The user interface implements it; tests use a scripted stand-in.
#pragma once

#include <cstdint>
#include <exception>

#include "engine/languages/message_box_flags.h"
#include "platform/callback.h"
#include "platform/ustring.h"

namespace dral {

// Receives an exception that an interface handler raised and nobody caught.
using TExceptionSink = TCallback<void(std::exception_ptr)>;

class TScreenBinding {
public:
    virtual ~TScreenBinding() = default;

    // The application's title, shown by message boxes that have no caption.
    virtual UString ApplicationTitle() const = 0;
    // Whether the calling thread is the one the interface runs on.
    virtual bool IsMainThread() const = 0;
    // Dispatches one pending event, or waits (without spinning) until one arrives and
    // dispatches it.
    virtual void HandleMessage() = 0;
    // Installs `sink` as the receiver of exceptions escaping interface handlers and answers the
    // one installed before (empty: the interface reports them itself).
    virtual TExceptionSink SwapExceptionSink(TExceptionSink sink) = 0;

    // Modal message with one OK button.
    virtual void ShowMessage(const UString& text) = 0;
    // Modal single-line input with OK and Cancel; True and `value` edited on OK, False and
    // `value` untouched on Cancel.
    virtual bool InputQuery(const UString& caption, const UString& prompt, UString& value) = 0;
    // Modal message box; answers the code of the button pressed (or style.EscapeResult).
    virtual TMessageBoxResult MessageBox(const UString& text, const UString& caption,
                                         const TMessageBoxStyle& style) = 0;
};

// The process-wide binding the machines of every scripter use (not owned; nil: no interface,
// dialogs show nothing and a pause without a debug-hook handler cannot wait).
TScreenBinding* ScreenBinding();
void SetScreenBinding(TScreenBinding* binding);

}  // namespace dral
