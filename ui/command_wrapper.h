// The one wrapper every command handler of the workbench runs in. Qt leaves undefined what
// happens when an exception unwinds through its frames, so none may leave a slot: an escaping
// exception goes where the application object sends exceptions that escape event delivery.
#pragma once

#include <exception>
#include <utility>

#include "ui/dral_application.h"

namespace dral {

// Runs `command`; answers whether it ended without an exception.
template <class Command>
bool RunCommand(Command&& command) {
    try {
        std::forward<Command>(command)();
        return true;
    } catch (...) {
        if (TDralApplication* app = TDralApplication::Instance()) app->HandleEscaped(std::current_exception());
        return false;
    }
}

}  // namespace dral
