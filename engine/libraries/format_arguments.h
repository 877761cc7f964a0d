// The argument list of the script-facing Format: each element of a one-dimensional array of
// script values becomes one tagged Format argument, chosen by the element's kind.
#pragma once

#include <vector>

#include "engine/core/value.h"
#include "platform/format_text.h"

namespace dral {

// Raises the runtime error "Format function expects second argument as a variant vector" when
// `array` (a reference is followed) is no one-dimensional array, and "Illegal argument to Format
// function" for an element that is empty, null, an object, an interface, an error code, an
// unsigned 64-bit integer, a nested array or a reference.
std::vector<FormatArg> FormatArgsFromArray(const ScriptValue& array);

// Format over a script array: the arguments above, then the text kit's Format.
UString FormatScriptArgs(const UString& format, const ScriptValue& array);

}  // namespace dral
