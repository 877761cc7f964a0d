// The control and form classes of the component layer, with the state a form text sets and the
// user-interface adaptor shows: position and size, visibility, caption, parent and children,
// and the form's border, placement and window state. They draw nothing themselves; forms go
// on screen through the installed TFormScreen.
#pragma once

#include <vector>

#include "platform/components.h"
#include "platform/graphics.h"

namespace dral {

enum class TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum class TAnchorKind : std::uint8_t { akLeft, akTop, akRight, akBottom };
using TAnchors = rt::Set<TAnchorKind>;
enum class TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition : std::uint8_t {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
    poMainFormCenter, poOwnerFormCenter
};
enum class TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };
enum class TFormStyle : std::uint8_t { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };

class TWinControl;
class TCustomForm;

// An operation the control's state does not allow (showing a visible form modally).
DRAL_DECLARE_EXCEPTION(EInvalidOperation, Exception);

// Modal results of the usual buttons; Close gives mrCancel.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// Puts forms on a screen; the user-interface layer installs one with SetFormScreen. Without
// one, forms have no windows: Visible is only state and ShowModal raises.
class TFormScreen {
public:
    virtual ~TFormScreen() = default;
    // AForm became visible (made modal when AForm.Modal()) or hidden.
    virtual void ShowForm(TCustomForm& AForm) = 0;
    virtual void HideForm(TCustomForm& AForm) = 0;
    // Processes the user's input until AForm.ModalResult is set or AForm is freed.
    virtual void RunModal(TCustomForm& AForm) = 0;
};

void SetFormScreen(TFormScreen* AScreen);
TFormScreen* FormScreen();

class TControl : public TComponent {
    DRAL_RT_CLASS(TControl)

public:
    TControl();
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    // Leaves the old parent's controls and joins the new one's (nullptr: none).
    void SetParent(TWinControl* AParent);

    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Enabled = true;
    bool AutoSize = false;
    UString Caption;
    UString Hint;
    TAlign Align = TAlign::alNone;
    TAnchors Anchors;
    TColor Color = clWindow;
    bool ParentColor = false;
    bool ParentFont = true;
    TNotifyEvent OnClick;

    TFont* Font() { return &FFont; }
    // Copies the given font's attributes; nil changes nothing.
    void SetFont(TFont* Value);

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // Runs OnClick with this control as sender.
    virtual void Click();

protected:
    // Before every change of Visible; a form may refuse one by raising.
    virtual void VisibleChanging() {}
    // After every change of Visible.
    virtual void VisibleChanged() {}

private:
    friend class TWinControl;
    TWinControl* FParent = nullptr;
    bool FVisible = true;
    TFont FFont;
};

class TWinControl : public TControl {
    DRAL_RT_CLASS(TWinControl)

public:
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const { return FControls.at(static_cast<std::size_t>(Index)); }

    int TabOrder = -1;
    bool TabStop = false;

private:
    friend class TControl;
    std::vector<TControl*> FControls;
};

class TScrollingWinControl : public TWinControl {
    DRAL_RT_CLASS(TScrollingWinControl)

public:
    bool AutoScroll = false;
};

class TCustomForm : public TScrollingWinControl {
    DRAL_RT_CLASS(TCustomForm)

public:
    TCustomForm();

    TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
    TPosition Position = TPosition::poDesigned;
    TWindowState WindowState = TWindowState::wsNormal;
    TFormStyle FormStyle = TFormStyle::fsNormal;
    bool KeyPreview = false;
    int ClientWidth = 0;
    int ClientHeight = 0;
    // The screen resolution and text height the form text was written at, and the creation
    // order flag; kept as read.
    int PixelsPerInch = TFont::kPixelsPerInch;
    int TextHeight = 13;
    bool OldCreateOrder = false;
    // How a modal showing ended: 0 while it runs; a button's ModalResult sets it.
    int ModalResult = 0;
    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnDestroy;

    // A control of this form, or nullptr; kept clear when that control goes.
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Control);

    // Shows the form on the screen and returns its ModalResult once a button, Close or the
    // window's close box sets it. A visible form, or one without a screen, raises
    // EInvalidOperation. The form must not be freed while it runs.
    int ShowModal();
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // A modal showing ends with mrCancel; otherwise the form hides.
    void Close();
    // While ShowModal runs.
    bool Modal() const { return FModal; }
    // A key pressed on the form's window, as a virtual-key code (F9 is 120), before the focused
    // control sees it; True when the form dealt with it. The plain form deals with none.
    virtual bool IsShortCut(int AKey) { return false; }

    // A form read visible shows once the whole text is read.
    void Loaded() override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void VisibleChanged() override;

private:
    TWinControl* FActiveControl = nullptr;
    bool FModal = false;
};

class TForm : public TCustomForm {
    DRAL_RT_CLASS(TForm)
};

// Registers the control and form classes with rt and as component classes (idempotent).
void RegisterControlTypes();

}  // namespace dral
