// Texts of stored property values in the user's regional number format: the log line that
// reports a value handed to a script, and the one way every grid writes a value.
#pragma once

#include <string>
#include <string_view>

#include "project/result.h"

namespace dral {

// "DRAL.GetProperty('<name>') => double: 1,5" (general format, 15 significant digits, the
// current regional decimal separator), "... => boolean: -1" (0 for False),
// "... => string: <text>", "... => error: <error text>".
std::string GetPropertyLogLine(std::string_view name, const TResult& value);

// A grid cell: a number in the general format (15 significant digits, the regional decimal
// separator), a Boolean as "True" or "False", a text as stored, an error as its error text.
std::string ResultText(const TResult& value);

}  // namespace dral
