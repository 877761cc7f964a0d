// `TQtFormScreen`: the component layer's form screen over Qt. A form that becomes visible gets
// a `TFormWindow` (made once, kept while the form lives); ShowModal makes it application-modal
// and processes events until the form's ModalResult is set or the form is freed.
#pragma once

#include <unordered_map>

#include <QPointer>

#include "platform/controls.h"
#include "ui/forms/form_window.h"

namespace dral {

class TQtFormScreen : public TFormScreen {
public:
    TQtFormScreen() = default;
    TQtFormScreen(const TQtFormScreen&) = delete;
    TQtFormScreen& operator=(const TQtFormScreen&) = delete;
    // Closes and frees every window it made.
    ~TQtFormScreen() override;

    void ShowForm(TCustomForm& AForm) override;
    void HideForm(TCustomForm& AForm) override;
    void RunModal(TCustomForm& AForm) override;

    // The window of a live form, or nullptr while it has none.
    TFormWindow* WindowOf(const TCustomForm& AForm) const;

private:
    // Windows by form; a window whose form was freed is dropped on the next look-up.
    std::unordered_map<const TCustomForm*, QPointer<TFormWindow>> windows_;
};

}  // namespace dral
