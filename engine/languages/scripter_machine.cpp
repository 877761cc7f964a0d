// The desktop machine's dialogs and its paused loop.
#include "engine/languages/scripter_machine.h"

#include <limits>
#include <utility>

#include "engine/core/error_texts.h"
#include "engine/core/scripter_globals.h"
#include "engine/core/script_unit.h"
#include "engine/languages/script_form.h"
#include "platform/exception.h"

namespace dral {

namespace {

TScreenBinding* gScreenBinding = nullptr;

}  // namespace

TScreenBinding* ScreenBinding() { return gScreenBinding; }
void SetScreenBinding(TScreenBinding* binding) { gScreenBinding = binding; }

void StartScreenBinding() {
    static const bool started = [] {
        DefaultMachineClass = &TScripterMachine::Create;
        TScriptForm::RegisterScriptFormTypes();
        DefaultScriptFormClass = &rt::classOf<TScriptForm>();
        // Lives as long as the process: scripts may make forms until the very end.
        static TVCLScriptFormFactory factory;
        ScriptFormFactory = &factory;
        return true;
    }();
    (void)started;
}

TScripterMachine::TScripterMachine(ScriptCode& script) : TdiVirtualMachine(script) {}

std::unique_ptr<TdiVirtualMachine> TScripterMachine::Create(TdiScript& script) {
    return std::make_unique<TScripterMachine>(script);
}

// --- dialogs ---

void TScripterMachine::PerformShowMessage(const UString& message) {
    if (TScreenBinding* screen = ScreenBinding()) screen->ShowMessage(message);
}

bool TScripterMachine::PerformInputQuery(const UString& caption, const UString& prompt, UString& value) {
    TScreenBinding* screen = ScreenBinding();
    return screen && screen->InputQuery(caption, prompt, value);
}

std::int32_t TScripterMachine::PerformMessageBox(const UString& message, std::int32_t flags,
                                                 const UString& caption) {
    TScreenBinding* screen = ScreenBinding();
    if (!screen) return mbrNone;
    const UString& shownCaption = caption.IsEmpty() ? screen->ApplicationTitle() : caption;
    return screen->MessageBox(message, shownCaption, DecodeMessageBoxFlags(flags == -1 ? 0 : flags));
}

// --- paused loop ---

void TScripterMachine::AppException(std::exception_ptr exception) { FExceptionRaised = std::move(exception); }

void TScripterMachine::EnterPause() {
    if (FHooking == std::numeric_limits<std::int32_t>::max()) {
        throw EIntOverflow(UString::FromLatin1(error_text::IntegerOverflow));
    }
    if (++FHooking != 1) return;
    // Only the outermost pause replaces the sink; nested ones share it.
    FSinkBinding = ScreenBinding();
    if (FSinkBinding) {
        FOldOnException = FSinkBinding->SwapExceptionSink(MakeCallback<&TScripterMachine::AppException>(this));
    }
}

void TScripterMachine::LeavePause() noexcept {
    if (--FHooking != 0) return;
    if (FSinkBinding) FSinkBinding->SwapExceptionSink(FOldOnException);
    FSinkBinding = nullptr;
    FOldOnException = {};
}

void TScripterMachine::DoDebugHook() {
    EnterPause();
    struct Leave {
        TScripterMachine* machine;
        ~Leave() { machine->LeavePause(); }
    } leave{this};

    ScripterSingleDebugHook();
    do {
        if (ScripterDoDebugHook()) continue;
        TScreenBinding* screen = ScreenBinding();
        if (screen && screen->IsMainThread()) {
            screen->HandleMessage();
        } else {
            // Nothing on this thread can ever give a command (and no other thread may touch
            // the machine), so waiting would hang the run for good: the pause ends.
            SetPaused(false);
            break;
        }
    } while (PauseContinues() && !FExceptionRaised);

    if (FExceptionRaised) std::rethrow_exception(std::exchange(FExceptionRaised, nullptr));
}

}  // namespace dral
