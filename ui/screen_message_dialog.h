// `TScreenMessageDialog`: the project's messages shown through the engine's screen binding.
#pragma once

#include <string_view>

#include "project/message_dialog.h"

namespace dral {

class TScreenMessageDialog : public IMessageDialog {
public:
    void ShowMessage(std::string_view text) override;
};

}  // namespace dral
