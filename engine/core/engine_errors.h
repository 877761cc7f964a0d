// The engine's exception classes and the raisers that build their messages (headers included);
// messages with placeholders are filled with platform/placeholders.h, included here.
#pragma once

#include <string_view>

#include "platform/exception.h"
#include "platform/placeholders.h"

namespace dral {

// A fault that stops the engine outright (unsupported host argument kinds and the like).
DRAL_DECLARE_EXCEPTION(EdiRarorezoFatal, Exception);
// A fault in symbol information; the message starts with "ScriptInfo ERROR\r\n".
DRAL_DECLARE_EXCEPTION(EdiScriptInfoError, Exception);
// A script-level error; host callbacks report errors with this class.
DRAL_DECLARE_EXCEPTION(EdiRuntimeError, Exception);
// A fault in a host definition; the message starts with "Definition ERROR\r\n".
DRAL_DECLARE_EXCEPTION(EdiDefinitionError, Exception);
// An internal fault of the engine; the message starts with "INTERNAL ERROR\r\n".
DRAL_DECLARE_EXCEPTION(EdiInternalError, Exception);

// A class or form member called without an object: "Access Violation: Object reference in null".
DRAL_DECLARE_EXCEPTION(EAccessViolation, Exception);

[[noreturn]] void NullObjectReference();
[[noreturn]] void FatalError(const UString& msg);
[[noreturn]] void ScriptInfoError(const UString& msg);
[[noreturn]] void RaiseRuntimeError(const UString& msg);
[[noreturn]] void DefinitionError(const UString& msg);
[[noreturn]] void InternalError(const UString& msg);
[[noreturn]] void NoMachineError();
[[noreturn]] void NoScriptFormClassError();

// Called inside a catch block: rethrows the error in flight, the C++ library's allocation
// failures turned into runtime errors a script's except part can catch (std::bad_alloc as "Out of
// memory", std::length_error, a text or container past its length limit, as "Integer overflow").
[[noreturn]] void RethrowAsEngineError();

// UTF-8 overloads for messages built from the error-text table.
[[noreturn]] void FatalError(std::string_view msg);
[[noreturn]] void ScriptInfoError(std::string_view msg);
[[noreturn]] void RaiseRuntimeError(std::string_view msg);
[[noreturn]] void DefinitionError(std::string_view msg);
[[noreturn]] void InternalError(std::string_view msg);

}  // namespace dral
