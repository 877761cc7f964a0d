/*
 * Hands each project message to the engine's screen binding as engine text, converted from UTF-8;
 * with no binding set, the message is dropped.
 */
#include "ui/screen_message_dialog.h"

#include "engine/languages/screen_binding.h"
#include "platform/ustring.h"

namespace dral {

void TScreenMessageDialog::ShowMessage(std::string_view text) {
    if (TScreenBinding* screen = ScreenBinding()) screen->ShowMessage(UString::FromUtf8(text));
}

}  // namespace dral
