/*
 * Implements controls, their parent links, and the showing of forms through one process-wide
 * TFormScreen pointer. Parenthood is separate from ownership: FParent and the parent's FControls
 * are non-owning pointers kept in step by SetParent, and each side's destructor unlinks the other.
 * A form shows or hides through SetVisible, whose VisibleChanged hook forwards to the screen
 * unless the form is still loading. ShowModal sets FModal, shows the form and runs the screen's
 * RunModal until ModalResult is set. RegisterControlTypes registers the enums, classes and
 * properties that form text sets, then enters the classes in the component registry.
 */
#include "platform/controls.h"

#include <algorithm>

#include "platform/rt/builder.h"

namespace dral {

namespace {
// One screen for all forms; while it is nullptr, Visible is only state and ShowModal raises.
TFormScreen* gFormScreen = nullptr;
}  // namespace

void SetFormScreen(TFormScreen* AScreen) { gFormScreen = AScreen; }

TFormScreen* FormScreen() { return gFormScreen; }

TControl::TControl() = default;

// Leaves the parent's FControls so that it holds no pointer to a freed control.
TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    // Walks up from the new parent; making a control the child of its own descendant throws.
    for (const TWinControl* up = AParent; up; up = up->FParent)
        if (up == this) throw EComponentError(std::string_view("A control cannot be its own parent"));
    // The control leaves the old parent's list before it joins the new one, so it sits in at most
    // one list.
    if (FParent) std::erase(FParent->FControls, this);
    FParent = AParent;
    if (FParent) FParent->FControls.push_back(this);
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisible) return;
    // Runs before the store, so a raise here leaves FVisible unchanged.
    VisibleChanging();
    FVisible = Value;
    VisibleChanged();
}

void TControl::SetFont(TFont* Value) {
    // Copies attributes into the control's own TFont; the passed font is not kept.
    if (Value) FFont.Assign(*Value);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

TWinControl::~TWinControl() {
    // Clearing each child's FParent makes the child's destructor call SetParent(nullptr) return at
    // once.
    for (TControl* control : FControls) control->FParent = nullptr;
    FControls.clear();
}

TCustomForm::TCustomForm() {
    Color = clBtnFace;
    // FVisible starts true, so this call runs VisibleChanged; inside this constructor that is
    // TCustomForm's version, so an installed screen gets HideForm.
    SetVisible(false);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (Control == FActiveControl) return;
    // The active control is tracked by free notification, so Notification below clears
    // FActiveControl when that control is freed. The old link goes before the new one is made.
    if (FActiveControl) RemoveFreeNotification(*FActiveControl);
    FActiveControl = Control;
    if (FActiveControl) FreeNotification(*FActiveControl);
}

int TCustomForm::ShowModal() {
    // FModal is checked too, so a second ShowModal on the same form while it runs is refused.
    if (FModal || Visible()) throw EInvalidOperation(std::string_view("Cannot make a visible window modal"));
    TFormScreen* screen = FormScreen();
    if (!screen) throw EInvalidOperation(std::string_view("No screen to show the form on"));
    // Resets the result so that one left from an earlier showing cannot end the new run at once.
    ModalResult = mrNone;
    FModal = true;
    try {
        SetVisible(true);
        screen->RunModal(*this);
    } catch (...) {
        // On an exception the form is made non-modal and hidden again before the exception is
        // rethrown.
        FModal = false;
        SetVisible(false);
        throw;
    }
    FModal = false;
    SetVisible(false);
    // The value set during the run: mrOk (1) from an OK button, or mrCancel (2) from Close.
    return ModalResult;
}

void TCustomForm::Close() {
    // A modal form stays visible here; ShowModal hides it once RunModal returns.
    if (FModal)
        ModalResult = mrCancel;
    else
        SetVisible(false);
}

void TCustomForm::Loaded() {
    TScrollingWinControl::Loaded();
    // VisibleChanged returned early while the form was loading; once the base Loaded clears
    // csLoading, a form read with Visible set to True shows here.
    if (Visible()) VisibleChanged();
}

void TCustomForm::VisibleChanged() {
    TFormScreen* screen = FormScreen();
    // With no screen, or while the form is loading, Visible stays only state.
    if (!screen || ComponentState().contains(TComponentStateFlag::csLoading)) return;
    if (Visible())
        screen->ShowForm(*this);
    else
        screen->HideForm(*this);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    // Clears the pointer before the base call, which drops the free-notification link and passes
    // the notice on to owned components.
    if (Operation == TOperation::opRemove && AComponent && AComponent == FActiveControl) FActiveControl = nullptr;
    TScrollingWinControl::Notification(AComponent, Operation);
}

void RegisterControlTypes() {
    static const bool registered = [] {
        // The graphics types are registered before the classes whose properties use them.
        RegisterGraphicsTypes();
        // Name lists are given in the enum's declaration order.
        rt::registerEnum<TAlign>("TAlign", "Controls",
                                 {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
        rt::registerEnum<TAnchorKind>("TAnchorKind", "Controls", {"akLeft", "akTop", "akRight", "akBottom"});
        rt::registerEnum<TFormBorderStyle>(
            "TFormBorderStyle", "Forms",
            {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
        rt::registerEnum<TPosition>("TPosition", "Forms",
                                    {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                     "poScreenCenter", "poDesktopCenter", "poMainFormCenter",
                                     "poOwnerFormCenter"});
        rt::registerEnum<TWindowState>("TWindowState", "Forms", {"wsNormal", "wsMinimized", "wsMaximized"});
        rt::registerEnum<TFormStyle>("TFormStyle", "Forms", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"});

        // Parent is public rather than published, so it is outside the properties that form text
        // sets.
        rt::ClassBuilder<TControl, TComponent>("TControl", "Controls")
            .visibility(rt::Visibility::Public)
            .property("Parent", &TControl::Parent, &TControl::SetParent)
            .visibility(rt::Visibility::Published)
            .property("Left", &TControl::Left)
            .property("Top", &TControl::Top)
            .property("Width", &TControl::Width)
            .property("Height", &TControl::Height)
            .property("Visible", &TControl::Visible, &TControl::SetVisible)
            .property("Enabled", &TControl::Enabled)
            .property("AutoSize", &TControl::AutoSize)
            .property("Caption", &TControl::Caption)
            .property("Hint", &TControl::Hint)
            .property("Align", &TControl::Align)
            .property("Anchors", &TControl::Anchors)
            .property("Color", &TControl::Color)
            .property("Font", &TControl::Font, &TControl::SetFont)
            .property("ParentColor", &TControl::ParentColor)
            .property("ParentFont", &TControl::ParentFont)
            .property("OnClick", &TControl::OnClick);
        rt::ClassBuilder<TWinControl, TControl>("TWinControl", "Controls")
            .visibility(rt::Visibility::Published)
            .property("TabOrder", &TWinControl::TabOrder)
            .property("TabStop", &TWinControl::TabStop);
        rt::ClassBuilder<TScrollingWinControl, TWinControl>("TScrollingWinControl", "Forms")
            .visibility(rt::Visibility::Published)
            .property("AutoScroll", &TScrollingWinControl::AutoScroll);
        rt::ClassBuilder<TCustomForm, TScrollingWinControl>("TCustomForm", "Forms")
            .visibility(rt::Visibility::Published)
            .property("BorderStyle", &TCustomForm::BorderStyle)
            .property("Position", &TCustomForm::Position)
            .property("WindowState", &TCustomForm::WindowState)
            .property("FormStyle", &TCustomForm::FormStyle)
            .property("KeyPreview", &TCustomForm::KeyPreview)
            .property("ClientWidth", &TCustomForm::ClientWidth)
            .property("ClientHeight", &TCustomForm::ClientHeight)
            .property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl)
            .visibility(rt::Visibility::Public)
            .property("ModalResult", &TCustomForm::ModalResult)
            .method("ShowModal", &TCustomForm::ShowModal)
            .method("Show", &TCustomForm::Show)
            .method("Hide", &TCustomForm::Hide)
            .method("Close", &TCustomForm::Close)
            .visibility(rt::Visibility::Published)
            .property("PixelsPerInch", &TCustomForm::PixelsPerInch)
            .property("TextHeight", &TCustomForm::TextHeight)
            .property("OldCreateOrder", &TCustomForm::OldCreateOrder)
            .property("OnCreate", &TCustomForm::OnCreate)
            .property("OnShow", &TCustomForm::OnShow)
            .property("OnDestroy", &TCustomForm::OnDestroy);
        rt::ClassBuilder<TForm, TCustomForm>("TForm", "Forms");
        // Each of the six classes goes through RegisterClass, which raises for any that cannot be
        // created without arguments.
        for (const rt::ClassType* cls :
             {&rt::classOf<TComponent>(), &rt::classOf<TControl>(), &rt::classOf<TWinControl>(),
              &rt::classOf<TScrollingWinControl>(), &rt::classOf<TCustomForm>(), &rt::classOf<TForm>()})
            RegisterClass(*cls);
        return true;
    }();
    (void)registered;
}

}  // namespace dral
