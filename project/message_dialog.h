// The modal message box through which the project reports to the user (a window in the
// workbench, a recording fake in tests).
#pragma once

#include <string_view>

namespace dral {

class IMessageDialog {
public:
    virtual ~IMessageDialog() = default;
    // Shows `text` and returns when the user has closed the message.
    virtual void ShowMessage(std::string_view text) = 0;
};

}  // namespace dral
