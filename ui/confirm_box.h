// The workbench's confirmation questions, asked through the engine's screen binding.
#pragma once

#include <vector>

#include "engine/languages/message_box_flags.h"

namespace dral {

// Asks `text` with a question icon and `buttons`; Escape and a missing screen answer Cancel.
TMessageBoxResult Confirm(const char* text, std::vector<TMessageBoxResult> buttons);

}  // namespace dral
