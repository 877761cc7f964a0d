// `TFormWindow`: the window of one form of the component layer. It makes a widget for every
// control the form holds (by parent), puts the controls' state on them, and hands the user's
// input back: a click runs the control's Click (and so its OnClick event slot), typing updates
// Text or Lines, keys go to the form's IsShortCut first, the close box and Escape close the form.
// After each such event the controls' state, which handlers may have changed, is shown again.
#pragma once

#include <memory>
#include <unordered_map>

#include <QDialog>

#include "platform/controls.h"

namespace dral {

class TFormWindow : public QDialog {
public:
    explicit TFormWindow(TCustomForm& AForm);
    ~TFormWindow() override;

    // The form, or nullptr once it has been freed (the window then hides and goes).
    TCustomForm* Form() const { return form_; }
    // The widget of a control of the form, or nullptr.
    QWidget* WidgetOf(const TControl& AControl) const;
    // Puts the state of the form and every control on the window and its widgets.
    void ShowState();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Watcher;
    friend class Watcher;

    void Build(TWinControl& AParent, QWidget& AParentWidget);
    void Wire(TControl& AControl, QWidget& AWidget);
    // Runs a user's input on the layer, then shows the state again.
    template <class Action>
    void Dispatch(Action action);
    void ControlGone(TComponent& AComponent);

    TCustomForm* form_;
    std::unique_ptr<Watcher> watcher_;
    struct Shown {
        TControl* control;
        QWidget* widget;
    };
    // By the control's component address, which stays known while the control is destroyed.
    std::unordered_map<const TComponent*, Shown> widgets_;
    bool showing_ = false;
};

}  // namespace dral
