// `TQtScreenBinding`: the screen binding of the engine over Qt Widgets. Dialogs are Qt's
// standard ones; a paused script keeps the interface alive by processing events and sleeping in
// the event loop while none is pending (never a busy loop).
#pragma once

#include "engine/languages/screen_binding.h"

class QMessageBox;

namespace dral {

class TQtScreenBinding : public TScreenBinding {
public:
    UString ApplicationTitle() const override;
    bool IsMainThread() const override;
    void HandleMessage() override;
    TExceptionSink SwapExceptionSink(TExceptionSink sink) override;

    void ShowMessage(const UString& text) override;
    bool InputQuery(const UString& caption, const UString& prompt, UString& value) override;
    TMessageBoxResult MessageBox(const UString& text, const UString& caption,
                                 const TMessageBoxStyle& style) override;
};

}  // namespace dral
