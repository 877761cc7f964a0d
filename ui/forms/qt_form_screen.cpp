#include "ui/forms/qt_form_screen.h"

#include <QCoreApplication>

namespace dral {

TQtFormScreen::~TQtFormScreen() {
    for (auto& entry : windows_) delete entry.second.data();
}

TFormWindow* TQtFormScreen::WindowOf(const TCustomForm& AForm) const {
    const auto found = windows_.find(&AForm);
    if (found == windows_.end() || !found->second || found->second->Form() != &AForm) return nullptr;
    return found->second.data();
}

void TQtFormScreen::ShowForm(TCustomForm& AForm) {
    TFormWindow* window = WindowOf(AForm);
    if (!window) {
        // A stale entry (its form freed, perhaps at the same address) goes first.
        if (auto stale = windows_.find(&AForm); stale != windows_.end()) {
            if (stale->second) stale->second->deleteLater();
            windows_.erase(stale);
        }
        window = new TFormWindow(AForm);
        windows_[&AForm] = window;
    }
    window->ShowState();
    window->setWindowModality(AForm.Modal() ? Qt::ApplicationModal : Qt::NonModal);
    window->show();
    window->raise();
    window->activateWindow();
}

void TQtFormScreen::HideForm(TCustomForm& AForm) {
    if (TFormWindow* window = WindowOf(AForm)) window->hide();
}

void TQtFormScreen::RunModal(TCustomForm& AForm) {
    QPointer<TFormWindow> window = WindowOf(AForm);
    // The form may be freed by a handler; its window then loses it and the loop ends.
    while (window && window->Form() && AForm.ModalResult == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace dral
