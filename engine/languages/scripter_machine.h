// `TScripterMachine`: the virtual machine of scripters on the desktop. Its dialogs go to the
// screen binding, and its paused loop keeps the user interface alive on the script's own thread
// until the debugger resumes, steps or halts; an exception an interface handler raises during
// the pause is raised again in the script at the paused position.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>

#include "engine/core/virtual_machine.h"
#include "engine/languages/screen_binding.h"

namespace dral {

class TdiScript;

class TScripterMachine : public TdiVirtualMachine {
public:
    explicit TScripterMachine(ScriptCode& script);
    static std::unique_ptr<TdiVirtualMachine> Create(TdiScript& script);

    void PerformShowMessage(const UString& message) override;
    bool PerformInputQuery(const UString& caption, const UString& prompt, UString& value) override;
    // Flags -1 stand for 0 (one OK button, no icon); an empty caption takes the application's
    // title. Answers the code of the button pressed.
    std::int32_t PerformMessageBox(const UString& message, std::int32_t flags,
                                   const UString& caption) override;
    void DoDebugHook() override;

    // The exception sink installed during a pause: keeps the exception (the newest one wins)
    // until the paused loop raises it.
    void AppException(std::exception_ptr exception);
    // Nesting depth of the paused loop; 0 when no pause is in progress.
    std::int32_t Hooking() const { return FHooking; }

private:
    TExceptionSink FOldOnException;
    // The binding whose sink the outermost pause replaced; its exit puts the old one back there.
    TScreenBinding* FSinkBinding = nullptr;
    std::int32_t FHooking = 0;
    std::exception_ptr FExceptionRaised;

    void EnterPause();
    void LeavePause() noexcept;
};

// Makes TScripterMachine the machine class and TScriptForm the script form class of every
// scripter created from now on, and installs the script form factory (the first call; later
// ones do nothing).
void StartScreenBinding();

}  // namespace dral
