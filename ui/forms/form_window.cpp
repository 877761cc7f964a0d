/*
 * Shows a component-layer form as a dialog: it builds one widget per control recursively, wires
 * the widgets' signals back into the controls, and after every dispatched action redraws the whole
 * form from the controls' state. A Watcher registered for free notifications on the form and on
 * each control drops a freed control's widget; once the form itself is freed the window
 * disconnects, hides and schedules its own deletion, and every dispatch first checks form_ so that
 * no action runs after that. showing_ marks the window's own redraws so that the memo's change
 * signal from ShowState is not taken as typing.
 */
#include "ui/forms/form_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/standard_controls.h"
#include "ui/forms/control_widgets.h"
#include "ui/qt_text.h"

namespace dral {

// Hears when the form or one of its controls is freed, so that no widget outlives its control.
class TFormWindow::Watcher : public TComponent {
public:
    // The watcher is owned by the window through a unique_ptr, so its reference to the window
    // cannot outlive it.
    explicit Watcher(TFormWindow& AWindow) : window_(AWindow) {}

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        // Only removals reach ControlGone; a null component is ignored.
        if (Operation == TOperation::opRemove && AComponent) window_.ControlGone(*AComponent);
    }

private:
    TFormWindow& window_;
};

// The watcher must exist before Build registers the controls with it, and ShowState runs after
// Build so every widget gets its first state; the filter on the window itself feeds key presses to
// eventFilter.
TFormWindow::TFormWindow(TCustomForm& AForm) : form_(&AForm), watcher_(std::make_unique<Watcher>(*this)) {
    watcher_->FreeNotification(AForm);
    installEventFilter(this);
    Build(AForm, *this);
    ShowState();
}

TFormWindow::~TFormWindow() = default;

QWidget* TFormWindow::WidgetOf(const TControl& AControl) const {
    const auto found = widgets_.find(&AControl);
    return found == widgets_.end() ? nullptr : found->second.widget;
}

// Each control's widget is a child of its parent's widget, and containers are built depth first
// after being wired, so the widget tree follows the control tree.
void TFormWindow::Build(TWinControl& AParent, QWidget& AParentWidget) {
    for (int i = 0; i < AParent.ControlCount(); ++i) {
        TControl& control = *AParent.Controls(i);
        QWidget* widget = CreateControlWidget(control, &AParentWidget);
        widgets_[&control] = Shown{&control, widget};
        watcher_->FreeNotification(control);
        Wire(control, *widget);
        if (auto* container = dynamic_cast<TWinControl*>(&control)) Build(*container, *widget);
    }
}

void TFormWindow::Wire(TControl& AControl, QWidget& AWidget) {
    TControl* control = &AControl;
    if (auto* button = qobject_cast<QPushButton*>(&AWidget)) {
        connect(button, &QPushButton::clicked, this, [this, control] { Dispatch([control] { control->Click(); }); });
    } else if (auto* check = qobject_cast<QCheckBox*>(&AWidget)) {
        connect(check, &QCheckBox::clicked, this, [this, control](bool checked) {
            Dispatch([control, checked] {
                // Checked is stored before Click so the click handler sees the new state.
                static_cast<TCheckBox*>(control)->Checked = checked;
                control->Click();
            });
        });
    } else if (auto* line = qobject_cast<QLineEdit*>(&AWidget)) {
        // textEdited fires only for the user's edits, not for setText in ShowControlState, so this
        // path needs no showing_ guard.
        connect(line, &QLineEdit::textEdited, this, [this, control](const QString& text) {
            Dispatch([control, text] {
                auto* edit = static_cast<TEdit*>(control);
                edit->Text = FromQString(text);
                if (edit->OnChange) edit->OnChange(edit);
            });
        });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&AWidget)) {
        connect(plain, &QPlainTextEdit::textChanged, this, [this, control, plain] {
            if (showing_) return;  // the program's own change, not the user's
            const QString text = plain->toPlainText();
            Dispatch([control, text] {
                auto* memo = static_cast<TMemo*>(control);
                memo->Lines()->SetText(FromQString(text));
                if (memo->OnChange) memo->OnChange(memo);
            });
        });
    } else if (!dynamic_cast<TWinControl*>(&AControl)) {
        // Labels and other window-less controls are clicked with the mouse on them.
        AWidget.installEventFilter(this);
    }
}

template <class Action>
void TFormWindow::Dispatch(Action action) {
    if (!form_) return;
    action();
    ShowState();
}

void TFormWindow::ShowState() {
    if (!form_) return;
    showing_ = true;
    ShowFormState(*form_, *this);
    for (const auto& entry : widgets_) ShowControlState(*entry.second.control, *entry.second.widget);
    showing_ = false;
}

void TFormWindow::ControlGone(TComponent& AComponent) {
    if (&AComponent == form_) {
        form_ = nullptr;
        // Disconnecting first keeps the widgets' signals from reaching lambdas that hold freed
        // control pointers.
        for (const auto& entry : widgets_) entry.second.widget->disconnect(this);
        widgets_.clear();
        hide();
        deleteLater();
        return;
    }
    const auto found = widgets_.find(&AComponent);
    if (found == widgets_.end()) return;
    QWidget* widget = found->second.widget;
    widgets_.erase(found);
    widget->disconnect(this);
    widget->hide();
    // The widget may be the one whose signal is running now.
    widget->deleteLater();
}

void TFormWindow::closeEvent(QCloseEvent* event) {
    // The form decides: a modal one ends its showing, another one hides.
    if (!form_) return QDialog::closeEvent(event);
    event->ignore();
    Dispatch([this] { form_->Close(); });
}

void TFormWindow::reject() {
    // Escape clicks the form's cancel button, if it has one.
    Dispatch([this] {
        for (int i = 0; i < form_->ComponentCount(); ++i)
            if (auto* button = dynamic_cast<TButton*>(form_->Components(i)); button && button->Cancel && button->Enabled) {
                button->Click();
                return;
            }
    });
}

bool TFormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!form_) return QDialog::eventFilter(watched, event);
    // Keys reach the window once: first-hand when it has the focus, else when the focused
    // widget leaves them to it. The form's shortcuts (the debugger's keys) go first.
    if (event->type() == QEvent::KeyPress && watched == this) {
        const int key = VirtualKeyOf(static_cast<QKeyEvent*>(event)->key());
        bool handled = false;
        // handled can be captured by reference because Dispatch runs the action at once; a key
        // without a virtual-key code never reaches the form.
        if (key != 0) Dispatch([this, key, &handled] { handled = form_->IsShortCut(key); });
        if (handled) return true;
    } else if (event->type() == QEvent::MouseButtonRelease && watched != this &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Only window-less controls' widgets had this filter installed, so a left-button release
        // on one of them clicks its control.
        for (const auto& entry : widgets_)
            if (entry.second.widget == watched) {
                TControl* clicked = entry.second.control;
                Dispatch([clicked] { clicked->Click(); });
                break;
            }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace dral
