// The message-box flag word scripts pass (the Windows layout: buttons in bits 0-3, icon in bits
// 4-7, default button in bits 8-11) decoded into a plain description that a user-interface
// toolkit can show, and the result codes the box answers with.
#pragma once

#include <cstdint>
#include <vector>

namespace dral {

// Result codes of a message box: the identifier of the button pressed.
enum TMessageBoxResult : std::int32_t {
    mbrNone = 0,
    mbrOk = 1,
    mbrCancel = 2,
    mbrAbort = 3,
    mbrRetry = 4,
    mbrIgnore = 5,
    mbrYes = 6,
    mbrNo = 7,
    mbrTryAgain = 10,
    mbrContinue = 11,
};

enum class TMessageBoxIcon : std::uint8_t { None, Error, Question, Warning, Information };

struct TMessageBoxStyle {
    // Left to right; each button answers its own code.
    std::vector<TMessageBoxResult> Buttons;
    TMessageBoxIcon Icon = TMessageBoxIcon::None;
    // Index into Buttons of the button that has the focus.
    std::int32_t DefaultButton = 0;
    // What closing the box without a button answers: Cancel when the box has one, OK for a
    // lone OK button, else mbrNone (the box cannot be closed that way).
    TMessageBoxResult EscapeResult = mbrNone;

    friend bool operator==(const TMessageBoxStyle&, const TMessageBoxStyle&) = default;
};

// Bits outside buttons, icon and default button (modality, help button, placement) are
// ignored. A button group outside the known ones gives a lone OK button, and a default button
// beyond the last button gives the first, so every flag word shows a box that can be closed.
TMessageBoxStyle DecodeMessageBoxFlags(std::int32_t flags);

}  // namespace dral
