// Qt's dialogs and event loop behind the engine's screen binding.
#include "ui/qt_screen_binding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include "ui/dral_application.h"
#include "ui/qt_text.h"

namespace dral {

namespace {

// Results with no Qt standard button map to NoButton, which MessageBox takes as the sign to make a
// custom button.
QMessageBox::StandardButton StandardButtonOf(TMessageBoxResult result) {
    switch (result) {
        case mbrOk: return QMessageBox::Ok;
        case mbrCancel: return QMessageBox::Cancel;
        case mbrAbort: return QMessageBox::Abort;
        case mbrRetry: return QMessageBox::Retry;
        case mbrIgnore: return QMessageBox::Ignore;
        case mbrYes: return QMessageBox::Yes;
        case mbrNo: return QMessageBox::No;
        default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon IconOf(TMessageBoxIcon icon) {
    switch (icon) {
        case TMessageBoxIcon::Error: return QMessageBox::Critical;
        case TMessageBoxIcon::Question: return QMessageBox::Question;
        case TMessageBoxIcon::Warning: return QMessageBox::Warning;
        case TMessageBoxIcon::Information: return QMessageBox::Information;
        case TMessageBoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// "Try Again" and "Continue" have no standard button: they get buttons of their own.
QString CustomButtonText(TMessageBoxResult result) {
    // Every result that reaches this function other than mbrTryAgain is labelled Continue; the
    // ampersand marks the mnemonic letter.
    return result == mbrTryAgain ? QStringLiteral("&Try Again") : QStringLiteral("&Continue");
}

}  // namespace

UString TQtScreenBinding::ApplicationTitle() const {
    return FromQString(QApplication::applicationDisplayName());
}

// This answers false while no application object exists.
bool TQtScreenBinding::IsMainThread() const {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void TQtScreenBinding::HandleMessage() {
    // It blocks until at least one event arrives and then processes the pending events, making one
    // step of a caller's wait loop.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

TExceptionSink TQtScreenBinding::SwapExceptionSink(TExceptionSink sink) {
    TDralApplication* app = TDralApplication::Instance();
    // Without an application object it returns an empty sink and installs nothing.
    return app ? app->SwapExceptionSink(sink) : TExceptionSink{};
}

void TQtScreenBinding::ShowMessage(const UString& text) {
    // The active window may be null, and the box is then unparented.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), ToQString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool TQtScreenBinding::InputQuery(const UString& caption, const UString& prompt, UString& value) {
    bool confirmed = false;
    const QString edited = QInputDialog::getText(QApplication::activeWindow(), ToQString(caption), ToQString(prompt),
                                                 QLineEdit::Normal, ToQString(value), &confirmed);
    // On cancel, value keeps what it held before.
    if (confirmed) value = FromQString(edited);
    return confirmed;
}

TMessageBoxResult TQtScreenBinding::MessageBox(const UString& text, const UString& caption,
                                               const TMessageBoxStyle& style) {
    QMessageBox box(IconOf(style.Icon), ToQString(caption), ToQString(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // The pairs follow the order of style.Buttons, so DefaultButton can index them and the clicked
    // button maps back to its result.
    std::vector<std::pair<QAbstractButton*, TMessageBoxResult>> buttons;
    for (TMessageBoxResult result : style.Buttons) {
        QMessageBox::StandardButton standard = StandardButtonOf(result);
        QAbstractButton* button = standard != QMessageBox::NoButton
                                      ? static_cast<QAbstractButton*>(box.addButton(standard))
                                      : box.addButton(CustomButtonText(result), QMessageBox::AcceptRole);
        buttons.emplace_back(button, result);
        // When several buttons share the escape result, the last of them becomes the escape
        // button.
        if (result == style.EscapeResult) box.setEscapeButton(button);
    }
    // DefaultButton is an index into style.Buttons. A negative or out-of-range index leaves Qt's
    // own default. The cast holds because both addButton overloads return a QPushButton.
    if (style.DefaultButton >= 0 && style.DefaultButton < static_cast<std::int32_t>(buttons.size()))
        box.setDefaultButton(static_cast<QPushButton*>(buttons[static_cast<size_t>(style.DefaultButton)].first));
    box.exec();
    // clickedButton is null when the box closes without a button press; for example, closing a
    // Yes/No box with no escape button falls through to EscapeResult.
    for (const auto& [button, result] : buttons)
        if (box.clickedButton() == button) return result;
    return style.EscapeResult;
}

}  // namespace dral
