// Decoding of the message-box flag word.
#include "engine/languages/message_box_flags.h"

namespace dral {

TMessageBoxStyle DecodeMessageBoxFlags(std::int32_t flags) {
    const auto bits = static_cast<std::uint32_t>(flags);
    TMessageBoxStyle style;
    // The low four bits pick the button group; 0 and 7 through 15 fall to the default, a lone OK
    // button.
    switch (bits & 0xFu) {
        case 1: style.Buttons = {mbrOk, mbrCancel}; break;
        case 2: style.Buttons = {mbrAbort, mbrRetry, mbrIgnore}; break;
        case 3: style.Buttons = {mbrYes, mbrNo, mbrCancel}; break;
        case 4: style.Buttons = {mbrYes, mbrNo}; break;
        case 5: style.Buttons = {mbrRetry, mbrCancel}; break;
        case 6: style.Buttons = {mbrCancel, mbrTryAgain, mbrContinue}; break;
        default: style.Buttons = {mbrOk}; break;
    }
    // Bits 4-7 pick the icon, so 0x30 gives Warning and 0x50 through 0xF0 give no icon.
    switch ((bits >> 4) & 0xFu) {
        case 1: style.Icon = TMessageBoxIcon::Error; break;
        case 2: style.Icon = TMessageBoxIcon::Question; break;
        case 3: style.Icon = TMessageBoxIcon::Warning; break;
        case 4: style.Icon = TMessageBoxIcon::Information; break;
        default: style.Icon = TMessageBoxIcon::None; break;
    }
    // Bits 8-11 index Buttons: 0x104 (Yes, No) focuses No, while 0x304 is past the last button and
    // falls back to 0.
    const auto defaultButton = static_cast<std::int32_t>((bits >> 8) & 0xFu);
    style.DefaultButton = defaultButton < static_cast<std::int32_t>(style.Buttons.size()) ? defaultButton : 0;
    // A Cancel anywhere in the group makes escaping answer Cancel.
    for (TMessageBoxResult button : style.Buttons) {
        if (button == mbrCancel) style.EscapeResult = mbrCancel;
    }
    // Only the default group has one button (OK), and escaping answers it; groups 2 and 4 keep
    // mbrNone.
    if (style.Buttons.size() == 1) style.EscapeResult = style.Buttons.front();
    return style;
}

}  // namespace dral
