// The standard controls a form text places on a form: button, label, edit, panel, check box
// and memo, with the state they show and their user's input. Like every control of the layer
// they draw nothing; the user-interface adaptor shows them.
#pragma once

#include <vector>

#include "platform/controls.h"

namespace dral {

// Lines a control shows; form text writes them as "Lines.Strings = ( 'one' 'two' )".
class TStrings : public TPersistent {
    DRAL_RT_CLASS(TStrings)

public:
    std::vector<UString> Strings;

    // The lines, each followed by CR LF.
    UString Text() const;
    // Splits at CR LF, LF or CR; a final line break adds no empty line.
    void SetText(const UString& Value);
};

class TButton : public TWinControl {
    DRAL_RT_CLASS(TButton)

public:
    TButton() { TabStop = true; }

    bool Default = false;
    bool Cancel = false;
    // Given to the parent form's ModalResult by a click, which ends a modal showing.
    int ModalResult = 0;

    void Click() override;
};

class TLabel : public TControl {
    DRAL_RT_CLASS(TLabel)

public:
    TLabel() { AutoSize = true; }

    bool WordWrap = false;
};

class TEdit : public TWinControl {
    DRAL_RT_CLASS(TEdit)

public:
    TEdit() { TabStop = true; }

    UString Text;
    bool ReadOnly = false;
    int MaxLength = 0;
    // After every change of Text by the user.
    TNotifyEvent OnChange;
};

enum class TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TWinControl {
    DRAL_RT_CLASS(TPanel)

public:
    TPanel() { Color = clBtnFace; }

    TBevelCut BevelInner = TBevelCut::bvNone;
    TBevelCut BevelOuter = TBevelCut::bvRaised;
    bool ParentBackground = true;
};

class TCheckBox : public TWinControl {
    DRAL_RT_CLASS(TCheckBox)

public:
    TCheckBox() { TabStop = true; }

    bool Checked = false;
};

enum class TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TWinControl {
    DRAL_RT_CLASS(TMemo)

public:
    TMemo() { TabStop = true; }

    TStrings* Lines() { return &FLines; }
    // Copies the given lines; nil changes nothing.
    void SetLines(TStrings* Value);
    bool ReadOnly = false;
    bool WordWrap = true;
    TScrollStyle ScrollBars = TScrollStyle::ssNone;
    // After every change of the lines by the user.
    TNotifyEvent OnChange;

private:
    TStrings FLines;
};

// The form a control sits on (through its parents), or nullptr.
TCustomForm* GetParentForm(TControl& AControl);

// Registers the standard controls with rt and as component classes (idempotent).
void RegisterStandardControlTypes();

}  // namespace dral
