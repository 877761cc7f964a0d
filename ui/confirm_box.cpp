// Confirmation questions through the screen binding.
#include "ui/confirm_box.h"

#include <utility>

#include "engine/languages/screen_binding.h"

namespace dral {

// With no screen binding the answer is Cancel and nothing is asked. Otherwise the box carries the
// application title, and Escape answers Cancel.
TMessageBoxResult Confirm(const char* text, std::vector<TMessageBoxResult> buttons) {
    TScreenBinding* screen = ScreenBinding();
    if (!screen) return mbrCancel;
    TMessageBoxStyle style;
    style.Buttons = std::move(buttons);
    style.Icon = TMessageBoxIcon::Question;
    style.EscapeResult = mbrCancel;
    return screen->MessageBox(UString::FromUtf8(text), screen->ApplicationTitle(), style);
}

}  // namespace dral
