// The engine's error raisers.
#include "engine/core/engine_errors.h"

#include <new>
#include <stdexcept>

#include "engine/core/error_texts.h"

namespace dral {

namespace {

// Prepends a header to the message. For example, DefinitionErrorHeader with "Invalid diVariru
// default instance" gives "Definition ERROR\r\n" followed by that text.
UString WithHeader(const char* header, const UString& msg) {
    UString text = UString::FromUtf8(header);
    text.Append(msg);
    return text;
}

}  // namespace

// Fatal and runtime errors carry the message as given, with no header.
void FatalError(const UString& msg) { throw EdiRarorezoFatal(msg); }
void ScriptInfoError(const UString& msg) {
    throw EdiScriptInfoError(WithHeader(error_text::ScriptInfoErrorHeader, msg));
}
void RaiseRuntimeError(const UString& msg) { throw EdiRuntimeError(msg); }
void DefinitionError(const UString& msg) {
    throw EdiDefinitionError(WithHeader(error_text::DefinitionErrorHeader, msg));
}
void InternalError(const UString& msg) {
    throw EdiInternalError(WithHeader(error_text::InternalErrorHeader, msg));
}
void NoMachineError() { InternalError(std::string_view(error_text::NoMachine)); }
void NoScriptFormClassError() { InternalError(std::string_view(error_text::NoScriptFormClass)); }

// The bare throw rethrows the exception being handled, so this must run inside a catch handler.
// Any other exception type matches neither clause and leaves unchanged.
void RethrowAsEngineError() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        RaiseRuntimeError(std::string_view(error_text::OutOfMemory));
    } catch (const std::length_error&) {
        RaiseRuntimeError(std::string_view(error_text::IntegerOverflow));
    }
}

// These convert UTF-8 and forward to the UString raisers, which add any header.
void FatalError(std::string_view msg) { FatalError(UString::FromUtf8(msg)); }
void ScriptInfoError(std::string_view msg) { ScriptInfoError(UString::FromUtf8(msg)); }
void RaiseRuntimeError(std::string_view msg) { RaiseRuntimeError(UString::FromUtf8(msg)); }
void DefinitionError(std::string_view msg) { DefinitionError(UString::FromUtf8(msg)); }
void InternalError(std::string_view msg) { InternalError(UString::FromUtf8(msg)); }

// This text is read as Latin-1, not UTF-8 like the other texts.
void NullObjectReference() { throw EAccessViolation(UString::FromLatin1(error_text::NullObjectReference)); }

}  // namespace dral
