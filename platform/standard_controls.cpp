/*
 * Bridges the stored lines to text, passes a button's modal result to its form, copies memo lines,
 * finds a control's form and registers the standard controls once with the runtime type system and
 * the component class list. TStrings keeps its lines in a plain vector and goes through
 * TStringList for every conversion, so splitting and CR LF joining follow that list's rules. A
 * button click finds its form through GetParentForm. RegisterStandardControlTypes may be called
 * any number of times; its body runs once.
 */
#include "platform/standard_controls.h"

#include "platform/rt/builder.h"
#include "platform/string_list.h"

namespace dral {

// Each stored line is copied into a TStringList, whose Text() appends CR LF after every line; an
// empty vector gives the empty text.
UString TStrings::Text() const {
    TStringList lines;
    for (const UString& line : Strings) lines.Add(line.ToU16String());
    return UString(lines.Text());
}

// Parsing happens before the old lines are dropped; the new vector holds one UString per parsed
// line, e.g. "a\nb\n" gives two lines.
void TStrings::SetText(const UString& Value) {
    TStringList lines;
    lines.SetText(Value.View());
    Strings.clear();
    for (int i = 0; i < lines.Count(); ++i) Strings.emplace_back(lines[i]);
}

// A ModalResult of 0 leaves the form untouched; otherwise the form's value is set before the
// inherited click runs.
void TButton::Click() {
    if (ModalResult != 0)
        if (TCustomForm* form = GetParentForm(*this)) form->ModalResult = ModalResult;
    TWinControl::Click();
}

// Only the line vector is copied into the memo's own TStrings, so the caller keeps its object and
// the memo's Lines() pointer stays the same.
void TMemo::SetLines(TStrings* Value) {
    if (Value) FLines.Strings = Value->Strings;
}

TCustomForm* GetParentForm(TControl& AControl) {
    // The walk starts at the control itself, so a form passed in returns itself; it ends at the
    // first control without a parent.
    for (TControl* control = &AControl; control; control = control->Parent())
        if (auto* form = dynamic_cast<TCustomForm*>(control)) return form;
    return nullptr;
}

void RegisterStandardControlTypes() {
    // A function-local static initialised by a lambda, so the registration runs exactly once even
    // when several callers race.
    static const bool registered = [] {
        // The base control types are registered first, ahead of these classes that derive from
        // them.
        RegisterControlTypes();
        // Enumerator names are given in declaration order, matching the enum's values from 0.
        rt::registerEnum<TBevelCut>("TBevelCut", "Controls", {"bvNone", "bvLowered", "bvRaised", "bvSpace"});
        rt::registerEnum<TScrollStyle>("TScrollStyle", "StdCtrls", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
        rt::ClassBuilder<TStrings, TPersistent>("TStrings", "Classes")
            .visibility(rt::Visibility::Public)
            .property("Text", &TStrings::Text, &TStrings::SetText)
            .visibility(rt::Visibility::Published)
            .property("Strings", &TStrings::Strings);
        rt::ClassBuilder<TButton, TWinControl>("TButton", "StdCtrls")
            .visibility(rt::Visibility::Published)
            .property("Default", &TButton::Default)
            .property("Cancel", &TButton::Cancel)
            .property("ModalResult", &TButton::ModalResult);
        rt::ClassBuilder<TLabel, TControl>("TLabel", "StdCtrls")
            .visibility(rt::Visibility::Published)
            .property("WordWrap", &TLabel::WordWrap);
        rt::ClassBuilder<TEdit, TWinControl>("TEdit", "StdCtrls")
            .visibility(rt::Visibility::Published)
            .property("Text", &TEdit::Text)
            .property("ReadOnly", &TEdit::ReadOnly)
            .property("MaxLength", &TEdit::MaxLength)
            .property("OnChange", &TEdit::OnChange);
        rt::ClassBuilder<TPanel, TWinControl>("TPanel", "ExtCtrls")
            .visibility(rt::Visibility::Published)
            .property("BevelInner", &TPanel::BevelInner)
            .property("BevelOuter", &TPanel::BevelOuter)
            .property("ParentBackground", &TPanel::ParentBackground);
        rt::ClassBuilder<TCheckBox, TWinControl>("TCheckBox", "StdCtrls")
            .visibility(rt::Visibility::Published)
            .property("Checked", &TCheckBox::Checked);
        rt::ClassBuilder<TMemo, TWinControl>("TMemo", "StdCtrls")
            .visibility(rt::Visibility::Published)
            .property("Lines", &TMemo::Lines, &TMemo::SetLines)
            .property("ReadOnly", &TMemo::ReadOnly)
            .property("WordWrap", &TMemo::WordWrap)
            .property("ScrollBars", &TMemo::ScrollBars)
            .property("OnChange", &TMemo::OnChange);
        // Only the six controls become component classes; TStrings gets runtime type data alone.
        for (const rt::ClassType* cls : {&rt::classOf<TButton>(), &rt::classOf<TLabel>(), &rt::classOf<TEdit>(),
                                         &rt::classOf<TPanel>(), &rt::classOf<TCheckBox>(), &rt::classOf<TMemo>()})
            RegisterClass(*cls);
        return true;
    }();
    (void)registered;
}

}  // namespace dral
